// One record slot of a data file held in the cache: the R-byte record with its 25-byte prefix
// (layout in record_prefix.h). An encrypted table's slots are decrypted as they are loaded and
// encrypted as they are saved; in the cache a record is always plain.
// A record and its bytes are one piece of the file's arena: a transaction that adds thousands
// of records allocates no block and touches no header for each, and the file reuses the pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/files/buffer.h"

namespace dbe {

class TDataFile;

class TBufferArena;

class TRecord final : public TBuffer {
 public:
  // A zero-filled record of the file's record size, in a piece of the file's arena (a block of
  // its own when the arena cuts pieces of another size, as after the record size changed).
  static std::unique_ptr<TRecord> Make(TDataFile& owner);
  // Deleting a record gives its piece back to where it came from; the arena outlives the
  // file's records (it is the file's first member).
  static void operator delete(TRecord* record, std::destroying_delete_t) noexcept;

  // Assign and Clear are the buffer's own: a record has nothing apart from its data.
  // Unless pinned, Modified or Keep: the slot image in, decrypted when the table is encrypted.
  void LoadFrom(const std::uint8_t* source) override;
  // Clear and LoadFrom in one step: a record has nothing to clear beyond its bytes.
  void ClearAndLoad(std::uint8_t init_arg, const std::uint8_t* source) override;
  // The record out, encrypted there when the table is encrypted.
  void SaveTo(std::uint8_t* destination) override;
  // The whole slot becomes the plain image (its prefix as given; zeros past a shorter image),
  // with no zeroing first: the way a slot new at the end takes its record. Marks it modified.
  void TakeImage(std::span<const std::uint8_t> image);

  // The prefix. Each accessor raises the file's 8962 when the record size cannot hold it.
  std::uint8_t GetRecordStatus() const;
  // Marks the record modified.
  void SetStatus(std::uint8_t status);
  std::int32_t PrefixValue() const;
  // Marks the record modified.
  void SetPrefixValue(std::int32_t value);
  // The cursor's stamp of the slot number after a read: the record stays unmodified.
  void StampPrefixValue(std::int32_t value);
  std::int32_t GetRecordID() const;
  void SetRecordID(std::int32_t id);
  TMD5Digest RecordHash() const;
  void SetRecordHash(const TMD5Digest& hash);

 private:
  // Where Make places a record: a piece of the arena, or a block of the heap (arena nullptr).
  struct TPlace {
    void* At = nullptr;
    TBufferArena* Arena = nullptr;
  };
  static void* operator new(std::size_t, TPlace place) noexcept { return place.At; }
  // Only for a constructor that throws, which none does.
  static void operator delete(void* at, TPlace place) noexcept;
  // The bytes follow the object in its piece.
  TRecord(TDataFile& owner, std::int32_t size, bool in_arena) noexcept;

  TDataFile& File() const;
  // Raises 8962 when the record is shorter than its prefix (a damaged record size).
  void CheckPrefix() const;
  // The slot image's size bytes into data (this record's own), decrypted where the table is
  // encrypted: what a load does once the buffer is ready for it.
  void CopyInSlotImage(std::uint8_t* data, std::int32_t size, const std::uint8_t* source);
};

}  // namespace dbe
