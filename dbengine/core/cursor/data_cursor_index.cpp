// The cursor's active index: selecting it, its keys, and the B-tree operations on it.
#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/table_definition_checks.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/index_file_replacement.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"

namespace dbe {

// Keeps the cursor's active index and everything that hangs on it: the key layout, the navigator
// or natural order, and the key operations, which run on short-lived trees made from the index
// file and that layout. SelectIndex drops the old state first and builds the new, so a failure
// leaves no index selected. The rebuild methods empty the index file and select each index in turn
// to fill it from the active records, then restore the earlier selection. A remote cursor has a
// layout but no navigator, so its tree operations raise here.
void TDataCursor::SelectIndex(std::int32_t index_number) {
  navigator_.reset();
  natural_.reset();
  // A prepared statement selects the same index on every run: the layout it had is kept where
  // it still fits the definitions, instead of being made again.
  std::optional<TKeyLayout> kept = std::move(key_layout_);
  // A moved-from optional still counts as holding a value; without the reset, the early returns
  // below would leave a hollow layout that looks usable.
  key_layout_.reset();
  active_index_ = kNoIndex;
  active_index_name_.clear();
  if (!Active()) return;
  if (index_number == kNoIndex) {
    // The slot order is built from the local data file, which a remote cursor does not have.
    if (remote_) return;
    natural_ = std::make_unique<TNaturalNavigator>();
    RebuildNaturalOrder();
    return;
  }
  TIndexFile& index_file = table_->IndexFile();
  // Entry 0 is the primary index and the secondary ones follow, so the count itself is a valid
  // number: with 3 secondary indexes, 0 to 3 are allowed.
  const bool defined = (index_number >= 0 && index_number <= index_file.GetIndexCount()) ||
                       index_number == kTextIndexEntry;
  if (!defined) RaiseError(LEDRA_OUTOFRANGE, std::to_string(index_number));
  const TIndexDescriptor& index = index_file.GetIndexDescriptor(index_number);
  const TDataFileHeader& state = table_->DataFile().State();
  // The kept layout is compared with the present definitions and locale, since either may have
  // changed since it was made.
  if (kept && kept->Fits(index_number, index, state.Fields(), state.Header().RecordSize, locale_)) {
    key_layout_ = std::move(kept);
  } else {
    key_layout_ = TKeyLayout::Make(index_number, index, state.Fields(), state.Header().RecordSize,
                                   locale_);
  }
  // No layout could be made from the stored definition, so the index is reported as corrupt before
  // it becomes the active one.
  if (!key_layout_) RaiseError(LEDRA_HEADERCORRUPT);
  active_index_ = index_number;
  active_index_name_ = index.Name;
  // A remote cursor's index lives on the server; the key layout serves its keys here.
  if (remote_) return;
  navigator_ = std::make_unique<TIndexNavigator>(index_file, *key_layout_);
}

// Selecting discards the old navigator with its position and range, so the cursor must be placed
// again, at the beginning.
void TDataCursor::SetIndexNumber(std::int32_t index_number) {
  SelectIndex(index_number);
  SetToBegin();
}

void TDataCursor::SetIndexName(const std::string& name) {
  if (!Active()) return;
  if (remote_) {
    RemoteRequest(REQUEST_SETINDEXNAME, false, [&](TRemoteCall& call) { call.WriteString(name); },
                  [&](TReplyReader& reply) {
                    // The reply is read in the order it was sent: index number as one byte,
                    // position, record. The index is selected before the position is read, since
                    // selecting drops the old position state.
                    SelectIndex(reply.ReadValue<std::uint8_t>());
                    ReadReplyPosition(reply);
                    ReadReplyRecord(reply, {});
                  });
    return;
  }
  TIndexFile& index_file = table_->IndexFile();
  const std::string trimmed = TrimBlanks(name);
  // Naming the index already in use changes nothing, so the cursor keeps its position and range.
  if (active_index_ != kNoIndex && CompareIgnoreCase(active_index_name_, trimmed) == 0) return;
  for (std::int32_t index = 0; index <= index_file.GetIndexCount(); ++index) {
    if (CompareIgnoreCase(index_file.GetIndexDescriptor(index).Name, trimmed) == 0) {
      SetIndexNumber(index);
      return;
    }
  }
  GetSession().DataEngine().RaiseError(
      LEDRA_INVALIDINDEXNAME,
      {.DatabaseName = directory_->GetPath(), .TableName = GetTableName(), .IndexName = name});
}

// Gives the navigator for moving through the index. The visible keys are handed over afresh on
// each call, so a filter changed since the last one takes effect; without hooks a null pointer
// lifts the restriction. Raises in natural order, on a remote cursor and on a closed one.
TIndexNavigator& TDataCursor::Navigator() const {
  if (navigator_ == nullptr) RaiseError(LEDRA_HEADERCORRUPT);
  navigator_->SetVisibleKeys(filter_hooks_ ? filter_hooks_->VisibleKeys(active_index_) : nullptr);
  return *navigator_;
}

// For reading the position only: unlike Navigator(), it leaves the visible keys as they were last
// set.
const TIndexNavigator& TDataCursor::NavigatorPosition() const {
  if (navigator_ == nullptr) RaiseError(LEDRA_HEADERCORRUPT);
  return *navigator_;
}

std::int32_t TDataCursor::GetKeySize() const {
  // Without a layout, as in natural order, the size is a fixed 4 bytes.
  return key_layout_ ? key_layout_->KeySize() : 4;
}

int TDataCursor::CompareKeys(const std::uint8_t* a, const std::uint8_t* b,
                             std::int32_t length) const {
  if (!key_layout_) RaiseError(LEDRA_HEADERCORRUPT);
  return key_layout_->CompareKeys(a, b, length);
}

// Checks for a layout first, which KeyFieldsLength relies on without testing.
std::int32_t TDataCursor::GetKeyFieldsLength(std::int32_t field_count) const {
  if (!key_layout_) RaiseError(LEDRA_HEADERCORRUPT);
  return KeyFieldsLength(field_count);
}

void TDataCursor::BuildKey(std::span<const std::uint8_t> record,
                           std::span<std::uint8_t> key) const {
  if (!key_layout_) RaiseError(LEDRA_HEADERCORRUPT);
  // The layout reads fields at their offsets in a full record, so a shorter buffer is refused
  // before any byte is read.
  if (record.size() < static_cast<std::size_t>(table_->DataFile().State().Header().RecordSize)) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  key_layout_->BuildKey(record, key);
}

// The flag picks the direction, lowest or highest; the two methods below only fix it.
void TDataCursor::FillKey(std::span<std::uint8_t> key, std::int32_t length, bool lowest) const {
  if (!key_layout_) RaiseError(LEDRA_HEADERCORRUPT);
  key_layout_->FillKey(key, length, lowest);
}

void TDataCursor::FillKeyLowest(std::span<std::uint8_t> key, std::int32_t length) const {
  FillKey(key, length, true);
}

void TDataCursor::FillKeyHighest(std::span<std::uint8_t> key, std::int32_t length) const {
  FillKey(key, length, false);
}

// Needs a key layout. Each field takes its width plus one byte: widths 4 and 10 give 5 + 11 = 16
// for two fields. A count above the number of key fields stops at the last one, and zero or less
// gives 0.
std::int32_t TDataCursor::KeyFieldsLength(std::int32_t field_count) const {
  std::int32_t length = 0;
  const auto& fields = key_layout_->Fields();
  for (std::int32_t i = 0; i < field_count && i < static_cast<std::int32_t>(fields.size()); ++i) {
    length += fields[static_cast<std::size_t>(i)].KeyWidth + 1;
  }
  return length;
}

bool TDataCursor::KeyExists(const std::uint8_t* key) {
  // Called for its check, with the result unused: it raises when no local index is active, so the
  // layout is known to exist on the next line. The other key operations do the same.
  Navigator();
  return TIndexTree(table_->IndexFile(), *key_layout_).KeyExists(key);
}

void TDataCursor::InsertKey(const std::uint8_t* key, std::int32_t record_number) {
  Navigator();
  TIndexTree(table_->IndexFile(), *key_layout_).InsertKey(key, record_number);
}

void TDataCursor::DeleteKey(const std::uint8_t* key) {
  Navigator();
  TIndexTree(table_->IndexFile(), *key_layout_).DeleteKey(key);
}

// The record number belongs to the new key; the old entry is found by its key alone.
void TDataCursor::ReplaceKey(const std::uint8_t* old_key, const std::uint8_t* new_key,
                             std::int32_t record_number) {
  Navigator();
  TIndexTree(table_->IndexFile(), *key_layout_).ReplaceKey(old_key, new_key, record_number);
}

bool TDataCursor::VerifyKeyEntry(const std::uint8_t* key, std::int32_t record_number) {
  Navigator();
  return TIndexTree(table_->IndexFile(), *key_layout_).VerifyKeyEntry(key, record_number);
}

bool TDataCursor::VerifyIndexPage(std::int32_t page_number, const std::uint8_t* first_key,
                                  std::int32_t expected_count) {
  Navigator();
  return TIndexTree(table_->IndexFile(), *key_layout_)
      .VerifyIndexPage(page_number, first_key, expected_count,
                       table_->DataFile().State().LastRecordNumber());
}

void TDataCursor::ResetIndexFile() {
  TIndexFile& index_file = table_->IndexFile();
  // The cached pages go with the file's: the rebuild must not find pages that are no more.
  table_->EmptyIndexFile();
  // A key size of 0 means that no primary index is defined, so the default one is put in before
  // anything is built.
  if (index_file.GetIndexDescriptor(0).KeySize == 0) {
    index_file.SetIndexDescriptor(0, DefaultPrimaryIndexDescriptor());
  }
  // A copy, so the changes below reach the file only through SetIndexDescriptor. An entry of the
  // wrong key size is cleared first, so nothing of it survives in the new one.
  TIndexDescriptor text = index_file.GetIndexDescriptor(kTextIndexEntry);
  if (text.KeySize != kTextIndexKeySize) {
    text = {};
    text.Name = kTextIndexName;
    text.KeySize = kTextIndexKeySize;
    text.Compression = kFullCompression;
    text.NoKeyStatistics = true;
    index_file.SetIndexDescriptor(kTextIndexEntry, text);
  }
}

void TDataCursor::RebuildIndexes() {
  if (!Active()) return;
  TIndexFile& index_file = table_->IndexFile();
  LoadTextIndexParams();  // their pages go with the rest: the rebuild writes them back
  // BuildEveryIndex selects each index in turn, so the present choice has to be noted beforehand.
  const std::int32_t saved_index = active_index_;
  const bool natural = InNaturalOrder();
  // Keys written in an older text order may be equal now: such a unique index takes them all
  // and the records stay, as a repair keeps them.
  for (std::int32_t refused = BuildEveryIndex(); refused != kNoIndex;
       refused = BuildEveryIndex()) {
    ReportEqualKeys(refused);
    index_file.AcceptEqualKeys(refused);
    index_file.WriteIndexDescriptors(true);
  }
  RebuildTextIndexWords();
  table_->IndexRebuilt = false;
  // In natural order the saved number is kNoIndex, and selecting that builds the slot order again.
  if (saved_index != kNoIndex || natural) SelectIndex(saved_index);
}

// The order matters: the text parameters are loaded before the replacement begins, stored again
// after the rebuild, and Commit comes last, so it is not reached when a step before it raises.
void TDataCursor::RebuildIndexFileMadeAnew() {
  LoadTextIndexParams();
  TIndexFileReplacement fresh(*table_, TIndexFileReplacement::TOwnFileGoes{});
  RebuildIndexes();
  StoreTextIndexParams();
  fresh.Commit();
}

void TDataCursor::ReportEqualKeys(std::int32_t index) {
  const std::string& name = table_->IndexFile().GetIndexDescriptor(index).Name;
  // The records stay whatever the answer: the flags only end the questions.
  bool keep_going = true;
  bool stop_asking = false;
  // An index without a name is reported under the fixed message name, so the report is not blank.
  DoDataLost(kDataLostDuplicateKey, name.empty() ? kPrimaryIndexMessageName : name, keep_going,
             stop_asking);
}

// Fills every index from the active records and returns kNoIndex, or stops at the first unique
// index that refuses a key and returns its number. The file is then only partly built, and the
// caller has to run the build again.
std::int32_t TDataCursor::BuildEveryIndex() {
  TIndexFile& index_file = table_->IndexFile();
  TDataFile& data_file = table_->DataFile();
  ResetIndexFile();
  std::vector<std::uint8_t> key;
  std::int32_t records = 0;
  for (std::int32_t index = 0; index <= index_file.GetIndexCount(); ++index) {
    SelectIndex(index);
    // Key sizes differ between indexes, so the buffer is sized again for each.
    key.assign(static_cast<std::size_t>(GetKeySize()), 0);
    TIndexTree tree(index_file, *key_layout_);
    const bool unique = key_layout_->Unique();
    records = 0;
    for (std::int32_t slot = 1; slot <= data_file.State().LastRecordNumber(); ++slot) {
      const TRecordHandle record(data_file, slot);
      // Slots run from 1 to the highest one used, and those not holding an active record get no
      // key.
      if (record->GetRecordStatus() != kRecordActive) continue;
      key_layout_->BuildKey(record.Bytes(), key);
      if (!unique) {
        tree.InsertKey(key.data(), slot);
      } else if (!tree.InsertNewKey(key.data(), slot)) {
        return index;
      }
      ++records;
    }
  }
  // The count restarts for each index, so this is the total of the last pass alone: 10 active
  // records under 3 indexes give 10, not 30.
  data_file.State().SetRecordCount(records);
  return kNoIndex;
}

}  // namespace dbe
