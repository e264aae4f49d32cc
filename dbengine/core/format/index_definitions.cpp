// The index file's definition operations and the header fields they keep in step.
#include <algorithm>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

namespace {

// Gives the form in which index names are compared: blanks, tabs and line breaks cut from both
// ends and the ASCII letters a to z raised, so " ByName " and "BYNAME" are equal. Characters from
// 128 up compare as stored, and a text of blanks alone gives an empty string.
std::string TrimUpper(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  std::string out = text.substr(first, last - first + 1);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A letter, "_" or a character from 128 to 254.
bool IsValidNameStart(char first) {
  // Where char is signed, a character from 128 up is negative and would fail the last range test
  // without this cast.
  const auto c = static_cast<unsigned char>(first);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 128 && c <= 254);
}

bool HasBlobKeyField(const TIndexDescriptor& definition,
                     const std::array<bool, kMaxIndexFields>& field_is_blob) {
  // FieldCount is a byte and can hold up to 255, while the array ends at 128; the bound keeps the
  // end iterator inside it.
  const std::int32_t count = std::min<std::int32_t>(definition.FieldCount, kMaxIndexFields);
  return std::any_of(field_is_blob.begin(), field_is_blob.begin() + count,
                     [](bool is_blob) { return is_blob; });
}

// The parts a new index takes from its definition.
void CopyDefinition(const TIndexDescriptor& from, TIndexDescriptor& to) {
  // RebuildMark and RemoveMark are left out, so a freshly made target keeps both false whatever
  // the source carries.
  to.Name = from.Name.substr(0, kMaxIndexNameLength);
  to.KeySize = from.KeySize;
  to.Descending = from.Descending;
  to.CaseInsensitive = from.CaseInsensitive;
  to.Unique = from.Unique;
  to.Compression = from.Compression;
  to.NoKeyStatistics = from.NoKeyStatistics;
  to.FieldCount = from.FieldCount;
  to.FieldNumbers = from.FieldNumbers;
  to.DescendingFields = from.DescendingFields;
}

}  // namespace

std::int32_t TIndexFile::GetRootPage(std::int32_t index) const {
  CheckIndexNumber(index);
  return header_.RootPages[index];
}

void TIndexFile::SetRootPage(std::int32_t index, std::int32_t page) {
  CheckIndexNumber(index);
  // An equal value leaves the header unmarked, which spares the next unforced WriteHeader a write.
  if (header_.RootPages[index] == page) return;
  header_.RootPages[index] = page;
  Changed();
}

std::int32_t TIndexFile::GetDataRootPage(std::int32_t index) const {
  CheckIndexNumber(index);
  return header_.DataRootPages[index];
}

void TIndexFile::SetDataRootPage(std::int32_t index, std::int32_t page) {
  CheckIndexNumber(index);
  if (header_.DataRootPages[index] == page) return;
  header_.DataRootPages[index] = page;
  Changed();
}

std::int32_t TIndexFile::GetFreePage() const {
  // 0 can stand for an empty list because page numbers start at 1: CreateFile and Empty both set
  // NextPage to 1.
  return header_.FirstFreePage != 0 ? header_.FirstFreePage : header_.NextPage;
}

void TIndexFile::SetFreePage(std::int32_t page) {
  if (header_.FirstFreePage == page) return;
  header_.FirstFreePage = page;
  Changed();
}

void TIndexFile::SetIndexCount(std::int32_t count) {
  // Clamped before the cast, so that the byte cannot wrap: -1 becomes 0, and 300 becomes the
  // maximum rather than 44.
  const auto value = static_cast<std::uint8_t>(std::clamp(count, 0, kMaxSecondaryIndexes));
  if (header_.IndexCount == value) return;
  header_.IndexCount = value;
  ++definitions_version_;
  Changed();
}

bool TIndexFile::HasDefaultPrimaryIndex() const {
  // The first key field alone decides; KeySize, FieldCount and Unique are not looked at.
  return descriptors_[kPrimaryIndexEntry].FieldNumbers[0] == kRecordIDFieldNumber;
}

void TIndexFile::SetIndexDescriptor(std::int32_t index, const TIndexDescriptor& definition) {
  CheckIndexNumber(index);
  TIndexDescriptor stored;
  CopyDefinition(definition, stored);
  // Must be read before the next line overwrites the entry.
  stored.RemoveMark = descriptors_[index].RemoveMark;  // byte 517 is not the definition's
  descriptors_[index] = stored;
  // The tree on disk was built from the old definition, so the index lets go of it and starts
  // without a root.
  header_.RootPages[index] = 0;
  Changed();
  // The header and the definitions are written by separate calls, WriteHeader and
  // WriteIndexDescriptors, each with its own flag; a change to both must set both.
  definitions_changed_ = true;
  ++definitions_version_;
}

// KeySize, FieldCount and the root pages stay, so the existing tree remains attached to the index
// under its new field numbers.
void TIndexFile::UpdateIndexDescriptor(std::int32_t index, const TIndexDescriptor& definition) {
  CheckIndexNumber(index);
  TIndexDescriptor& stored = descriptors_[index];
  stored.Name = definition.Name.substr(0, kMaxIndexNameLength);
  stored.DescendingFields = definition.DescendingFields;
  stored.FieldNumbers = definition.FieldNumbers;
  definitions_changed_ = true;
  ++definitions_version_;
}

void TIndexFile::SetPrimaryIndex(const TIndexDescriptor& definition,
                                 const std::array<bool, kMaxIndexFields>& field_is_blob) {
  const TIndexDescriptor& current = descriptors_[kPrimaryIndexEntry];
  // A KeySize of 0 is an entry still zeroed, as CreateFile leaves it. That entry and the default
  // index may be replaced; a primary index defined by the user must first be turned back by
  // DeleteIndex.
  if (current.KeySize != 0 && !HasDefaultPrimaryIndex()) Raise(LEDRA_PRIMARYKEYREDEFINE);
  if (definition.FieldCount > kMaxIndexFields) Raise(LEDRA_INDEXLIMIT, "Primary");
  if (HasBlobKeyField(definition, field_is_blob)) Raise(LEDRA_SEARCHCOLREQD, "Primary");
  TIndexDescriptor stored;
  CopyDefinition(definition, stored);
  // The primary index is stored without a name and is unique whatever the definition says.
  stored.Name.clear();
  stored.Unique = true;
  descriptors_[kPrimaryIndexEntry] = stored;
  header_.RootPages[kPrimaryIndexEntry] = 0;
  header_.DataRootPages[kPrimaryIndexEntry] = 0;
  Changed();
  definitions_changed_ = true;
  ++definitions_version_;
}

void TIndexFile::AddSecondaryIndex(const TIndexDescriptor& definition,
                                   const std::array<bool, kMaxIndexFields>& field_is_blob) {
  // Every check comes before the first assignment, so a refused definition leaves the header and
  // the entries as they were.
  if (header_.IndexCount >= kMaxSecondaryIndexes || definition.FieldCount > kMaxIndexFields) {
    Raise(LEDRA_INDEXLIMIT, definition.Name);
  }
  if (definition.Name.empty()) Raise(LEDRA_INDEXNAMEREQUIRED);
  // Tests the name as given, not the trimmed one: a leading blank is refused here.
  if (!IsValidNameStart(definition.Name[0])) Raise(LEDRA_INVALIDINDEXNAME, definition.Name);
  const std::string wanted = TrimUpper(definition.Name);
  for (std::int32_t i = 1; i <= header_.IndexCount; ++i) {
    if (TrimUpper(descriptors_[i].Name) == wanted) Raise(LEDRA_INDEXEXISTS, definition.Name);
  }
  if (HasBlobKeyField(definition, field_is_blob)) Raise(LEDRA_SEARCHCOLREQD, definition.Name);
  // Entries 1 to IndexCount are in use without gaps, so the new index takes the next one: with 3
  // secondary indexes it becomes entry 4.
  const std::int32_t entry = header_.IndexCount + 1;
  header_.IndexCount = static_cast<std::uint8_t>(entry);
  TIndexDescriptor stored;
  CopyDefinition(definition, stored);
  descriptors_[entry] = stored;
  header_.RootPages[entry] = 0;
  header_.DataRootPages[entry] = 0;
  Changed();
  definitions_changed_ = true;
  ++definitions_version_;
}

// With remove, a secondary entry disappears and the later ones move down, so index numbers above
// it are no longer valid for the caller. In the other cases the entry stays in place and loses its
// root page, and a user-defined primary index becomes the default one.
void TIndexFile::DeleteIndex(std::int32_t index, bool remove) {
  CheckIndexNumber(index);
  if (remove && index >= 1 && index <= kMaxSecondaryIndexes) {
    // Definition and both root pages move together, since they belong to one index. Deleting entry
    // 2 of 4 puts 3 into 2 and 4 into 3, and the count drops to 3.
    for (std::int32_t i = index; i < kMaxSecondaryIndexes; ++i) {
      descriptors_[i] = descriptors_[i + 1];
      header_.RootPages[i] = header_.RootPages[i + 1];
      header_.DataRootPages[i] = header_.DataRootPages[i + 1];
    }
    descriptors_[kMaxSecondaryIndexes] = TIndexDescriptor{};
    header_.RootPages[kMaxSecondaryIndexes] = 0;
    header_.DataRootPages[kMaxSecondaryIndexes] = 0;
    if (header_.IndexCount > 0) --header_.IndexCount;
  } else if (index != kPrimaryIndexEntry || !HasDefaultPrimaryIndex()) {
    header_.RootPages[index] = 0;
    if (index == kPrimaryIndexEntry) descriptors_[index] = DefaultPrimaryIndexDescriptor();
  }
  Changed();
  definitions_changed_ = true;
  ++definitions_version_;
}

void TIndexFile::AcceptEqualKeys(std::int32_t index) {
  if (index == kPrimaryIndexEntry) {
    // Entry 0 lies outside the secondary range, so DeleteIndex puts the default definition here in
    // spite of the remove argument.
    DeleteIndex(kPrimaryIndexEntry, true);
    return;
  }
  TIndexDescriptor definition = GetIndexDescriptor(index);
  // The keys of a non-unique index already end in the RecordID; going on would lengthen them a
  // second time.
  if (!definition.Unique) return;
  definition.Unique = false;
  // A key of 10 bytes becomes 14. SetIndexDescriptor then drops the root page, as the old tree
  // holds keys of the shorter size.
  definition.KeySize = static_cast<std::uint16_t>(definition.KeySize + kRecordIDKeySuffix);
  SetIndexDescriptor(index, definition);
}

bool TIndexFile::IndexNameExists(const std::string& name) const {
  const std::string wanted = TrimUpper(name);
  // Starts at 0 to include the primary entry. The second bound keeps the loop off the text index's
  // entry, because ReadHeader takes the stored count as it is.
  for (std::int32_t i = 0; i <= header_.IndexCount && i <= kMaxSecondaryIndexes; ++i) {
    if (TrimUpper(descriptors_[i].Name) == wanted) return true;
  }
  return false;
}

}  // namespace dbe
