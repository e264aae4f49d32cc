// Keys of an index file marked as written in an older text order: checked against the records
// once, kept where they hold, and built again where they do not.
#include <cstdint>
#include <vector>

#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/index_file_replacement.h"
#include "dbengine/core/engine/table_write_operation.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/records/record_handle.h"

namespace dbe {

bool TDataCursor::KeysInOlderOrder() const {
  // Locale 0 orders as bytes, as it always did.
  return locale_ != 0 && table_->IndexFile().KeysInOlderOrder();
}

bool TDataCursor::KeysMatchRecords() {
  TIndexFile& index_file = table_->IndexFile();
  TDataFile& data_file = table_->DataFile();
  const std::vector<TKeyLayout>& layouts = IndexLayouts();
  const std::int32_t slots = data_file.State().LastRecordNumber();
  std::vector<std::int32_t> active;
  for (std::int32_t slot = 1; slot <= slots; ++slot) {
    if (TRecordHandle(data_file, slot)->GetRecordStatus() == kRecordActive) active.push_back(slot);
  }
  const auto records = static_cast<std::int32_t>(active.size());
  for (std::size_t index = 0; index < layouts.size(); ++index) {
    const std::int32_t root = index_file.GetRootPage(static_cast<std::int32_t>(index));
    // In order, one key per record and no more (the counts of its inner pages say so)...
    if (root == 0 ? records != 0
                  : !TIndexTree(index_file, layouts[index])
                         .VerifyIndexPage(root, nullptr, records, slots)) {
      return false;
    }
  }
  // ...and each record's key as built now: a text's key bytes changed with the order.
  std::vector<std::uint8_t> key;
  for (const std::int32_t slot : active) {
    const TRecordHandle record(data_file, slot);
    for (const TKeyLayout& layout : layouts) {
      key.assign(static_cast<std::size_t>(layout.KeySize()), 0);
      layout.BuildKey(record.Bytes(), key);
      try {
        if (!TIndexTree(index_file, layout).VerifyKeyEntry(key.data(), slot)) return false;
      } catch (const ELEDRAEngineError&) {
        return false;  // an unreadable page: the keys are built again all the same
      }
    }
  }
  return true;
}

void TDataCursor::BringKeysToCurrentOrder() {
  // The table's lock, not the cursor's: the cursor has no position yet to refresh.
  const bool lock = !table_->InTransaction;
  const bool writable = !table_->ReadOnly;
  if (lock && writable) table_->BeginWrite();
  if (lock && !writable) table_->BeginRead();
  const auto unlock = [&] {
    if (lock && writable) table_->EndWrite();
    if (lock && !writable) table_->EndRead();
  };
  try {
    // Another user may have brought them there while this one waited for the lock.
    if (KeysInOlderOrder()) {
      const bool keys_hold = KeysMatchRecords();
      if (keys_hold && writable) {
        table_->IndexFile().MarkKeysOfCurrentOrder();
        table_->FlushBuffers(false, false, true, false, true);
      } else if (keys_hold) {
        table_->IndexFile().MarkKeysOfCurrentOrder();  // for this open only: nothing is written
      } else {
        LoadTextIndexParams();  // from the old file: the rebuild writes them into the new
        TIndexFileReplacement fresh(*table_);
        {
          TTableWriteOperation write_guard(*table_);
          RebuildIndexes();
          StoreTextIndexParams();
          FlushBuffers(false, false, true, true, false);
          write_guard.Commit();
        }
        fresh.Commit();
      }
    }
  } catch (...) {
    unlock();
    throw;
  }
  unlock();
  StoreChangeCounts();
}

}  // namespace dbe
