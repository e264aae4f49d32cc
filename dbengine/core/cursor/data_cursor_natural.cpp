// The cursor in natural order: the live records by physical record number, narrowed to those
// the filters accept, with the physical record number as bookmark.
#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

// Requires: the caller holds the table's read lock.
void TDataCursor::RebuildNaturalOrder() {
  std::vector<std::int32_t> records;
  std::vector<std::uint8_t> record;
  const std::int32_t slots = table_->DataFile().State().LastRecordNumber();
  for (std::int32_t slot = 1; slot <= slots; ++slot) {
    {
      const TRecordHandle stored(table_->DataFile(), slot);
      if (stored->GetRecordStatus() != kRecordActive) continue;
    }
    if (filter_hooks_ != nullptr) {
      // The filters test the record as the cursor shows it, computed fields included.
      ReadSlotRecord(slot, record);
      if (!filter_hooks_->RecordPasses(slot, record)) continue;
    }
    records.push_back(slot);
  }
  natural_->SetVisibleRecords(std::move(records));
}

// The record itself or the next one in view, else the prior one. A crack the cursor stood in
// stays, so that the next step after a refresh neither skips nor repeats a record.
void TDataCursor::ResyncNaturalOrder() {
  const bool had_bof = natural_->Bof() && natural_->HasCurrent();
  const bool had_eof = natural_->Eof() && natural_->HasCurrent();
  if (!natural_->HasCurrent()) {
    // Standing nowhere means before the first record once there are records again.
    natural_->MoveToFirst();
    natural_->SetBof(true);
    LoadCurrentRecord();
    return;
  }
  natural_->Seek(natural_->CurrentRecord());
  if (natural_->HasCurrent()) {
    natural_->SetBof(had_bof);
    natural_->SetEof(had_eof);
  }
  LoadCurrentRecord();
}

bool TDataCursor::SetToBookmarkInNaturalOrder(std::span<const std::uint8_t> bookmark,
                                              bool ignore_result) {
  const std::int32_t slots = table_->DataFile().State().LastRecordNumber();
  const std::int32_t wanted = std::clamp(ReadInt32LE(bookmark.first(4)), 1, std::max(slots, 1));
  const bool found = natural_->Seek(wanted);
  LoadCurrentRecord();
  if (ignore_result) return true;
  return found && ReadInt32LE(bookmark.first(4)) == wanted;
}

}  // namespace dbe
