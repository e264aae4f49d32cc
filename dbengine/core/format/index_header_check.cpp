#include "dbengine/core/format/index_header_check.h"

#include <algorithm>
#include <string>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/base/name_tables.h"
#include "dbengine/core/values/key_encoding.h"

namespace dbe {

namespace {

constexpr std::int32_t kMaxKeyLength = 4106;
constexpr std::int32_t kRecordIDKeyWidth = 5;    // presence byte + 4
constexpr std::int32_t kRecordHashKeyWidth = 17;  // presence byte + 16
constexpr std::int32_t kRecordIDSuffix = 4;       // appended to the key of an index not unique

constexpr char kErrorFixed[] = ", error fixed";
constexpr char kFieldRemoved[] = ", error fixed and field removed from index";
constexpr char kIndexRemoved[] = ", error fixed and index removed";

bool IsTextIndexField(const TFieldDescriptor& field) {
  return field.DataType == kDataTypeString ||
         (field.DataType == kDataTypeBlob && field.SubType == kSubTypeMemo);
}

// Whole-run differences: at open the definitions are checked as stored (field count and key
// size within their limits); verify and repair hold them to what the key fields add up to.
enum class TCheckMode { kOpen, kVerify, kRepair };

// One run over the header and the definitions; each fault is one report line.
class TIndexHeaderChecker {
 public:
  TIndexHeaderChecker(const TIndexHeader& header, TIndexDefinitions& definitions,
                      std::span<const TFieldDescriptor> fields, std::int32_t page_size,
                      TCheckMode mode, const THeaderLog& log)
      : header_(header),
        definitions_(definitions),
        fields_(fields),
        max_key_(MaxIndexKeyLength(page_size)),
        mode_(mode),
        log_(log) {}

  bool Run() {
    if (!IsSoundFreePageHead(header_)) {
      // A head on a live page is the index file's corruption, as a free record slot that is
      // in use is the data file's: taking that page would clear it.
      const bool in_range = header_.NextPage >= 1 && IsValidPage(header_.FirstFreePage);
      Report("Invalid free index page pointer", kErrorFixed,
             in_range ? LEDRA_INDEXCORRUPT : LEDRA_HEADERCORRUPT);
    }
    if (header_.IndexCount > kMaxSecondaryIndexes) Fail();
    const std::int32_t count = std::min<std::int32_t>(header_.IndexCount, kMaxSecondaryIndexes);
    for (std::int32_t i = 0; i <= count; ++i) CheckIndex(i);
    CheckTextIndex();
    return sound_;
  }

  // The code of the first fault; LEDRA_NONE when there was none.
  TErrorCode FirstFault() const { return first_fault_; }

 private:
  bool Repairing() const { return mode_ == TCheckMode::kRepair; }

  void Report(const std::string& text, const char* repair_suffix,
              TErrorCode code = LEDRA_HEADERCORRUPT) {
    Fail(code);
    if (log_) log_(Repairing() ? text + repair_suffix : text);
  }
  // A fault that only the open check looks for: the file's own open refuses it first.
  void Fail(TErrorCode code = LEDRA_HEADERCORRUPT) {
    sound_ = false;
    if (first_fault_ == LEDRA_NONE) first_fault_ = code;
  }

  // 0 or a page of the file.
  bool IsValidPage(std::int32_t page) const {
    return page == 0 || (page >= 1 && page <= header_.NextPage - 1);
  }

  // The field a key field number names: a table field, RecordID or RecordHash; nullptr when
  // none.
  const TFieldDescriptor* FieldOf(std::uint16_t number) const {
    if (number == kRecordIDFieldNumber) return &record_id_;
    if (number == kRecordHashFieldNumber) return &record_hash_;
    if (number == 0 || number > fields_.size()) return nullptr;
    return &fields_[number - 1];
  }

  // The presence byte and the key image of the field the number names.
  static std::int32_t KeyWidthOf(std::uint16_t number, const TFieldDescriptor& field) {
    if (number == kRecordIDFieldNumber) return kRecordIDKeyWidth;
    if (number == kRecordHashFieldNumber) return kRecordHashKeyWidth;
    return 1 + GetKeySize(field.DataType,
                          PhysicalSizeOf(field.DataType, field.SubType, field.Size));
  }

  void CheckSecondaryName(std::int32_t i) {
    std::string& name = definitions_[i].Name;
    if (!HasValidFirstCharacter(name)) {
      Report("Invalid index name for index " + name, kErrorFixed);
      if (Repairing()) name = HeadStr("_" + name, kMaxIndexNameLength);
    }
    if (name.size() > static_cast<std::size_t>(kMaxIndexNameLength)) {
      Report("Invalid index name (too long) for index " + name, kErrorFixed);
      if (Repairing()) name = HeadStr(name, kMaxIndexNameLength);
    }
    // The later of two alike is renamed, so the first keeps its name.
    const std::string trimmed = TrimBlanks(name);
    for (std::int32_t j = 1; j < i; ++j) {
      if (CompareIgnoreCase(TrimBlanks(definitions_[j].Name), trimmed) == 0) {
        Report("Duplicate index name for index " + name, kErrorFixed);
        if (Repairing()) name = HeadStr("_" + name, kMaxIndexNameLength);
        break;
      }
    }
  }

  void CheckPrimaryDefinition() {
    TIndexDescriptor& index = definitions_[kPrimaryIndexEntry];
    if (index.Name.empty() && index.Unique && index.FieldNumbers[0] != 0) return;
    Report("Invalid primary index definition", kErrorFixed);
    if (!Repairing()) return;
    if (index.FieldNumbers[0] == 0) {
      index = DefaultPrimaryIndexDescriptor();
    } else {
      index.Name.clear();
      index.Unique = true;
    }
  }

  // Walks the key field numbers; a bad one is reported and taken out (in the run's own copy,
  // which only a repair keeps), its descending flag with it so the fields after it keep
  // theirs. Returns the key length of the fields kept, and their number in kept.
  std::int32_t CheckKeyFields(TIndexDescriptor& index, bool text_index, std::int32_t& kept) {
    auto numbers = index.FieldNumbers;
    auto descending = index.DescendingFields;
    const auto remove = [&](std::size_t at) {
      std::copy(numbers.begin() + at + 1, numbers.end(), numbers.begin() + at);
      numbers.back() = 0;
      std::copy(descending.begin() + at + 1, descending.end(), descending.begin() + at);
      descending.back() = false;
    };
    std::int32_t key_length = 0;
    kept = 0;
    bool ended = false;
    std::size_t at = 0;
    while (at < numbers.size()) {
      const std::uint16_t number = numbers[at];
      if (number == 0) {
        ended = true;
        ++at;
        continue;
      }
      const TFieldDescriptor* field = ended ? nullptr : FieldOf(number);
      if (field == nullptr) {
        Report("Invalid field number " + std::to_string(number) + " in index " + index.Name,
               kFieldRemoved);
        remove(at);
        continue;
      }
      const bool fits = text_index ? IsTextIndexField(*field) : field->DataType != kDataTypeBlob;
      if (!fits) {
        Report("Invalid field type " +
                   SQLTypeName(field->DataType, field->SubType, field->Size, field->Scale) +
                   " in index " + index.Name,
               kFieldRemoved);
        remove(at);
        continue;
      }
      key_length += KeyWidthOf(number, *field);
      ++kept;
      ++at;
    }
    if (Repairing()) {
      index.FieldNumbers = numbers;
      index.DescendingFields = descending;
    }
    return key_length;
  }

  void CheckKeySize(TIndexDescriptor& index, std::int32_t key_length) {
    if (key_length < 1 || key_length > max_key_) {
      Report("Invalid key size of " + std::to_string(key_length) + " for index " + index.Name,
             kIndexRemoved);
      if (Repairing()) index.RemoveMark = true;
      return;
    }
    const std::int32_t suffix = index.Unique ? 0 : kRecordIDSuffix;
    if (mode_ == TCheckMode::kOpen) {
      // As stored: the pages are laid out by this size.
      const std::int32_t stored = index.KeySize - suffix;
      if (stored < 1 || stored > max_key_) Fail();
      return;
    }
    if (index.KeySize != key_length + suffix) {
      Report("Invalid key size of " + std::to_string(index.KeySize) + " for index " + index.Name,
             kErrorFixed);
      if (Repairing()) index.KeySize = static_cast<std::uint16_t>(key_length + suffix);
    }
  }

  void CheckFieldCount(TIndexDescriptor& index, std::int32_t kept, std::int32_t least) {
    if (mode_ == TCheckMode::kOpen) {
      if (index.FieldCount < least || index.FieldCount > kMaxIndexFields) Fail();
      return;
    }
    if (index.FieldCount != kept) {
      Report("Invalid key field count of " + std::to_string(index.FieldCount) + " for index " +
                 index.Name,
             kErrorFixed);
      if (Repairing()) index.FieldCount = static_cast<std::uint8_t>(kept);
    }
  }

  void CheckPointers(std::int32_t i) {
    const std::string& name = definitions_[i].Name;
    if (!IsValidPage(header_.RootPages[i])) {
      Report("Invalid root page pointer for index " + name, kErrorFixed);
    }
    if (!IsValidPage(header_.DataRootPages[i])) {
      Report("Invalid data root page pointer for index " + name, kErrorFixed);
    }
  }

  // Leaves of an unknown compression would be read as uncompressed: garbage, not an error.
  void CheckCompression(TIndexDescriptor& index) {
    if (index.Compression <= kFullCompression) return;
    Report("Invalid compression " + std::to_string(index.Compression) + " for index " +
               index.Name,
           kErrorFixed, LEDRA_INDEXCORRUPT);
    if (Repairing()) index.Compression = kNoCompression;
  }

  void CheckIndex(std::int32_t i) {
    TIndexDescriptor& index = definitions_[i];
    if (Repairing()) index.RemoveMark = false;
    if (i == kPrimaryIndexEntry) {
      CheckPrimaryDefinition();
    } else {
      CheckSecondaryName(i);
    }
    CheckCompression(index);
    std::int32_t kept = 0;
    const std::int32_t key_length = CheckKeyFields(index, false, kept);
    CheckKeySize(index, key_length);
    CheckFieldCount(index, kept, 1);
    CheckPointers(i);
  }

  void CheckTextIndex() {
    TIndexDescriptor& index = definitions_[kTextIndexEntry];
    if (CompareIgnoreCase(index.Name, kTextIndexName) != 0 ||
        index.KeySize != kTextIndexKeySize || index.Compression != kFullCompression ||
        !index.NoKeyStatistics) {
      Report("Invalid index definition for index " + index.Name, kErrorFixed);
      if (Repairing()) {
        index.Name = kTextIndexName;
        index.KeySize = kTextIndexKeySize;
        index.Compression = kFullCompression;
        index.NoKeyStatistics = true;
      }
    }
    std::int32_t kept = 0;
    CheckKeyFields(index, true, kept);
    CheckFieldCount(index, kept, 0);
    CheckPointers(kTextIndexEntry);
  }

  const TIndexHeader& header_;
  TIndexDefinitions& definitions_;
  std::span<const TFieldDescriptor> fields_;
  const TFieldDescriptor record_id_ = RecordIDDescriptor();
  const TFieldDescriptor record_hash_ = RecordHashDescriptor();
  std::int32_t max_key_;
  TCheckMode mode_;
  const THeaderLog& log_;
  bool sound_ = true;
  TErrorCode first_fault_ = LEDRA_NONE;
};

}  // namespace

bool IsSoundFreePageHead(const TIndexHeader& header) {
  const std::int32_t head = header.FirstFreePage;
  if (header.NextPage < 1 || head < 0 || head > header.NextPage - 1) return false;
  if (head == 0) return true;
  const std::int32_t count = std::min<std::int32_t>(header.IndexCount, kMaxSecondaryIndexes);
  const auto is_root_of = [&](std::int32_t entry) {
    return header.RootPages[entry] == head || header.DataRootPages[entry] == head;
  };
  for (std::int32_t entry = 0; entry <= count; ++entry) {
    if (is_root_of(entry)) return false;
  }
  return !is_root_of(kTextIndexEntry);
}

std::int32_t MaxIndexKeyLength(std::int32_t page_size) {
  return std::min(kMaxKeyLength, (page_size - 13) / 3);
}

TErrorCode VerifyIndexHeader(const TIndexHeader& header, const TIndexDefinitions& definitions,
                             std::span<const TFieldDescriptor> fields, std::int32_t page_size) {
  TIndexDefinitions copy = definitions;
  const THeaderLog no_log;
  TIndexHeaderChecker checker(header, copy, fields, page_size, TCheckMode::kOpen, no_log);
  checker.Run();
  return checker.FirstFault();
}

THeaderRepairResult RepairIndexDefinitions(const TIndexHeader& header,
                                           TIndexDefinitions& definitions,
                                           std::span<const TFieldDescriptor> fields,
                                           std::int32_t page_size, bool verify_only,
                                           const THeaderLog& log) {
  TIndexHeaderChecker checker(header, definitions, fields, page_size,
                              verify_only ? TCheckMode::kVerify : TCheckMode::kRepair, log);
  THeaderRepairResult result;
  result.Sound = checker.Run();
  return result;
}

}  // namespace dbe
