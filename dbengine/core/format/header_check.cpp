/*
 * Checks the headers of data and BLOB files against their field definitions and the file's length,
 * and mends what can be derived again. VerifyDataHeader stops at the first fault with an error
 * code, while RepairDataHeader walks on through all fields and reports each fault through
 * TRepairReport, changing the header only when that report is repairing. In both, a running offset
 * passes from field to field and ends as the record size, which in turn gives the slot count that
 * the record pointers are tested against. That order has to stay, because each step uses the
 * result of the one before.
 */
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/header_check.h"

#include <algorithm>
#include <limits>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_text_checks.h"

namespace dbe {

namespace {

// Both limits give a string the same greatest stored width: 2 x 256 + 1 and 512 + 1 are each 513
// bytes.
std::uint16_t SizeLimitOf(const TFieldDescriptor& field) {
  return field.SubType == kSubTypeWideChar ? 256 : 512;
}

bool SizeIsValid(const TFieldDescriptor& field) {
  if (IsSizedType(field.DataType)) return field.Size <= SizeLimitOf(field);
  return field.Size == 0;
}

// Compares with the names as they now stand in the list, so during a repair a field is tested
// against the already mended names of earlier ones.
bool HasDuplicateName(const std::vector<TFieldDescriptor>& fields, std::size_t index) {
  for (std::size_t other = 0; other < fields.size(); ++other) {
    if (other != index && CompareIgnoreCase(fields[index].Name, TrimBlanks(fields[other].Name)) == 0) {
      return true;
    }
  }
  return false;
}

bool HasDuplicateNumber(const std::vector<TFieldDescriptor>& fields, std::size_t index) {
  for (std::size_t other = 0; other < fields.size(); ++other) {
    if (other != index && fields[other].FieldNumber == fields[index].FieldNumber) return true;
  }
  return false;
}

// A file that ends inside the header has 0 slots. A partial slot is not counted: 1050 bytes with
// the data at 1000 and 20-byte records give 2. The record size must not be 0.
std::int64_t SlotsOf(std::int64_t file_size, std::int64_t data_offset, std::int64_t record_size) {
  return std::max<std::int64_t>(0, file_size - data_offset) / record_size;
}

// Only the upper end is limited; the callers pass counts that are never negative.
std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// One repair's report lines and the running result.
class TRepairReport {
 public:
  // The log is held by reference and must outlive the report.
  TRepairReport(bool verify_only, const THeaderLog& log, bool repair_asked = false)
      : verify_only_(verify_only), repair_asked_(repair_asked), log_(log) {}

  bool Repairing() const { return !verify_only_; }
  // A repair was asked for, even when the report only checks because nothing can be mended.
  bool RepairAsked() const { return repair_asked_ || !verify_only_; }
  // False once a line was reported, even if the fault was mended: it describes the header as it
  // was found.
  bool Sound() const { return sound_; }

  // A fault that the repair mends: text, plus ", error fixed" when repairing.
  void Fixed(const std::string& text) { Line(verify_only_ ? text : text + ", error fixed"); }
  // A fault found in a field: the text names the field, then where it was found.
  void FieldFixed(const std::string& text) {
    Line(text + (verify_only_ ? " in table header" : " in table header, error fixed"));
  }
  // The other reporting methods end here, so this is the one place that clears the result. An
  // empty log is allowed, and the faults still count.
  void Line(const std::string& text) {
    sound_ = false;
    if (log_) log_(text);
  }

 private:
  bool verify_only_;
  bool repair_asked_;
  const THeaderLog& log_;
  bool sound_ = true;
};

// The whole slots after the header. Bytes past the last whole slot are reported with the text,
// and a repair cuts them off (SurplusBytes) before counting.
std::int64_t CountWholeSlots(std::int64_t file_size, std::int64_t data_offset,
                             std::int32_t slot_size, const std::string& misaligned_text,
                             TRepairReport& report, THeaderRepairResult& result) {
  // With 1050 bytes, data at 1000 and 20-byte slots, the surplus is 10 and a repair counts in 1040
  // bytes. A file shorter than its header is not called misaligned; it just has no slots.
  if (file_size > data_offset && (file_size - data_offset) % slot_size != 0) {
    report.Fixed(misaligned_text);
    if (report.Repairing()) {
      result.SurplusBytes = (file_size - data_offset) % slot_size;
      file_size -= result.SurplusBytes;
    }
  }
  return SlotsOf(file_size, data_offset, slot_size);
}

// Must be called in index order, since running_offset carries the end of the previous stored
// field. The name is mended first, so the later messages show the new one.
void RepairField(std::vector<TFieldDescriptor>& fields, std::size_t index,
                 std::int32_t& running_offset, TRepairReport& report) {
  TFieldDescriptor& field = fields[index];
  // Done in a check as well, because the offsets below need the derived width rather than the
  // stored one.
  ComputePhysicalSize(field);
  // Taken from the stored number, before the end of this function corrects it.
  const std::string number = std::to_string(field.FieldNumber);
  const bool repairing = report.Repairing();

  if (field.Name.empty()) {
    report.FieldFixed("Invalid field name (blank) for field # " + number);
    if (repairing) field.Name = HeadStr("Repaired_Fld" + number, kMaxFieldNameLength);
  }
  // The test for an empty name keeps a check, which leaves a blank name in place, from reporting
  // it twice.
  if (!field.Name.empty() && !HasValidFirstCharacter(field.Name)) {
    report.FieldFixed("Invalid field name (first character) for field " + field.Name);
    if (repairing) field.Name = HeadStr("_" + field.Name, kMaxFieldNameLength);
  }
  if (field.Name.size() > static_cast<std::size_t>(kMaxFieldNameLength)) {
    report.FieldFixed("Invalid field name (too long) for field " + field.Name);
    if (repairing) field.Name = HeadStr(field.Name, kMaxFieldNameLength);
  }
  // Of two fields named "A", the first, with number 1, becomes "_1A"; the second then finds no
  // duplicate and keeps its name.
  if (!field.Name.empty() && HasDuplicateName(fields, index)) {
    report.FieldFixed("Invalid field name (duplicate) for field " + field.Name);
    // The number in front keeps the names apart; a leading "_" keeps the first character valid.
    if (repairing) field.Name = HeadStr("_" + number + field.Name, kMaxFieldNameLength);
  }
  const std::string& name = field.Name;
  // No type can be derived from the rest of the definition. RepairDataHeader has already turned
  // such a repair into a check, so the wording goes by RepairAsked.
  if (field.DataType == kDataTypeUnknown) {
    report.Line("Invalid field data type (Unknown) for field " + name +
                (report.RepairAsked() ? " in table header, error cannot be fixed"
                                      : " in table header"));
  }
  if (IsSizedType(field.DataType)) {
    const std::string text = "Invalid field length for field " + name + " in table header (" +
                             std::to_string(field.Size) + ")";
    // A narrow string of Size 600 is cut to 512 and its width recomputed from 601 to 513; without
    // that, the offsets of all later stored fields would be worked out from the old width.
    if (field.Size > SizeLimitOf(field)) {
      report.Line(repairing ? text + ", error fixed" : text);
      if (repairing) {
        field.Size = SizeLimitOf(field);
        ComputePhysicalSize(field);
      }
    } else if (field.Size == 0) {
      // Nothing tells what the length was, so a repair reports the 0 and leaves it.
      report.Line(repairing ? text + ", error cannot be fixed" : text);
    }
  } else if (field.Size != 0) {
    report.FieldFixed("Invalid field length for field " + name);
    // No new width is needed, as the width of these types does not depend on Size.
    if (repairing) field.Size = 0;
  }
  // The pointers lead into the field itself, so clearing a text through them changes the
  // definition.
  struct ValueText {
    std::string* text;
    const char* message;
  } value_texts[] = {{&field.DefaultValue, "Invalid default value for field "},
                     {&field.MinValue, "Invalid minimum value for field "},
                     {&field.MaxValue, "Invalid maximum value for field "}};
  for (const ValueText& value : value_texts) {
    if (!IsValidValueText(*value.text, field.DataType)) {
      report.FieldFixed(value.message + name);
      if (repairing) value.text->clear();
    }
  }
  if (field.Scale != 0 && field.DataType != kDataTypeBcd) {
    report.FieldFixed("Invalid field decimals for field " + name);
    if (repairing) {
      field.Scale = 0;
      // ComputePhysicalSize copied the faulty Scale here earlier, so both have to be reset.
      field.StoredScale = 0;
    }
  }
  // Computed fields take no room in the record. The added 1 is the NULL byte: a string of Size 20
  // at offset 25 puts the next field at 25 + 21 + 1 = 47. The sum goes by the derived widths, so
  // in a check one wrong offset does not make the following fields look wrong.
  if (!field.Computed) {
    if (field.Offset != running_offset) {
      report.FieldFixed("Invalid field offset for field " + name);
      if (repairing) field.Offset = static_cast<std::uint16_t>(running_offset);
    }
    running_offset += field.PhysicalSize + 1;
  }
  const auto position = static_cast<std::uint16_t>(index + 1);
  if (field.FieldNumber != position) {
    report.FieldFixed("Invalid field number for field " + name);
    if (repairing) field.FieldNumber = position;
  }
}

}  // namespace

// True for an empty list.
bool HasKnownLayout(const std::vector<TFieldDescriptor>& fields) {
  return std::none_of(fields.begin(), fields.end(), [](const TFieldDescriptor& field) {
    return field.DataType == kDataTypeUnknown;
  });
}

std::int64_t DataOffsetOf(std::int32_t field_count) {
  // The product is formed in 64 bits, so a large field count does not overflow it.
  return kTableFileHeaderSize + std::int64_t{kFieldDescriptorSize} * field_count;
}

// The fields are not const because their derived widths are refreshed on the way. A locale that is
// not installed has its own error code and is tested before anything else; a LocaleId of 0 skips
// that test.
TErrorCode VerifyDataHeader(const TDataHeader& header, std::vector<TFieldDescriptor>& fields,
                            std::int64_t file_size) {
  if (header.LocaleId != 0 && !IsInstalledLocale(header.LocaleId)) return LEDRA_CANNOTLOADLDDRV;
  std::int32_t running_offset = kRecordPrefixSize;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TFieldDescriptor& field = fields[i];
    ComputePhysicalSize(field);
    if (field.Name.empty() || !HasValidFirstCharacter(field.Name) ||
        field.Name.size() > static_cast<std::size_t>(kMaxFieldNameLength) ||
        HasDuplicateNumber(fields, i) || HasDuplicateName(fields, i) ||
        field.DataType == kDataTypeUnknown || !SizeIsValid(field) ||
        !IsValidValueText(field.DefaultValue, field.DataType) ||
        !IsValidValueText(field.MinValue, field.DataType) ||
        !IsValidValueText(field.MaxValue, field.DataType) ||
        (field.Scale != 0 && field.DataType != kDataTypeBcd)) {
      return LEDRA_HEADERCORRUPT;
    }
    if (!field.Computed) {
      if (field.Offset != running_offset) return LEDRA_HEADERCORRUPT;
      running_offset += field.PhysicalSize + 1;
    }
    if (field.FieldNumber != i + 1) return LEDRA_HEADERCORRUPT;
  }
  const std::int32_t record_size = RoundUpToMultiple(running_offset, kRecordAlignment);
  // Past this test the size is known to fit the header and to be nonzero, as the sum starts at the
  // prefix size, so the divisions below are valid.
  if (record_size != header.RecordSize) return LEDRA_HEADERCORRUPT;
  const std::int64_t data_offset = DataOffsetOf(static_cast<std::int32_t>(fields.size()));
  if (file_size > data_offset && (file_size - data_offset) % record_size != 0) {
    return LEDRA_HEADERCORRUPT;
  }
  const std::int64_t slots = SlotsOf(file_size, data_offset, record_size);
  // NextRecord is the number after the last slot: 3 for two slots, 1 for a file without records.
  if (header.NextRecord != slots + 1) return LEDRA_HEADERCORRUPT;
  if (header.FirstFreeRecord < 0 || header.FirstFreeRecord > slots) return LEDRA_HEADERCORRUPT;
  return LEDRA_NONE;
}

THeaderRepairResult RepairDataHeader(TDataHeader& header, std::vector<TFieldDescriptor>& fields,
                                     std::int64_t file_size, bool verify_only,
                                     const THeaderLog& log) {
  // Without every field's width the records cannot be laid out: a record size worked out from
  // the other fields would cut and shift them. Such a repair only reports, and mends nothing.
  const bool mend = !verify_only && HasKnownLayout(fields);
  // When a repair was asked for but the layout is unknown, the report only checks, yet still knows
  // of the request for its messages.
  TRepairReport report(!mend, log, !verify_only);
  THeaderRepairResult result;
  std::int32_t running_offset = kRecordPrefixSize;
  for (std::size_t i = 0; i < fields.size(); ++i) RepairField(fields, i, running_offset, report);

  // A size beyond the header's 16 bits cannot be mended here: the checks below then go by the
  // stored size, and skip when it is 0.
  const std::int32_t computed_size = RoundUpToMultiple(running_offset, kRecordAlignment);
  const bool size_fits = computed_size <= kMaxRecordSize;
  if (computed_size != header.RecordSize) {
    const std::string text = "Invalid physical record length in table header";
    if (size_fits) {
      report.Fixed(text);
      if (report.Repairing()) header.RecordSize = static_cast<std::uint16_t>(computed_size);
    } else {
      report.Line(text);
    }
  }
  // A check also goes on with the computed size, so the slot count is tested against the layout
  // the fields describe and not against a wrong stored size.
  const std::int32_t record_size = size_fits ? computed_size : header.RecordSize;
  if (record_size > 0) {
    const std::int64_t data_offset = DataOffsetOf(static_cast<std::int32_t>(fields.size()));
    const std::int64_t slots =
        CountWholeSlots(file_size, data_offset, record_size,
                        "Physical records not aligned on even record size boundaries", report,
                        result);
    // Compared with the slots counted in the file, so a surplus at the end does not change the
    // expected number.
    if (header.NextRecord != slots + 1) {
      report.Fixed("Physical record count not correct");
      if (report.Repairing()) header.NextRecord = ClampToInt32(slots + 1);
    }
    if (header.FirstFreeRecord < 0 || header.FirstFreeRecord > slots) {
      report.Fixed("Invalid next free record pointer");
      if (report.Repairing()) header.FirstFreeRecord = 0;
    }
  }
  // Counted outside the block above, so it is checked even when no usable record size exists.
  const auto blob_fields = static_cast<std::uint16_t>(
      std::count_if(fields.begin(), fields.end(),
                    [](const TFieldDescriptor& field) { return field.DataType == kDataTypeBlob; }));
  if (blob_fields != header.BlobFieldCount) {
    report.Fixed("Invalid BLOB field count in table header");
    if (report.Repairing()) header.BlobFieldCount = blob_fields;
  }
  // Applies to each mending run, even one that found no fault: a valid free chain is dropped too,
  // and the header is marked changed.
  if (report.Repairing()) {
    header.Common.Format = kTableFileFormat;
    header.FirstFreeRecord = 0;  // the record repair rebuilds the chain
    header.HeaderChanged = true;
  }
  result.Sound = report.Sound();
  return result;
}

// NextBlock is one past the last block, so 5 means 4 blocks for the free pointer to lie in.
TErrorCode VerifyBlobHeader(const TBlobHeader& header) {
  // A damaged count below 1 holds no blocks (and must not overflow).
  const std::int32_t blocks = header.NextBlock > 0 ? header.NextBlock - 1 : 0;
  return IsValidFreeBlock(header.FirstFreeBlock, blocks) ? LEDRA_NONE : LEDRA_HEADERCORRUPT;
}

// Unlike the record size in RepairDataHeader, block_size is not tested here: the caller must pass
// a positive one.
THeaderRepairResult RepairBlobHeader(TBlobHeader& header, std::int32_t block_size,
                                     std::int64_t file_size, bool verify_only,
                                     const THeaderLog& log) {
  TRepairReport report(verify_only, log);
  THeaderRepairResult result;
  const std::int64_t blocks =
      CountWholeSlots(file_size, kTableFileHeaderSize, block_size,
                      "BLOB blocks not aligned on even block size boundaries", report, result);
  if (header.NextBlock != blocks + 1) {
    report.Fixed("Physical BLOB block count not correct");
    if (report.Repairing()) header.NextBlock = ClampToInt32(blocks + 1);
  }
  // Tested against the blocks counted in the file, not against NextBlock, so a check and a repair
  // judge the pointer alike.
  if (!IsValidFreeBlock(header.FirstFreeBlock, ClampToInt32(blocks))) {
    report.Fixed("Invalid free BLOB block pointer in header");
    if (report.Repairing()) header.FirstFreeBlock = 0;
  }
  // A valid free block pointer survives, unlike the free record pointer in a mended data header.
  if (report.Repairing()) {
    header.Common.Format = kTableFileFormat;
    header.HeaderChanged = true;
  }
  result.Sound = report.Sound();
  return result;
}

}  // namespace dbe
