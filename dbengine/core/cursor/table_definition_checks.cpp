/*
 * Checks and completes a table's field and index definitions, picks an index page size, and tells
 * whether old and new definitions differ. Faults come back as values, and the first one ends the
 * check; since descriptors are changed in place, earlier entries may already be altered by then.
 * CheckFieldDefinitions has to run before CheckIndexDefinitions, because key lengths are summed
 * from the PhysicalSize it computes. ChooseIndexPageSize works out physical sizes itself and
 * doesn't depend on that step.
 */
#include "dbengine/core/cursor/table_definition_checks.h"

#include <algorithm>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/values/key_encoding.h"
#include "dbengine/core/values/value_text_checks.h"

namespace dbe {
namespace {

constexpr std::int32_t kRecordIDKeyPart = 5;
constexpr std::int32_t kRecordHashKeyPart = 17;
constexpr std::int32_t kMaxCompressionLevel = 9;

TDefinitionFault FieldFault(TErrorCode code, const std::string& name) {
  return {code, name, {}};
}

// Checks one field against its own rules and against all the others, and normalizes it on the way:
// Size and Scale are zeroed where the type doesn't use them. PhysicalSize is computed last, from
// the settled values.
std::optional<TDefinitionFault> CheckOneField(std::vector<TFieldDescriptor>& fields,
                                              std::size_t i, bool computed_allowed) {
  TFieldDescriptor& field = fields[i];
  const std::string& name = field.Name;
  if (name.empty() || CompareIgnoreCase(name, "RecordID") == 0 ||
      CompareIgnoreCase(name, "RecordHash") == 0 || !HasValidFirstCharacter(name) ||
      name.size() > static_cast<std::size_t>(kMaxFieldNameLength)) {
    return FieldFault(LEDRA_INVALIDFIELDNAME, name);
  }
  for (std::size_t other = 0; other < fields.size(); ++other) {
    if (other == i) continue;
    if (CompareIgnoreCase(TrimBlanks(fields[other].Name).substr(0, kMaxFieldNameLength), name) == 0) {
      return FieldFault(LEDRA_INVALIDFIELDNAME, name);
    }
    // The RecordID and RecordHash numbers are exempt from the uniqueness rule; any other number
    // may occur once.
    if (fields[other].FieldNumber == field.FieldNumber &&
        field.FieldNumber != kRecordIDFieldNumber && field.FieldNumber != kRecordHashFieldNumber) {
      return FieldFault(LEDRA_INVALIDFLDTYPE, name);
    }
  }
  if (field.DataType == kDataTypeUnknown) return FieldFault(LEDRA_INVALIDFLDTYPE, name);
  if (IsSizedType(field.DataType)) {
    // The size limit for wide characters is half that of the other sized types: 256 against 512.
    const std::uint16_t limit = field.SubType == kSubTypeWideChar ? 256 : 512;
    if (field.Size < 1 || field.Size > limit) return FieldFault(LEDRA_INVALIDFLDTYPE, name);
  } else {
    field.Size = 0;
  }
  if (!IsValidValueText(field.MaxValue, field.DataType) ||
      !IsValidValueText(field.MinValue, field.DataType) ||
      !IsValidValueText(field.DefaultValue, field.DataType)) {
    return FieldFault(LEDRA_INVALIDVCHKSTRUCT, name);
  }
  // Compression is accepted only on BLOB fields, up to level 9; 0 is valid for every type.
  if (field.Compression != 0 &&
      (field.DataType != kDataTypeBlob || field.Compression > kMaxCompressionLevel)) {
    return FieldFault(LEDRA_INVALIDFLDTYPE, name);
  }
  if (field.Computed && !computed_allowed) return FieldFault(LEDRA_INVALIDFLDTYPE, name);
  if (field.DataType != kDataTypeBcd) field.Scale = 0;
  ComputePhysicalSize(field);
  return std::nullopt;
}

// The key length of the index's fields, or the fault that refuses them.
std::optional<TDefinitionFault> SumKeyLength(TIndexDescriptor& index, const std::string& name,
                                             std::span<const TFieldDescriptor> fields,
                                             bool text_index, std::int32_t& length) {
  length = 0;
  std::int32_t count = 0;
  bool ended = false;
  // The loop runs on after a 0 to catch gaps: numbers 1, 0, 3 are refused with "3" in the fault,
  // while 1, 3, 0 pass.
  for (std::int32_t i = 0; i < kMaxIndexFields; ++i) {
    const std::uint16_t number = index.FieldNumbers[static_cast<std::size_t>(i)];
    if (number == 0) {
      ended = true;
      continue;
    }
    if (ended) return TDefinitionFault{LEDRA_INVALIDIDXDESC, std::to_string(number), name};
    ++count;
    // In a text index the two system fields get no special treatment and must pass the range and
    // type tests below like any other number.
    if (number == kRecordIDFieldNumber && !text_index) {
      length += kRecordIDKeyPart;
      continue;
    }
    if (number == kRecordHashFieldNumber && !text_index) {
      length += kRecordHashKeyPart;
      continue;
    }
    if (number > fields.size()) {
      return TDefinitionFault{LEDRA_INVALIDIDXDESC, std::to_string(number), name};
    }
    // Field numbers serve as one-based positions, so the fields must be ordered by number without
    // gaps.
    const TFieldDescriptor& field = fields[number - 1u];
    const bool memo = field.DataType == kDataTypeBlob && field.SubType == kSubTypeMemo;
    // A text index takes only string and memo fields; other indexes take anything but BLOBs, memos
    // included.
    if (text_index ? !(field.DataType == kDataTypeString || memo)
                   : field.DataType == kDataTypeBlob) {
      return TDefinitionFault{LEDRA_SEARCHCOLREQD, field.Name, name};
    }
    length += GetKeySize(field.DataType, field.PhysicalSize) + 1;
  }
  index.FieldCount = static_cast<std::uint8_t>(count);
  return std::nullopt;
}

}  // namespace

// Sets FieldCount and KeySize, the latter from the summed length, with 4 bytes more when the index
// isn't unique. An index on RecordID alone has a length of 5, so its KeySize is 5 if unique and 9
// if not.
std::optional<TDefinitionFault> CompleteIndex(TIndexDescriptor& index, const std::string& name,
                                              std::int32_t page_size,
                                              std::span<const TFieldDescriptor> fields) {
  std::int32_t length = 0;
  if (auto fault = SumKeyLength(index, name, fields, false, length)) return fault;
  // The limit is tested on the length without the 4 extra bytes. For a 4096-byte page, (4096 - 13)
  // / 3 allows 1361, unless kMaxKeyLength is lower. An index without fields has length 0 and is
  // refused here.
  if (length < 1 || length > kMaxKeyLength || length > (page_size - 13) / 3) {
    return TDefinitionFault{LEDRA_INVALIDKEY, {}, name};
  }
  index.KeySize = static_cast<std::uint16_t>(index.Unique ? length : length + 4);
  return std::nullopt;
}

namespace {

// Estimates the key size as CompleteIndex would, but without faults: numbers beyond the fields add
// nothing. The physical size is derived from type, subtype and size, since the PhysicalSize member
// may not be computed yet.
std::int32_t KeyBytesOf(const TIndexDescriptor& index, std::span<const TFieldDescriptor> fields) {
  std::int32_t length = 0;
  for (std::int32_t i = 0; i < kMaxIndexFields; ++i) {
    const std::uint16_t number = index.FieldNumbers[static_cast<std::size_t>(i)];
    if (number == 0) break;
    if (number == kRecordIDFieldNumber) {
      length += kRecordIDKeyPart;
    } else if (number == kRecordHashFieldNumber) {
      length += kRecordHashKeyPart;
    } else if (number <= fields.size()) {
      const TFieldDescriptor& field = fields[number - 1u];
      length += GetKeySize(field.DataType,
                           PhysicalSizeOf(field.DataType, field.SubType, field.Size)) + 1;
    }
  }
  return index.Unique ? length : length + 4;
}

}  // namespace

std::optional<TDefinitionFault> CheckFieldDefinitions(std::vector<TFieldDescriptor>& fields,
                                                      bool assign_offsets,
                                                      bool computed_allowed) {
  // All names are trimmed and cut before the first check, so faults carry the final names and two
  // names that become equal by the cut count as duplicates.
  for (TFieldDescriptor& field : fields) {
    field.Name = TrimBlanks(field.Name).substr(0, kMaxFieldNameLength);
  }
  std::int32_t offset = 25;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (auto fault = CheckOneField(fields, i, computed_allowed)) return fault;
    TFieldDescriptor& field = fields[i];
    // Each stored field takes PhysicalSize + 1 bytes: a first field of 4 bytes sits at 25 and the
    // next at 30. Computed fields take no room, and their Offset is left as it was.
    if (assign_offsets && !field.Computed) {
      field.Offset = static_cast<std::uint16_t>(offset);
      offset += field.PhysicalSize + 1;
    }
  }
  return std::nullopt;
}

// The primary index is completed first, then the secondary ones in order, and the text index last.
// The fields must already have passed CheckFieldDefinitions.
std::optional<TDefinitionFault> CheckIndexDefinitions(std::int32_t index_page_size,
                                                      TIndexDescriptor& primary,
                                                      std::vector<TIndexDescriptor>& secondary,
                                                      TIndexDescriptor& text,
                                                      std::span<const TFieldDescriptor> fields) {
  primary.Name.clear();
  primary.Unique = true;
  // Only the first number decides: a primary index that starts with 0 is replaced as a whole by
  // the default descriptor, even if later numbers are set.
  if (primary.FieldNumbers[0] == 0) primary = DefaultPrimaryIndexDescriptor();
  if (auto fault = CompleteIndex(primary, kPrimaryIndexMessageName, index_page_size, fields)) {
    return fault;
  }
  for (std::size_t i = 0; i < secondary.size(); ++i) {
    TIndexDescriptor& index = secondary[i];
    index.Name = TrimBlanks(index.Name);
    if (index.Name.empty() || !HasValidFirstCharacter(index.Name) ||
        index.Name.size() > static_cast<std::size_t>(kMaxIndexNameLength)) {
      return TDefinitionFault{LEDRA_INVALIDINDEXNAME, {}, index.Name};
    }
    // Comparing with earlier indexes is enough, as each pair is met once and the earlier names are
    // already trimmed.
    for (std::size_t other = 0; other < i; ++other) {
      if (CompareIgnoreCase(secondary[other].Name, index.Name) == 0) {
        return TDefinitionFault{LEDRA_INDEXEXISTS, {}, index.Name};
      }
    }
    if (auto fault = CompleteIndex(index, index.Name, index_page_size, fields)) return fault;
  }
  // The text index has fixed settings, so the caller's values are overwritten. Its summed length
  // is discarded because KeySize is a constant; the call still checks the fields and sets
  // FieldCount. No fields at all is valid here.
  text.Name = kTextIndexName;
  text.KeySize = kTextIndexKeySize;
  text.Compression = kFullCompression;
  text.NoKeyStatistics = true;
  std::int32_t unused = 0;
  return SumKeyLength(text, text.Name, fields, true, unused);
}

std::int32_t ChooseIndexPageSize(std::span<const TFieldDescriptor> fields,
                                 const TIndexDescriptor& primary,
                                 std::span<const TIndexDescriptor> secondary) {
  // Works on a copy, so the caller's primary descriptor isn't changed.
  const TIndexDescriptor completed =
      primary.FieldNumbers[0] == 0 ? DefaultPrimaryIndexDescriptor() : primary;
  std::int32_t largest = KeyBytesOf(completed, fields);
  for (const TIndexDescriptor& index : secondary) {
    largest = std::max(largest, KeyBytesOf(index, fields));
  }
  // The largest key decides for all indexes: up to 256 bytes gives 4096, 257 to 512 gives 8192,
  // more gives 16384. A non-unique index whose parts sum to 253 counts as 257 and so needs 8192.
  if (largest <= 256) return 4096;
  if (largest > 512) return 16384;
  return 8192;
}

// Names aren't compared, so a rename alone is no difference. Of the subtype changes, only one from
// none to auto-increment counts by itself; others show only if they alter another compared member,
// such as PhysicalSize.
bool FieldDefsDiffer(const TFieldDescriptor& old_field, const TFieldDescriptor& new_field) {
  return old_field.FieldNumber != new_field.FieldNumber ||
         old_field.DataType != new_field.DataType ||
         old_field.PhysicalSize != new_field.PhysicalSize ||
         old_field.StoredScale != new_field.StoredScale ||
         old_field.Required != new_field.Required || old_field.CharCase != new_field.CharCase ||
         old_field.Compression != new_field.Compression ||
         (old_field.SubType == kSubTypeNone && new_field.SubType == kSubTypeAutoInc) ||
         CompareIgnoreCase(old_field.MaxValue, new_field.MaxValue) != 0 ||
         CompareIgnoreCase(old_field.MinValue, new_field.MinValue) != 0 ||
         CompareIgnoreCase(old_field.DefaultValue, new_field.DefaultValue) != 0;
}

// Both descriptors must have KeySize and FieldCount filled in, as these are compared first. An
// index also differs when a field it uses has changed, even if its own descriptor is the same. The
// differ flag is meaningful only when no fault is returned.
std::optional<TDefinitionFault> IndexDefsDiffer(const TIndexDescriptor& old_index,
                                                const TIndexDescriptor& new_index,
                                                std::span<const TFieldDescriptor> old_fields,
                                                std::span<const TFieldDescriptor> new_fields,
                                                bool& differ) {
  differ = old_index.KeySize != new_index.KeySize ||
           old_index.FieldCount != new_index.FieldCount ||
           old_index.CaseInsensitive != new_index.CaseInsensitive ||
           old_index.Unique != new_index.Unique || old_index.Compression != new_index.Compression ||
           old_index.NoKeyStatistics != new_index.NoKeyStatistics;
  // Following the old index's numbers is enough, since extra fields in the new one already show in
  // FieldCount.
  for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxIndexFields); ++i) {
    const std::uint16_t number = old_index.FieldNumbers[i];
    if (number == 0) break;
    if (number != new_index.FieldNumbers[i] ||
        old_index.DescendingFields[i] != new_index.DescendingFields[i]) {
      differ = true;
    }
    if (number == kRecordIDFieldNumber || number == kRecordHashFieldNumber) continue;
    // Tests the old index's number against the new fields: an index on field 7 gives a fault once
    // the table has only 5 fields.
    if (number > new_fields.size()) {
      return TDefinitionFault{LEDRA_OUTOFRANGE, std::to_string(number), {}};
    }
    if (number <= old_fields.size() &&
        FieldDefsDiffer(old_fields[number - 1u], new_fields[number - 1u])) {
      differ = true;
    }
  }
  return std::nullopt;
}

}  // namespace dbe
