// One open BLOB value of a cursor: the whole value held in memory, read from its chain of blocks
// when opened and written back only with the record that holds it. A value opened only to be
// read may stay where the chain's reader found it (Views) until it is read out, so that it is
// copied once. The cursor's list of open buffers owns it; several opens of one field value
// share it through the open count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/base/safe_object.h"
#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

class TDataEngine;

// How a BLOB is opened: read only, read and write, or a read view for the trigger hooks that
// is never written back.
enum TBlobOpenMode : std::uint8_t { kBlobRead = 1, kBlobReadWrite = 2, kBlobTriggerView = 3 };

// Where a field's description comes from: a list's entry and the list's generation, which moves
// on at every change of the list (0: a list without one). The same entry under the same
// generation is the same description.
struct TBlobFieldSource {
  const TFieldDescriptor* Entry = nullptr;
  std::uint64_t Generation = 0;
};

class TBlobBuffer final : public TSafeObject {
 public:
  // handle: the positive identity the cursor negates into the record's field.
  TBlobBuffer(const TFieldDescriptor& field, std::int32_t handle, TBlobFieldSource source = {});

  // Serves as a new buffer of the field under the handle: every member as a new one has it,
  // the value's storage kept for the next value.
  void Reuse(const TFieldDescriptor& field, std::int32_t handle, TBlobFieldSource source = {});

  std::int32_t Handle() const { return handle_; }
  std::int32_t Size() const {
    return Viewed() ? ViewedSize : static_cast<std::int32_t>(Data.size());
  }
  // The value lies in Views, not in Data (a read open whose chain the BLOB file's read areas
  // held): the cursor copies it out from there while the areas still hold it.
  bool Viewed() const { return !Views.empty(); }
  // A different size marks the buffer modified; new bytes are zero.
  void SetSize(std::int32_t size);
  void AddOpen() { ++OpenCount; }
  void RemoveOpen() {
    if (OpenCount > 0) --OpenCount;
  }
  // Keeps the value as read, for the text index to remove the old words.
  void SaveBeforeImage() { BeforeImage = Data; }
  // The bytes as stored: compressed with the field's level when it has one. The value in memory
  // stays as it is.
  std::vector<std::uint8_t> StoredForm(TDataEngine& engine) const;
  // Turns the bytes read from a compressed field's chain into the value.
  void Decompress(TDataEngine& engine);

  bool Modified = false;
  std::int32_t RevisionTag = 0;  // the tag the chain's first block must carry
  TFieldDescriptor Field;        // placed as in the record buffers the buffer was opened on
  std::int32_t FirstBlock = 0;   // 0: no chain yet
  std::int32_t RecordNumber = 0;
  // Empty while Viewed().
  std::vector<std::uint8_t> Data;
  // The value's parts in the BLOB file's read areas, in order, valid while the file's
  // AreaGeneration() is ViewGeneration; ViewedSize bytes in all.
  std::vector<std::span<const std::uint8_t>> Views;
  std::int32_t ViewedSize = 0;
  std::uint64_t ViewGeneration = 0;
  std::int32_t RecordID = 0;  // of the record the value was opened on
  std::vector<std::uint8_t> BeforeImage;
  TBlobOpenMode Mode = kBlobRead;
  std::int16_t OpenCount = 0;
  bool AutoFree = false;  // freed by the next partial free of the cursor's BLOBs
  std::int32_t ServerHandle = 0;

 private:
  std::int32_t handle_;
  TBlobFieldSource field_source_;  // of Field
};

}  // namespace dbe
