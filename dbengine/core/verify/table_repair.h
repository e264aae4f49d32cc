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
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/verify/blob_chain_verifier.h"

namespace dbe {

class TDataCursor;
class TDataFile;
class TIndexFile;
class TRecord;
class TStepProgress;

struct TRepairOptions {
  bool VerifyOnly = true;
  bool AdoptRevisionTags = false;
  bool ForceIndexRebuild = false;
  bool UndeleteRecords = false;
  // The definitions the table was made with, in any order; empty when not known.
  std::vector<TFieldDescriptor> KnownFields;
};

class TTableRepair {
 public:
  TTableRepair(TDataCursor& cursor, const TRepairOptions& options);
  // True when nothing was wrong (verify) or nothing had to be mended (repair).
  bool Run();

 private:
  void Log(const std::string& line) const;
  void CheckHeaders();
  // Compares the stored definitions with the known ones; a repair rebuilds them from the
  // intact ones and the known ones in the places of the damaged, when that gives the record
  // size the header holds.
  void CheckKnownFields();
  void OpenBlobFileOfMendedHeader();
  void CheckTextIndexParams();
  void RecordPass();
  // One slot; raises for the caller's per-record handler.
  void CheckRecord(std::int32_t slot, std::int32_t& record_id);
  // Each true when the record held a sound value.
  bool CheckRecordID(std::span<std::uint8_t> record, std::int32_t slot, bool& write);
  bool CheckRecordHash(std::span<std::uint8_t> record, std::int32_t slot, bool& write);
  void CheckIndexKeys(std::span<const std::uint8_t> record, std::int32_t slot);
  // A word of the record's indexed text missing from the text index invalidates the indexes.
  void CheckTextWords(std::span<const std::uint8_t> record, std::int32_t slot);
  void NoteAutoIncValues(std::span<const std::uint8_t> record);
  void CheckBlobFields(std::span<std::uint8_t> record, std::int32_t slot, bool& write);
  void CheckIndexPages();
  void RebuildIndexes();
  // Keys of an older text order: names each unique index whose records give equal keys in the
  // current order, which a rebuild makes take them all.
  void ListIndexesTakingEqualKeys();
  // Why a record's keys could not go in: its key of the index is taken (a collision in a
  // unique index) or cannot be built from the record (the message says why).
  struct TKeyProblem {
    std::int32_t Index = 0;
    bool Collision = false;
    std::string Message;
  };
  // Empties the index file and builds every index from the records; false when a record found
  // as written could not go in, and the index's definition was mended instead.
  bool BuildEveryIndex(TStepProgress& progress);
  // The slot's keys and words, unless deleted; what kept them out. Other failures are logged.
  std::optional<TKeyProblem> BuildRecordKeys(std::int32_t slot);
  // Adds the record's keys to every index and its words to the text index, or nothing and the
  // first index that refused it.
  std::optional<TKeyProblem> AddRecordKeys(std::span<const std::uint8_t> record,
                                           std::int32_t slot);
  // An index whose definition does not fit records found as written: the primary index
  // becomes the default one; a unique secondary index keys by RecordID too, one that cannot
  // key them is removed. False when there is nothing to mend (the default primary index).
  bool MendIndexDefinition(const TKeyProblem& problem);
  // Logs why the record has no keys and puts its slot on the free chain.
  void DropUnkeyedRecord(std::int32_t slot, const TKeyProblem& problem);
  void DropDuplicateRecord(std::int32_t slot);
  bool IsSoundRecord(std::int32_t slot) const {
    return static_cast<std::size_t>(slot) < sound_.size() && sound_[static_cast<std::size_t>(slot)];
  }
  std::int32_t RecordIDOf(std::int32_t slot) const;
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
  std::vector<bool> sound_;  // by slot: an active record found as written (RecordID and hash)
  std::optional<std::vector<TKeyLayout>> layouts_;  // none: the definitions cannot key
  std::vector<std::uint8_t> key_;
};

}  // namespace dbe
