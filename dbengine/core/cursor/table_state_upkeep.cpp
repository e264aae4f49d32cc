// Keeping the cursor in step with definitions and buffers that change under it: a definition
// stored anew, fields renumbered after some were removed, and the table's caches dropped.
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

// RenumberFields leaves these two numbers as they are, because they stand for system fields and
// not for a position in the field list.
bool IsSystemFieldNumber(std::uint16_t number) {
  return number == kRecordIDFieldNumber || number == kRecordHashFieldNumber;
}

}  // namespace

// Replaces one index's definition on an active cursor. The order is fixed: free the old tree's
// pages, store the definition, then reselect the index if this cursor is on it.
void TDataCursor::StoreIndexDefinition(std::int32_t index_number,
                                       const TIndexDescriptor& definition) {
  if (!Active()) RaiseError(LEDRA_HEADERCORRUPT);
  TIndexFile& index_file = table_->IndexFile();
  // Index numbers run from 0 to the count inclusive, with the text index as a separate entry. With
  // a count of 2, the numbers 0, 1 and 2 pass and 3 raises LEDRA_OUTOFRANGE.
  const bool defined = (index_number >= 0 && index_number <= index_file.GetIndexCount()) ||
                       index_number == kTextIndexEntry;
  if (!defined) RaiseError(LEDRA_OUTOFRANGE, std::to_string(index_number));
  // The stored definition starts an empty tree: the old tree's pages go back to the free list
  // while its layout can still read them.
  if (index_file.GetRootPage(index_number) != 0) {
    // Built from the descriptor still in the index file, so this must precede SetIndexDescriptor.
    // When no layout can be made, the pages are not freed and the new definition is stored all the
    // same.
    const auto old_layout =
        TKeyLayout::Make(index_number, index_file.GetIndexDescriptor(index_number),
                         table_->DataFile().State().Fields(),
                         table_->DataFile().State().Header().RecordSize, locale_);
    if (old_layout) TIndexTree(index_file, *old_layout).FreeAllPages();
  }
  index_file.SetIndexDescriptor(index_number, definition);
  // The cursor selected this index under its old definition, so it selects it again and starts
  // from the beginning, as its former position belonged to the old tree.
  if (index_number == active_index_) {
    SelectIndex(index_number);
    SetToBegin();
  }
}

void TDataCursor::StoreIndexDefinition(
    std::int32_t index_number, std::span<const std::uint8_t, kIndexDescriptorBytes> image) {
  StoreIndexDefinition(index_number, DecodeIndexDescriptor(image));
}

// Makes each field's number equal its position again and carries the change into the index
// definitions. If fields 1, 3 and 4 remain, they become 1, 2 and 3, and an index on fields 4 and 1
// then lists 3 and 1.
void TDataCursor::RenumberFields() {
  if (!Active()) RaiseError(LEDRA_HEADERCORRUPT);
  TDataFileHeader& state = table_->DataFile().State();
  TIndexFile& index_file = table_->IndexFile();
  // A copy, so old numbers can still be looked up and compared while the table state is being
  // updated.
  const std::vector<TFieldDescriptor> fields = state.Fields();
  const auto position_of = [&](std::uint16_t number) -> std::uint16_t {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].FieldNumber == number) return static_cast<std::uint16_t>(i + 1);
    }
    return number;  // names no field: the header check reports it
  };
  std::vector<std::int32_t> indexes;
  for (std::int32_t index = 0; index <= index_file.GetIndexCount(); ++index) {
    indexes.push_back(index);
  }
  indexes.push_back(kTextIndexEntry);
  for (const std::int32_t index : indexes) {
    TIndexDescriptor definition = index_file.GetIndexDescriptor(index);
    bool changed = false;
    for (std::uint16_t& number : definition.FieldNumbers) {
      // A zero ends the list of used entries.
      if (number == 0) break;
      if (IsSystemFieldNumber(number)) continue;
      const std::uint16_t position = position_of(number);
      changed = changed || position != number;
      number = position;
    }
    if (changed) index_file.UpdateIndexDescriptor(index, definition);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto position = static_cast<std::uint16_t>(i + 1);
    if (fields[i].FieldNumber == position) continue;
    TFieldDescriptor renumbered = fields[i];
    renumbered.FieldNumber = position;
    state.UpdateFieldDescriptor(position, renumbered);
  }
  fields_.BuildFieldList(state.Fields(), state.Header().RecordSize, !ResultSetRecords, table_name_,
                directory_->GetPath());
  LoadDeferredRecord();
  // The record size may have changed with the field list. Resizing keeps the leading bytes and
  // fills any growth with zeros.
  current_record_.resize(static_cast<std::size_t>(fields_.RecordSize()), 0);
  FlushBuffers(false, false, true, true, false);
  if (active_index_ != kNoIndex) {
    SelectIndex(active_index_);
    SetToBegin();
  }
}

// Drops the table's buffers, then either reselects the active index and tries to keep the
// position, or resets the cursor state when definitions are not reread or no index is active. An
// inactive cursor is left alone without an error.
void TDataCursor::ReloadTableState(bool trim, bool reread_headers,
                                   bool reread_index_definitions) {
  if (!Active()) return;
  table_->DiscardBuffers(trim, reread_headers, reread_index_definitions);
  if (reread_index_definitions && active_index_ != kNoIndex) {
    // The definitions may have changed under the active index: its copy is made again, and the
    // position kept where the key still fits.
    const std::int32_t count = table_->IndexFile().GetIndexCount();
    // An active index numbered past the reread count is gone, so index 0 takes over: with a count
    // of 1, active index 2 falls back to 0.
    const std::int32_t index =
        active_index_ <= count || active_index_ == kTextIndexEntry ? active_index_ : 0;
    // Copied before SelectIndex, while the navigator still stands on the old position.
    const std::vector<std::uint8_t> key =
        navigator_ != nullptr && navigator_->HasCurrent() ? navigator_->CurrentKey()
                                                          : std::vector<std::uint8_t>();
    SelectIndex(index);
    StoreChangeCounts();
    // GetKeySize now answers for the new selection. A 12-byte key against a 20-byte key size is
    // not sought, and the cursor goes to the beginning.
    if (!key.empty() && key.size() == static_cast<std::size_t>(GetKeySize())) {
      SeekKey(key.data(), true, false);
      LoadCurrentRecord();
    } else {
      SetToBegin();
    }
    return;
  }
  ResetState();
}

}  // namespace dbe
