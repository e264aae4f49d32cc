// One run of table verification or repair on a cursor just opened for repair: the headers, the
// text-index parameters, every record slot (RecordID, RecordHash, BLOB chains, index keys), the
// index pages, an index rebuild when needed, and the counters of the data header. Findings are
// reported line by line through the cursor's log; steps through its step progress.
// Invariant: verify mode changes nothing in the files; repair mode leaves its changes in the
// caches and headers for the cursor's close to flush.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/verify/blob_chain_verifier.h"

namespace dbe {

class TDataCursor;
class TDataFile;
class TIndexFile;
class TRecord;
struct TFieldDescriptor;

struct TRepairOptions {
  bool VerifyOnly = true;
  bool AdoptRevisionTags = false;
  bool ForceIndexRebuild = false;
  bool UndeleteRecords = false;
};

class TTableRepair {
 public:
  TTableRepair(TDataCursor& cursor, const TRepairOptions& options);
  // True when nothing was wrong (verify) or nothing had to be mended (repair).
  bool Run();

 private:
  void Log(const std::string& line) const;
  void CheckHeaders();
  void OpenBlobFileOfMendedHeader();
  void CheckTextIndexParams();
  void RecordPass();
  // One slot; raises for the caller's per-record handler.
  void CheckRecord(std::int32_t slot, std::int32_t& record_id);
  void CheckRecordID(std::span<std::uint8_t> record, std::int32_t slot, bool& write);
  void CheckRecordHash(std::span<std::uint8_t> record, std::int32_t slot, bool& write);
  void CheckIndexKeys(std::span<const std::uint8_t> record, std::int32_t slot);
  // A word of the record's indexed text missing from the text index invalidates the indexes.
  void CheckTextWords(std::span<const std::uint8_t> record, std::int32_t slot);
  void NoteAutoIncValues(std::span<const std::uint8_t> record);
  void CheckBlobFields(std::span<std::uint8_t> record, std::int32_t slot, bool& write);
  void CheckIndexPages();
  void RebuildIndexes();
  // Adds the slot's keys to every index and its words to the text index; false (nothing
  // added) on a duplicate unique key.
  bool AddRecordKeys(std::span<const std::uint8_t> record, std::int32_t slot);
  void DropDuplicateRecord(std::int32_t slot);
  void CheckCounters();
  // The slots the file really holds: a damaged count never drives the pass past the file.
  std::int32_t RecordSlots() const;
  std::int32_t BlobBlocks() const;
  std::vector<const TFieldDescriptor*> BlobFields() const;

  TDataCursor& cursor_;
  TRepairOptions options_;
  TDataFile& data_file_;
  TIndexFile& index_file_;
  TBlobChainVerifier blob_chains_;

  bool result_ = true;
  bool indexes_valid_ = true;
  std::int32_t active_records_ = 0;
  std::int32_t largest_record_id_ = 0;
  std::int32_t largest_auto_inc_ = 0;
  std::int32_t running_record_id_ = 0;
  std::int32_t header_record_id_at_start_ = 0;
  std::int32_t record_slots_ = 0;
  std::int32_t blob_blocks_ = 0;
  std::vector<std::int32_t> record_ids_seen_;  // sorted
  std::optional<std::vector<TKeyLayout>> layouts_;  // none: the definitions cannot key
  std::vector<std::uint8_t> key_;
};

}  // namespace dbe
