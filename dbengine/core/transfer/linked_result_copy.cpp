// A dataset component that holds a query's result as a private copy refreshes it here: the
// copy is emptied and refilled from this cursor through a stream with record headers, so the
// records keep their RecordIDs and hashes.
#include <stdexcept>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/linked_result.h"
#include "dbengine/core/transfer/table_stream_format.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"

namespace dbe {

namespace {

// The linked cursor writes the copied records as ordinary ones; it is a result cursor again on
// every way out.
class TResultFlagPause {
 public:
  explicit TResultFlagPause(TDataCursor& cursor) : cursor_(cursor) {
    cursor_.ResultSetRecords = false;
  }
  ~TResultFlagPause() { cursor_.ResultSetRecords = true; }
  TResultFlagPause(const TResultFlagPause&) = delete;
  TResultFlagPause& operator=(const TResultFlagPause&) = delete;

 private:
  TDataCursor& cursor_;
};

}  // namespace

void TDataCursor::SetLinkedResult(std::unique_ptr<TLinkedResult> linked) {
  FreeLinkedCursor();
  linked_result_ = std::move(linked);
}

TDataCursor* TDataCursor::LinkedCursor() const {
  return linked_result_ != nullptr ? &linked_result_->Cursor() : nullptr;
}

void TDataCursor::FreeLinkedCursor() { linked_result_.reset(); }

void TDataCursor::CopyToLinkedCursor() {
  TDataCursor* target = LinkedCursor();
  if (!Active() || target == nullptr || !target->Active()) {
    throw std::logic_error("Copying to a linked cursor needs an open cursor with an open linked "
                           "result cursor");
  }
  TDataCursor& linked = *target;
  try {
    TResultFlagPause pause(linked);
    const std::vector<std::uint8_t> stream = SaveToStream(kStreamWithHeaders, false);
    // Emptying the copy: every record and key goes, the text-index settings are written back.
    linked.directory_->CommitBeforeMaintenance();
    linked.CheckExclusive();
    linked.CheckWritable();
    linked.LoadTextIndexParams();
    linked.table_->EmptyTable();
    linked.text_params_changed_ = true;
    linked.ResetState();
    linked.LoadFromStream(stream, kStreamWithHeaders, false, false);
    linked.table_->DataFile().State().SetLastAutoInc(
        table_->DataFile().State().LastAutoInc());
    linked.FlushBuffers(false, false, true, false, false);
  } catch (...) {
    // The copy may have lost records: its position must not point at them.
    try {
      linked.ResetState();
    } catch (const std::exception&) {
      // The first failure is the one worth reporting.
    }
    throw;
  }
  linked.ResetState();
}

}  // namespace dbe
