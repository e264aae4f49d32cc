// The index half of a verify or repair run: the pages and key counts of every index against
// the active records, and the rebuild of all indexes from the records.
#include <exception>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/verify/repair_messages.h"
#include "dbengine/core/verify/step_progress.h"
#include "dbengine/core/verify/table_repair.h"

namespace dbe {

void TTableRepair::CheckIndexPages() {
  if (!layouts_) return;
  const std::int32_t secondary = index_file_.GetIndexCount();
  TStepProgress progress(cursor_, repair_text::IndexDataStep(options_.VerifyOnly),
                         cursor_.GetProgressStep());
  for (std::int32_t index = 0; index <= secondary && index < static_cast<std::int32_t>(layouts_->size()); ++index) {
    if (indexes_valid_ && active_records_ > 0) {
      try {
        TIndexTree tree(index_file_, (*layouts_)[static_cast<std::size_t>(index)]);
        if (!tree.VerifyIndexPage(index_file_.GetRootPage(index), nullptr, active_records_,
                                  data_file_.State().LastRecordNumber())) {
          indexes_valid_ = false;
        }
      } catch (const std::exception&) {
        indexes_valid_ = false;
      }
    }
    if (secondary > 0) progress.Report(index, secondary);
  }
  progress.Finish();
}

void TTableRepair::RebuildIndexes() {
  const bool forced = options_.ForceIndexRebuild;
  if (options_.VerifyOnly) {
    Log(repair_text::kIndexesInvalid);
    if (!forced) result_ = false;
    return;
  }
  if (!forced) Log(repair_text::kIndexesInvalidFixing);
  if (!cursor_.text_params_) cursor_.text_params_ = DefaultTextIndexParams(cursor_.Locale());
  cursor_.text_params_changed_ = true;
  cursor_.ResetIndexFile();
  layouts_ = cursor_.IndexLayouts();

  TStepProgress progress(cursor_, repair_text::RebuildStep(forced),
                         cursor_.GetProgressStep());
  for (std::int32_t slot = 1; slot <= record_slots_; ++slot) {
    std::int32_t record_id = 0;
    try {
      const TRecordHandle stored(data_file_, slot);
      record_id = stored->GetRecordID();
      if (stored->GetRecordStatus() != kRecordDeleted && !AddRecordKeys(stored.Bytes(), slot)) {
        Log(repair_text::DuplicateKeyOnRebuild(slot, record_id));
        DropDuplicateRecord(slot);
        result_ = false;
      }
    } catch (const std::exception& error) {
      Log(repair_text::UnexpectedRebuildError(error.what(), slot, record_id));
      result_ = false;
    }
    progress.Report(slot, record_slots_);
  }
  progress.Finish();
  if (!forced) {
    Log(repair_text::kIndexesFixed);
    result_ = false;
  }
}

bool TTableRepair::AddRecordKeys(std::span<const std::uint8_t> record, std::int32_t slot) {
  std::vector<std::vector<std::uint8_t>> keys;
  for (const TKeyLayout& layout : *layouts_) {
    std::vector<std::uint8_t>& key = keys.emplace_back(static_cast<std::size_t>(layout.KeySize()));
    layout.BuildKey(record, key);
    // A non-unique index keys by RecordID too, so only a unique one can collide.
    if (TIndexTree(index_file_, layout).KeyExists(key.data())) return false;
  }
  for (std::size_t index = 0; index < keys.size(); ++index) {
    TIndexTree(index_file_, (*layouts_)[index]).InsertKey(keys[index].data(), slot);
  }
  cursor_.AddRecordTextWords(record, slot);
  return true;
}

void TTableRepair::DropDuplicateRecord(std::int32_t slot) {
  TRecordHandle stored(data_file_, slot);
  if (cursor_.Table()->HasBlobFields()) {
    // The slot keeps no reference to the freed blocks: later runs check deleted slots too.
    for (const TFieldDescriptor* field : BlobFields()) {
      const std::span<std::uint8_t> value(stored->Data() + field->Offset, 5);
      blob_chains_.FreeChain(ReadInt32LE(value.subspan(1, 4)));
      value[0] = 0;
      WriteInt32LE(0, value.subspan(1, 4));
    }
  }
  data_file_.PutFreeRecord(*stored, false);
  --active_records_;
}

}  // namespace dbe
