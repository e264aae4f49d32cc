/*
 * Keeps a table's header and field definitions in memory and turns them into file bytes and back;
 * the caller does the transfers. HeaderChanged and definitions_changed_ say which of the two areas
 * has to be written, while definitions_version_ goes up wherever the definitions may have changed,
 * so that anything derived from them can be told stale. Loading has a fixed order: the header is
 * decoded and checked first, because its field count says how many definitions to decode.
 */
#include "dbengine/core/format/data_file_header.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/format/record_prefix.h"

namespace dbe {

// Marks the header only when the value differs, so that storing an equal value causes no header
// write.
template <typename T>
void TDataFileHeader::SetChanged(T& field, T value) {
  if (field != value) {
    field = value;
    header_.HeaderChanged = true;
  }
}

void TDataFileHeader::ReplaceWith(TDataFileHeader other) {
  // Taken before the move, which brings in other's version: a header at version 7 goes to 8 even
  // when other is fresh, so an earlier version does not come back.
  const std::uint64_t next_version = definitions_version_ + 1;
  *this = std::move(other);
  definitions_version_ = next_version;
}

void TDataFileHeader::TakeHeader(const TDataHeader& header) {
  // Must be compared before header_ is overwritten. A header read again with only its counters
  // moved leaves the definitions version alone.
  if (header.RecordSize != header_.RecordSize || header.FieldCount != header_.FieldCount ||
      header.LocaleId != header_.LocaleId) {
    ++definitions_version_;
  }
  header_ = header;
}

void TDataFileHeader::RestoreHeader(const TDataHeader& header) { TakeHeader(header); }

void TDataFileHeader::CreateNew(const TMD5Digest& signature) {
  ++definitions_version_;
  header_ = TDataHeader{};
  header_.Common = NewCommonHeader(signature);
  header_.NextRecord = 1;
  header_.HeaderChanged = true;
  fields_.clear();
  definitions_changed_ = false;
}

std::array<std::uint8_t, kTableFileHeaderSize> TDataFileHeader::EncodeHeader() const {
  std::array<std::uint8_t, kTableFileHeaderSize> image{};
  EncodeDataHeader(header_, image);
  return image;
}

void TDataFileHeader::DecodeHeader(std::span<const std::uint8_t> image) {
  TakeHeader(DecodeDataHeader(image));
}

TErrorCode TDataFileHeader::CheckOpened(const TMD5Digest& engine_signature,
                                        const TMD5Digest& default_signature) const {
  const TErrorCode code = CheckCommonHeader(header_.Common, engine_signature, default_signature);
  if (code != LEDRA_NONE) return code;
  return header_.FieldCount > kMaxFieldCount ? LEDRA_HEADERCORRUPT : LEDRA_NONE;
}

std::vector<std::uint8_t> TDataFileHeader::EncodeDefinitions() const {
  std::vector<std::uint8_t> area(static_cast<std::size_t>(kFieldDescriptorSize) * fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    EncodeFieldDescriptor(fields_[i], std::span(area).subspan(i * kFieldDescriptorSize));
  }
  return area;
}

void TDataFileHeader::DecodeDefinitions(std::span<const std::uint8_t> area) {
  // Checked before anything is touched, so a short area leaves the earlier definitions and their
  // version in place.
  if (area.size() < static_cast<std::size_t>(DefinitionsSize())) {
    throw std::out_of_range("field definition area too short");
  }
  ++definitions_version_;
  fields_.clear();
  fields_.reserve(header_.FieldCount);
  for (std::size_t i = 0; i < header_.FieldCount; ++i) {
    fields_.push_back(DecodeFieldDescriptor(area.subspan(i * kFieldDescriptorSize)));
    ClearRunTimeFields(fields_.back());
  }
  definitions_changed_ = false;
}

// The counter moves with the write because other users compare it with the one they hold.
// HeaderChanged stays set until the caller clears it, after the write has gone through.
void TDataFileHeader::PrepareHeaderWrite(double now) {
  ++header_.Common.ChangeCount;
  header_.LastUpdate = now - kLastUpdateBias;
}

// Marking and then writing moves the counter twice, from 5 to 7 say; the data file compares counts
// for equality only, so the step's size does not matter.
void TDataFileHeader::MarkHeaderChanged() {
  ++header_.Common.ChangeCount;
  header_.HeaderChanged = true;
}

void TDataFileHeader::SetHeaderInfo(std::uint32_t locale_id, std::uint16_t user_major,
                                    std::uint16_t user_minor, bool encrypted,
                                    const TMD5Digest& password_check,
                                    const std::string& description,
                                    std::int32_t blob_block_size, std::int32_t index_page_size,
                                    std::int32_t last_auto_inc) {
  ++definitions_version_;
  header_.LocaleId = locale_id;
  header_.UserMajorVersion = user_major;
  header_.UserMinorVersion = user_minor;
  header_.Encrypted = encrypted;
  header_.PasswordCheck = password_check;
  header_.Description = HeadStr(description, kMaxTableDescriptionLength);
  header_.BlobBlockSize = blob_block_size;
  header_.IndexPageSize = index_page_size;
  header_.LastAutoInc = last_auto_inc;
  header_.HeaderChanged = true;
}

// Every limit is checked before the first assignment, so a refused set leaves the old definitions
// and record size as they were.
TErrorCode TDataFileHeader::SetFieldDescriptors(std::span<const TFieldDescriptor> fields) {
  if (fields.size() > static_cast<std::size_t>(kMaxFieldCount)) return LEDRA_HEADERCORRUPT;
  const auto blob_fields =
      std::count_if(fields.begin(), fields.end(),
                    [](const TFieldDescriptor& field) { return field.DataType == kDataTypeBlob; });
  if (blob_fields > kMaxBlobFieldCount) return LEDRA_BLOBLIMIT;
  const std::int32_t record_size = RecordSizeOf(fields);
  if (record_size > kMaxRecordSize) return LEDRA_RECTOOBIG;
  ++definitions_version_;
  fields_.assign(fields.begin(), fields.end());
  header_.FieldCount = static_cast<std::uint16_t>(fields.size());
  header_.BlobFieldCount = static_cast<std::uint16_t>(blob_fields);
  header_.RecordSize = static_cast<std::uint16_t>(record_size);
  header_.HeaderChanged = true;
  definitions_changed_ = true;
  return LEDRA_NONE;
}

// DataType and Offset stay as stored and RecordSize is not recomputed, so a change of layout has
// to go through SetFieldDescriptors. A position outside the list is ignored.
void TDataFileHeader::UpdateFieldDescriptor(std::int32_t position, const TFieldDescriptor& field) {
  if (position < 1 || position > static_cast<std::int32_t>(fields_.size())) return;
  ++definitions_version_;
  TFieldDescriptor& stored = fields_[static_cast<std::size_t>(position - 1)];
  stored.FieldNumber = field.FieldNumber;
  stored.Name = field.Name;
  stored.SubType = field.SubType;
  stored.Description = field.Description;
  stored.Required = field.Required;
  stored.MinValue = field.MinValue;
  stored.MaxValue = field.MaxValue;
  stored.DefaultValue = field.DefaultValue;
  definitions_changed_ = true;
}

// Here number is a place in the list, not the stored FieldNumber that FindFieldDescriptor
// compares: 3 gives fields_[2].
const TFieldDescriptor* TDataFileHeader::GetFieldDescriptor(std::int32_t number) const {
  if (number == -1 || number == kRecordIDFieldNumber) return &record_id_;
  if (number == -2 || number == kRecordHashFieldNumber) return &record_hash_;
  if (number < 1 || number > static_cast<std::int32_t>(fields_.size())) return nullptr;
  return &fields_[static_cast<std::size_t>(number - 1)];
}

// Both finds hand out a definition to change: the version moves as for any change.
TFieldDescriptor* TDataFileHeader::FindFieldDescriptor(std::int32_t number) {
  // Moves even when nothing is found. The pointer handed out is good only until fields_ is next
  // filled anew.
  ++definitions_version_;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].FieldNumber == number) {
      fields_[i].Position = static_cast<std::uint16_t>(i + 1);
      return &fields_[i];
    }
  }
  return nullptr;
}

TFieldDescriptor* TDataFileHeader::FindFieldByName(const std::string& name) {
  ++definitions_version_;
  // The two built-in fields are tested first, so a stored field of the same name is not reached.
  if (CompareIgnoreCase(name, record_id_.Name) == 0) return &record_id_;
  if (CompareIgnoreCase(name, record_hash_.Name) == 0) return &record_hash_;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (CompareIgnoreCase(fields_[i].Name, name) == 0) {
      fields_[i].Position = static_cast<std::uint16_t>(i + 1);
      return &fields_[i];
    }
  }
  return nullptr;
}

// Gives the place in the list, as GetFieldDescriptor takes it, or 0 for an unknown name, which
// that method answers with nullptr.
std::int32_t TDataFileHeader::GetFieldNumber(const std::string& name) {
  if (CompareIgnoreCase(name, "RecordID") == 0) return kRecordIDFieldNumber;
  if (CompareIgnoreCase(name, "RecordHash") == 0) return kRecordHashFieldNumber;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (CompareIgnoreCase(fields_[i].Name, name) == 0) return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}

void TDataFileHeader::SetRecordCount(std::int32_t count) { SetChanged(header_.RecordCount, count); }
void TDataFileHeader::SetLastRecordID(std::int32_t id) { SetChanged(header_.LastRecordID, id); }
void TDataFileHeader::SetLastAutoInc(std::int32_t value) {
  SetChanged(header_.LastAutoInc, value);
}

std::int32_t TDataFileHeader::AdvanceRecordID() {
  SetLastRecordID(IncrementWrapped(header_.LastRecordID));
  return header_.LastRecordID;
}

std::int32_t TDataFileHeader::AdvanceBlobRevision() {
  SetChanged(header_.BlobRevision, IncrementWrapped(header_.BlobRevision));
  return header_.BlobRevision;
}

// Only looks: the caller takes the slot by moving the chain head or counting a new record. With
// FirstFreeRecord 5 and NextRecord 11 it gives 5; with 0 and 11, 11.
std::int32_t TDataFileHeader::GetFreeRecord() const {
  return header_.FirstFreeRecord != 0 ? header_.FirstFreeRecord : header_.NextRecord;
}

void TDataFileHeader::SetFreeRecord(std::int32_t slot) { SetChanged(header_.FirstFreeRecord, slot); }

void TDataFileHeader::CountNewRecord() {
  ++header_.NextRecord;
  header_.HeaderChanged = true;
}

// Field definitions, record size and BlobRevision stay, so the definitions version does not move.
// NextRecord 1 stands for a file without slots.
void TDataFileHeader::Empty() {
  header_.Common.ChangeCount = 0;
  header_.FirstFreeRecord = 0;
  header_.NextRecord = 1;
  header_.LastRecordID = 0;
  header_.LastAutoInc = 0;
  header_.RecordCount = 0;
  header_.HeaderChanged = true;
}

TErrorCode TDataFileHeader::Verify(std::int64_t file_size) {
  ++definitions_version_;  // the check recomputes each field's width in place
  return VerifyDataHeader(header_, fields_, file_size);
}

THeaderRepairResult TDataFileHeader::Repair(std::int64_t file_size, bool verify_only,
                                            const THeaderLog& log) {
  ++definitions_version_;
  THeaderRepairResult result = RepairDataHeader(header_, fields_, file_size, verify_only, log);
  // A mending run flags the definitions even when it found no fault, but not those HasKnownLayout
  // refuses: the repair itself then asks for no rewrite of them.
  if (!verify_only && HasKnownLayout(fields_)) definitions_changed_ = true;
  return result;
}

}  // namespace dbe
