// Appending many records as one write, for a table no one else writes while it is filled: the
// per-record work that serves other writers (locks, triggers, filters, flushes, repositioning)
// is done once for the batch.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/btree/index_tree_build.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/records/record_write_guard.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

void TDataCursor::AppendRecords(std::span<std::uint8_t> records, std::size_t record_size,
                                bool skip_unique_check) {
  if (record_size == 0 || records.size() % record_size != 0) RaiseError(LEDRA_HEADERCORRUPT);
  if (records.empty()) return;
  if (!AppendsAsBatch()) {
    for (std::size_t at = 0; at < records.size(); at += record_size) {
      AppendRecord(records.subspan(at, record_size), false, false, skip_unique_check, true,
                   false);
    }
    return;
  }
  DoAppendBatch(records, record_size, skip_unique_check);
}

bool TDataCursor::AppendsAsBatch() const {
  if (remote_ || !Active() || ReadOnly || !NoTriggers) return false;
  if (!table_->Exclusive || filter_hooks_ != nullptr || table_->HasBlobFields()) return false;
  if (fields_.HasConstraints) return false;
  // A damaged negative counter restarts at 1 through the single append only.
  if (table_->DataFile().State().LastRecordID() < 0) return false;
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    if (field.DataType == kDataTypeInteger && field.SubType == kSubTypeAutoInc) return false;
  }
  return true;
}

void TDataCursor::DoAppendBatch(std::span<std::uint8_t> records, std::size_t record_size,
                                bool skip_unique_check) {
  LoadDeferredRecord();
  const auto size = static_cast<std::size_t>(StoredRecordSize());
  if (record_size < size) RaiseError(LEDRA_HEADERCORRUPT);
  TDataFile& data_file = table_->DataFile();
  TDataFileHeader& state = data_file.State();
  BeginWrite();
  try {
    const std::vector<TKeyLayout>& layouts = IndexLayouts();
    // Nothing of the batch stays unless all of it is stored.
    TRecordWriteGuard write_guard(*table_, current_record_, saved_current_);
    // The keys of a batch mostly come in order: each index's tree keeps the path to its last
    // leaf pinned from key to key. The trees go (their pins with them) before the flush below,
    // and before the guard puts the pages back when the batch fails.
    std::vector<TIndexTree> trees;
    trees.reserve(layouts.size());
    for (const TKeyLayout& layout : layouts) trees.emplace_back(table_->IndexFile(), layout);
    // Into an empty table (a result filled again) the keys wait for the batch's end, where
    // each index's tree is built whole instead of key by key.
    std::vector<TIndexTreeBuild> builds;
    const auto empty = [](const TIndexTree& tree) { return tree.RootPage() == 0; };
    if (std::all_of(trees.begin(), trees.end(), empty)) {
      builds.reserve(layouts.size());
      for (const TKeyLayout& layout : layouts) {
        builds.emplace_back(table_->IndexFile(), layout);
        builds.back().Reserve(records.size() / record_size);
      }
    }
    const std::uint8_t status = ResultSetRecords ? kRecordQueryWritten : kRecordActive;
    // The caller's row becomes the stored image in place: only its prefix changes.
    const auto stamp = [&](std::span<std::uint8_t> after) {
      after[kStatusAt] = status;
      WriteInt32LE(0, after.subspan(kPrefixValueAt, 4));
      if (!KeepRecordIDs) {
        WriteInt32LE(state.AdvanceRecordID(), after.subspan(kRecordIDAt, 4));
      } else if (const std::int32_t kept = RecordIDOf(after); kept > state.LastRecordID()) {
        // A kept RecordID only raises the counter, as a single append's does.
        state.SetLastRecordID(kept);
      }
    };
    // With no free slot to reuse and room for them all (a result filled again), the records go
    // after the last in one run, each image copied into its new slot whole; otherwise each
    // takes its slot as a single append does, so that a full table fails at the same record.
    const std::size_t count = records.size() / record_size;
    const bool at_end = state.Header().FirstFreeRecord == 0 && count <= INT32_MAX &&
                        data_file.HasRoomFor(static_cast<std::int32_t>(count));
    std::int32_t next_slot = 0;
    if (at_end) {
      for (std::size_t at = 0; at < records.size(); at += record_size) {
        stamp(records.subspan(at, size));
      }
      next_slot = data_file.AppendRecordImages(records, record_size, size);
    }
    // Checked once for the batch: a full-text index without fields takes no words.
    const bool takes_words = GetIndexDesc(kTextIndexEntry).FieldCount > 0;
    for (std::size_t at = 0; at < records.size(); at += record_size) {
      const std::span<std::uint8_t> record = records.subspan(at, record_size);
      const std::span<std::uint8_t> after = record.first(size);
      std::int32_t slot = 0;
      if (at_end) {
        slot = next_slot++;
      } else {
        stamp(after);
        slot = state.GetFreeRecord();
        TRecord* taken = nullptr;
        if (!data_file.TakeFreeRecord(nullptr, taken)) RaiseError(LEDRA_HEADERCORRUPT);
        std::copy(after.begin(), after.end(), taken->Data());
        taken->SetStatus(status);  // marks it modified; the prefix came with the image
        data_file.ReleaseBuffer(taken);
      }
      state.IncRecordCount();
      if (builds.empty()) {
        InsertRecordKeys(layouts, after, slot, skip_unique_check, trees);
      } else {
        for (std::size_t index = 0; index < layouts.size(); ++index) {
          layouts[index].BuildKey(after, builds[index].AddKey(slot));
        }
      }
      if (takes_words) AddRecordTextWords(after, slot, record);
      // The last image becomes the cursor's current record below.
      if (at + record_size == records.size()) after_image_.assign(after.begin(), after.end());
      WriteInt32LE(slot, record.subspan(kPrefixValueAt, 4));
    }
    for (std::size_t index = 0; index < builds.size(); ++index) {
      if (!builds[index].Finish(!skip_unique_check && IndexRefusesDuplicates(index))) {
        RaiseKeyViolation(index);
      }
    }
    builds.clear();
    trees.clear();
    TakeWrittenRecord(after_image_);
    FlushBuffers(false, false, true, true, false);
    write_guard.Commit();
    Reposition(false, true);
  } catch (...) {
    AbandonWrite(0, false);
    throw;
  }
  EndWrite();
}

}  // namespace dbe
