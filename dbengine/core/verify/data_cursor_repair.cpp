// The cursor's verify and repair entry points: preconditions, the open for repair around one
// run, and the BLOB chain check on the cursor's table.
#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/verify/blob_chain_verifier.h"
#include "dbengine/core/verify/table_repair.h"

namespace dbe {
namespace {

// Sets the cursor's opening-for-repair flag for the run and puts the caller's value back.
class TRepairOpenFlag {
 public:
  explicit TRepairOpenFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  TRepairOpenFlag(const TRepairOpenFlag&) = delete;
  TRepairOpenFlag& operator=(const TRepairOpenFlag&) = delete;
  ~TRepairOpenFlag() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

bool TDataCursor::RepairTable(bool verify_only, bool adopt_revision_tags,
                              bool progress_assigned, bool log_assigned,
                              bool force_index_rebuild, bool undelete_records) {
  if (directory_ != nullptr) directory_->CommitBeforeMaintenance();
  CheckClosed();
  CheckExclusive();
  if (!verify_only) CheckWritable();
  // Undeleting is the upgrade's own step on the server; it is not asked for remotely.
  if (remote_) {
    return RemoteRepairTable(verify_only, adopt_revision_tags, progress_assigned, log_assigned,
                             force_index_rebuild);
  }
  const TRepairOpenFlag repair_open(OpeningForRepair);
  OpenCursor();
  // Verify mode leaves the files as it found them: an index file the open had to make anew
  // goes again, so that the next ordinary open rebuilds it.
  const bool index_made_by_open = verify_only && table_->IndexRebuilt;
  const std::string index_file_name = table_->IndexFile().FileName;
  const bool index_in_memory = table_->IndexFile().InMemory;
  TDataEngine& engine = table_->Engine();
  bool result = false;
  try {
    TTableRepair run(*this, {.VerifyOnly = verify_only,
                             .AdoptRevisionTags = adopt_revision_tags,
                             .ForceIndexRebuild = force_index_rebuild,
                             .UndeleteRecords = undelete_records,
                             .KnownFields = KnownFields});
    result = run.Run();
  } catch (...) {
    // The run's failure is the one to report; the close releases the table in any case.
    try {
      CloseCursor(true);
    } catch (...) {
    }
    if (index_made_by_open) engine.DeleteFile(index_file_name, index_in_memory);
    throw;
  }
  CloseCursor(true);
  if (index_made_by_open) engine.DeleteFile(index_file_name, index_in_memory);
  return result;
}

bool TDataCursor::VerifyBlobChain(bool verify_only, std::int32_t& first_block,
                                  bool adopt_revision_tags, std::int32_t record_id,
                                  std::int32_t record_number, std::int32_t revision_tag) {
  if (!Active() || !table_->HasBlobFields()) return first_block == 0;
  TBlobChainVerifier verifier(table_->BlobFile(),
                              [this](const std::string& line) { DoLog(line); });
  return verifier.Verify(verify_only, first_block, adopt_revision_tags,
                         {record_id, record_number, revision_tag});
}

}  // namespace dbe
