// The index half of a verify or repair run: the pages and key counts of every index against
// the active records, and the rebuild of all indexes from the records.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/index_file_replacement.h"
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
    if (indexes_valid_ && active_records_ == 0) {
      // No record to key: a root page left holds keys of slots that are gone (a data file cut
      // back, or one whose records were lost), and the open would follow them.
      if (index_file_.GetRootPage(index) != 0) indexes_valid_ = false;
    } else if (indexes_valid_) {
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
    if (cursor_.KeysInOlderOrder()) ListIndexesTakingEqualKeys();
    if (!forced) result_ = false;
    return;
  }
  if (!forced) Log(repair_text::kIndexesInvalidFixing);
  if (!cursor_.text_params_) cursor_.text_params_ = DefaultTextIndexParams(cursor_.Locale());
  cursor_.text_params_changed_ = true;
  TStepProgress progress(cursor_, repair_text::RebuildStep(forced),
                         cursor_.GetProgressStep());
  // Built beside the old file and put in its place whole: a run killed midway leaves a table
  // that opens.
  TIndexFileReplacement fresh(*cursor_.Table());
  // Each mend leaves one unique index fewer, one index fewer, or the default primary index,
  // which keys every record: the builds come to an end.
  while (!BuildEveryIndex(progress)) {
  }
  progress.Finish();
  cursor_.StoreTextIndexParams();
  fresh.Commit();
  if (!forced) {
    Log(repair_text::kIndexesFixed);
    result_ = false;
  }
}

void TTableRepair::ListIndexesTakingEqualKeys() {
  try {
    for (const TKeyLayout& layout : cursor_.IndexLayouts()) {
      if (!layout.Unique()) continue;
      const auto size = static_cast<std::size_t>(layout.KeySize());
      std::vector<std::vector<std::uint8_t>> keys;
      for (std::int32_t slot = 1; slot <= record_slots_; ++slot) {
        const TRecordHandle stored(data_file_, slot);
        if (stored->GetRecordStatus() != kRecordActive) continue;
        layout.BuildKey(stored.Bytes(), keys.emplace_back(size));
      }
      const auto before = [&](const auto& a, const auto& b) {
        return layout.CompareKeys(a.data(), b.data(), layout.KeySize()) < 0;
      };
      std::sort(keys.begin(), keys.end(), before);
      const auto equal = [&](const auto& a, const auto& b) { return !before(a, b); };
      if (std::adjacent_find(keys.begin(), keys.end(), equal) == keys.end()) continue;
      const std::int32_t index = layout.IndexNumber();
      Log(index == kPrimaryIndexEntry
              ? std::string(repair_text::kPrimaryIndexInvalid)
              : repair_text::IndexDefinitionInvalid(index_file_.GetIndexDescriptor(index).Name));
    }
  } catch (const std::exception&) {
    // The record pass has reported what keeps a record from being keyed.
  }
}

bool TTableRepair::BuildEveryIndex(TStepProgress& progress) {
  cursor_.ResetIndexFile();
  layouts_ = cursor_.IndexLayouts();
  // Records the record pass had to mend come last: where one collides with a record found as
  // written, the mended one goes.
  std::vector<std::int32_t> mended;
  for (std::int32_t slot = 1; slot <= record_slots_; ++slot) {
    if (!IsSoundRecord(slot)) {
      mended.push_back(slot);
    } else if (const std::optional<TKeyProblem> problem = BuildRecordKeys(slot)) {
      // A record as it was written always has keys, and two never share a unique one: the
      // index's definition is what was damaged, and the rows stay.
      if (MendIndexDefinition(*problem)) return false;
      DropUnkeyedRecord(slot, *problem);
    }
    progress.Report(slot, record_slots_);
  }
  for (const std::int32_t slot : mended) {
    if (const std::optional<TKeyProblem> problem = BuildRecordKeys(slot)) {
      DropUnkeyedRecord(slot, *problem);
    }
  }
  return true;
}

void TTableRepair::DropUnkeyedRecord(std::int32_t slot, const TKeyProblem& problem) {
  const std::int32_t record_id = RecordIDOf(slot);
  if (!problem.Collision) {
    Log(repair_text::UnexpectedRebuildError(problem.Message, slot, record_id));
  }
  Log(repair_text::DuplicateKeyOnRebuild(slot, record_id));
  DropDuplicateRecord(slot);
  result_ = false;
}

std::optional<TTableRepair::TKeyProblem> TTableRepair::BuildRecordKeys(std::int32_t slot) {
  std::int32_t record_id = 0;
  try {
    const TRecordHandle stored(data_file_, slot);
    record_id = stored->GetRecordID();
    if (stored->GetRecordStatus() == kRecordDeleted) return std::nullopt;
    return AddRecordKeys(stored.Bytes(), slot);
  } catch (const std::exception& error) {
    Log(repair_text::UnexpectedRebuildError(error.what(), slot, record_id));
    result_ = false;
  }
  return std::nullopt;
}

std::int32_t TTableRepair::RecordIDOf(std::int32_t slot) const {
  return TRecordHandle(data_file_, slot)->GetRecordID();
}

bool TTableRepair::MendIndexDefinition(const TKeyProblem& problem) {
  const std::int32_t index = problem.Index;
  TIndexDescriptor definition = index_file_.GetIndexDescriptor(index);
  if (index == kPrimaryIndexEntry && index_file_.HasDefaultPrimaryIndex()) return false;
  if (index == kPrimaryIndexEntry) {
    Log(repair_text::kPrimaryIndexMended);
    index_file_.AcceptEqualKeys(kPrimaryIndexEntry);
  } else if (problem.Collision) {
    Log(repair_text::IndexDefinitionMended(definition.Name, false));
    index_file_.AcceptEqualKeys(index);
  } else {
    Log(repair_text::IndexDefinitionMended(definition.Name, true));
    index_file_.DeleteIndex(index, true);
  }
  index_file_.WriteIndexDescriptors(true);
  result_ = false;
  return true;
}

std::optional<TTableRepair::TKeyProblem> TTableRepair::AddRecordKeys(
    std::span<const std::uint8_t> record, std::int32_t slot) {
  std::vector<std::vector<std::uint8_t>> keys;
  for (std::size_t index = 0; index < layouts_->size(); ++index) {
    const TKeyLayout& layout = (*layouts_)[index];
    std::vector<std::uint8_t>& key = keys.emplace_back(static_cast<std::size_t>(layout.KeySize()));
    try {
      layout.BuildKey(record, key);
    } catch (const std::exception& error) {
      return TKeyProblem{static_cast<std::int32_t>(index), false, error.what()};
    }
  }
  for (std::size_t index = 0; index < keys.size(); ++index) {
    // A non-unique index keys by RecordID too, so only a unique one can collide.
    if (TIndexTree(index_file_, (*layouts_)[index]).KeyExists(keys[index].data())) {
      return TKeyProblem{static_cast<std::int32_t>(index), true, {}};
    }
  }
  for (std::size_t index = 0; index < keys.size(); ++index) {
    TIndexTree(index_file_, (*layouts_)[index]).InsertKey(keys[index].data(), slot);
  }
  cursor_.AddRecordTextWords(record, slot);
  return std::nullopt;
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
