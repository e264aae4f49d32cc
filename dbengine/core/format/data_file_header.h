// The in-memory header and field definitions of one data file: creation of a new table's header,
// the table-wide settings, the counters, the free-slot chain head, the field lookups, and the
// byte images that the file reads and writes. Failures come back as engine codes for the file
// to raise with its table's names. Used from one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/data_header.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/header_check.h"

namespace dbe {

class TDataFileHeader {
 public:
  // A fresh header: zero-filled, the current format, the signature, next record slot 1, marked
  // changed; no definitions.
  void CreateNew(const TMD5Digest& signature);

  // Takes other's header and definitions, as after a fresh open or a close; the definitions
  // version moves on from this object's, never back.
  void ReplaceWith(TDataFileHeader other);

  const TDataHeader& Header() const { return header_; }
  // Puts back a header taken from Header(), its changed flag included.
  void RestoreHeader(const TDataHeader& header);
  const std::vector<TFieldDescriptor>& Fields() const { return fields_; }
  // Moves whenever the field definitions, the record size or the locale may have changed, so
  // that what is made from them can be kept while it stands.
  std::uint64_t DefinitionsVersion() const { return definitions_version_; }

  // --- Byte images -------------------------------------------------------------------------
  std::array<std::uint8_t, kTableFileHeaderSize> EncodeHeader() const;
  // Replaces the header; the changed flag is cleared.
  void DecodeHeader(std::span<const std::uint8_t> image);
  // LEDRA_NONE, or the code that refuses to open the file: 12035 and 12036 for another format
  // or a foreign signature, 8961 for more than 1024 fields.
  TErrorCode CheckOpened(const TMD5Digest& engine_signature,
                         const TMD5Digest& default_signature) const;
  // F x 768 bytes, unencrypted.
  std::int64_t DefinitionsSize() const { return std::int64_t{kFieldDescriptorSize} * header_.FieldCount; }
  std::vector<std::uint8_t> EncodeDefinitions() const;
  // Takes FieldCount definitions from the area; run-time attributes are dropped. Throws
  // std::out_of_range when the area is shorter than DefinitionsSize().
  void DecodeDefinitions(std::span<const std::uint8_t> area);
  bool DefinitionsChanged() const { return definitions_changed_; }
  void ClearDefinitionsChanged() { definitions_changed_ = false; }

  // --- Header writes -----------------------------------------------------------------------
  bool HeaderChanged() const { return header_.HeaderChanged; }
  // Before the header is written: change counter + 1, last update := now (class library
  // date-time) in its stored form.
  void PrepareHeaderWrite(double now);
  // After it was written or read.
  void ClearHeaderChanged() { header_.HeaderChanged = false; }
  // Change counter + 1, marked changed; nothing is written.
  void MarkHeaderChanged();
  std::uint32_t ChangeCount() const { return header_.Common.ChangeCount; }

  // --- Settings and definitions ------------------------------------------------------------
  // The description is cut to 100 characters; a last auto-increment value of -1 is kept as
  // given (the table stores 0 for it).
  void SetHeaderInfo(std::uint32_t locale_id, std::uint16_t user_major, std::uint16_t user_minor,
                     bool encrypted, const TMD5Digest& password_check,
                     const std::string& description, std::int32_t blob_block_size,
                     std::int32_t index_page_size, std::int32_t last_auto_inc);
  // Takes the definitions and sets the field, BLOB field and record size; offsets are taken as
  // given. 9498 for a 129th BLOB field, 9477 for a record above 65534 bytes, 8961 for more than
  // 1024 fields; the header is left as it was then.
  TErrorCode SetFieldDescriptors(std::span<const TFieldDescriptor> fields);
  // Copies the attributes an alteration may change in place (not CharCase).
  void UpdateFieldDescriptor(std::int32_t position, const TFieldDescriptor& field);

  // By position 1..F; -1 (0xFFFF) RecordID, -2 (0xFFFE) RecordHash; nullptr otherwise.
  const TFieldDescriptor* GetFieldDescriptor(std::int32_t number) const;
  // By FieldNumber, stamping Position on the one found; nullptr when none.
  TFieldDescriptor* FindFieldDescriptor(std::int32_t number);
  // Letter case ignored; "RecordID" and "RecordHash" first; stamps Position; nullptr when none.
  TFieldDescriptor* FindFieldByName(const std::string& name);
  // 0xFFFF, 0xFFFE, the position, or 0 when not found.
  std::int32_t GetFieldNumber(const std::string& name);

  // --- Counters (each setter marks the header changed only when the value differs) ---------
  std::int32_t RecordCount() const { return header_.RecordCount; }
  void SetRecordCount(std::int32_t count);
  // A count read from a damaged header may sit at either end of the range: it stays there.
  void IncRecordCount() {
    if (header_.RecordCount < std::numeric_limits<std::int32_t>::max()) {
      SetRecordCount(header_.RecordCount + 1);
    }
  }
  void DecRecordCount() {
    if (header_.RecordCount > std::numeric_limits<std::int32_t>::min()) {
      SetRecordCount(header_.RecordCount - 1);
    }
  }
  std::int32_t LastRecordID() const { return header_.LastRecordID; }
  void SetLastRecordID(std::int32_t id);
  // 2147483647 advances to 1. Returns the new value.
  std::int32_t AdvanceRecordID();
  std::int32_t LastAutoInc() const { return header_.LastAutoInc; }
  void SetLastAutoInc(std::int32_t value);
  std::int32_t AdvanceBlobRevision();
  // Stored value + 693594.0.
  double LastUpdate() const { return header_.LastUpdate + kLastUpdateBias; }

  // --- Record slots ------------------------------------------------------------------------
  // The chain head, or the next record slot when the chain is empty.
  std::int32_t GetFreeRecord() const;
  void SetFreeRecord(std::int32_t slot);
  // The file grew by one slot.
  void CountNewRecord();
  std::int32_t LastRecordNumber() const { return header_.NextRecord - 1; }
  std::int64_t DataOffset() const { return DataOffsetOf(header_.FieldCount); }
  // After the file was cut back to its definitions: counters and the chain start again.
  void Empty();

  // --- Checks ------------------------------------------------------------------------------
  TErrorCode Verify(std::int64_t file_size);
  THeaderRepairResult Repair(std::int64_t file_size, bool verify_only, const THeaderLog& log);

 private:
  template <typename T>
  void SetChanged(T& field, T value);
  // Moves the definitions version when the header's part of the definitions differs.
  void TakeHeader(const TDataHeader& header);

  TDataHeader header_;
  std::vector<TFieldDescriptor> fields_;
  TFieldDescriptor record_id_ = RecordIDDescriptor();
  TFieldDescriptor record_hash_ = RecordHashDescriptor();
  bool definitions_changed_ = false;
  std::uint64_t definitions_version_ = 0;
};

}  // namespace dbe
