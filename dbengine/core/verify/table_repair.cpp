/*
 * Checks a table, and in repair mode mends it, in one fixed sequence driven by Run. The header
 * stage sets the bounds and the starting record ID that the record pass relies on; the pass then
 * gathers the active count and the largest values that CheckCounters finally compares with the
 * header. Two flags carry the outcome between stages: result_ only ever turns false here, and
 * indexes_valid_ decides whether keys are still checked and whether the indexes are rebuilt. Mends
 * to a record are made on a copy and reach the slot only in repair mode.
 */
#include "dbengine/core/verify/table_repair.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/header_check.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/known_field_definitions.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/verify/repair_messages.h"
#include "dbengine/core/verify/step_progress.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/date_time_format.h"

namespace dbe {
namespace {

// A counter standing at 2147483647 has no next value to give, so CheckCounters reports it even
// when no record exceeds it.
constexpr std::int32_t kLargestCounter = std::numeric_limits<std::int32_t>::max();

std::string LocalTimeText() { return classlib::FormatDateTime("c", classlib::Now()); }

bool IsAutoIncField(const TFieldDescriptor& field) {
  return field.DataType == kDataTypeInteger && field.SubType == kSubTypeAutoInc;
}

std::string MessageOf(const std::exception& error) { return error.what(); }

// An empty span would also count as all zeros; CheckRecord rejects records shorter than the prefix
// before it asks.
bool IsNeverWritten(std::span<const std::uint8_t> record) {
  return std::all_of(record.begin(), record.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace

// The data, index and BLOB file references are taken from the cursor's table here, so the table
// must be open before construction and stay open until the run is over.
TTableRepair::TTableRepair(TDataCursor& cursor, const TRepairOptions& options)
    : cursor_(cursor),
      options_(options),
      data_file_(cursor.Table()->DataFile()),
      index_file_(cursor.Table()->IndexFile()),
      blob_chains_(cursor.Table()->BlobFile(),
                   [&cursor](const std::string& line) { cursor.DoLog(line); }) {
  // Deleted slots have no keys, so records brought back need a rebuild. Setting the option also
  // turns off the key checks of the record pass, whose answer would not matter.
  if (options_.UndeleteRecords) options_.ForceIndexRebuild = true;
}

void TTableRepair::Log(const std::string& line) const { cursor_.DoLog(line); }

// The stages depend on their order: the headers give the layout and slot bounds, the text
// parameters must be loaded before words are checked, and the counters need the totals of the
// whole record pass. An exception that a stage does not catch passes through to the caller,
// without the closing log line.
bool TTableRepair::Run() {
  const std::string name = cursor_.GetTableName();
  Log(repair_text::Start(name, LocalTimeText(), options_.VerifyOnly));
  CheckHeaders();
  // Records of an unknown layout are not touched: the run ends with the failure reported.
  if (!options_.VerifyOnly && !HasKnownLayout(data_file_.State().Fields())) {
    Log(repair_text::End(name, LocalTimeText(), options_.VerifyOnly));
    return false;
  }
  CheckTextIndexParams();
  RecordPass();
  if (indexes_valid_) CheckIndexPages();
  // indexes_valid_ is read again after the page check. The rebuild stage is entered in verify mode
  // too when the indexes were found invalid.
  if (options_.ForceIndexRebuild || !indexes_valid_) RebuildIndexes();
  CheckCounters();
  Log(repair_text::End(name, LocalTimeText(), options_.VerifyOnly));
  return result_;
}

void TTableRepair::CheckKnownFields() {
  if (options_.KnownFields.empty()) return;
  TDataFileHeader& state = data_file_.State();
  const std::vector<std::string> unmatched = UnmatchedFields(state.Fields(), options_.KnownFields);
  if (unmatched.empty()) return;
  // Set before any mending, so a repair that restores the definitions still returns false:
  // something was wrong.
  result_ = false;
  std::string names;
  for (const std::string& name : unmatched) names += (names.empty() ? "" : ", ") + name;
  Log("Field definitions do not match the table's known definitions (" + names + ")");
  if (options_.VerifyOnly) return;
  const std::optional<std::vector<TFieldDescriptor>> rebuilt =
      RebuildFromKnownFields(state.Fields(), options_.KnownFields, state.Header().RecordSize);
  // Two failures end alike: no set of definitions adds up to the header's record size, or the
  // header refuses the new set. CheckHeaders and Run then test the layout again and stop if it is
  // still unknown.
  if (!rebuilt || state.SetFieldDescriptors(*rebuilt) != LEDRA_NONE) {
    Log("Field definitions cannot be restored: the header does not hold their record layout");
    return;
  }
  Log("Field definitions restored from the table's known definitions");
}

// Opens the headers step at 0 percent; CheckTextIndexParams closes it at 100.
void TTableRepair::CheckHeaders() {
  cursor_.DoStepProgress(repair_text::HeadersStep(options_.VerifyOnly), 0);
  TDataTable& table = *cursor_.Table();
  // Before the header check, which would otherwise mend a damaged definition into a field of
  // another name or type.
  CheckKnownFields();
  const TTableHeaderCheck check =
      table.RepairHeaders(options_.VerifyOnly, [this](const std::string& line) { Log(line); });
  if (!check.Data || !check.Index || !check.Blob) result_ = false;
  // Leaves before the free chain or the BLOB file is touched. The slot count is then still 0, and
  // Run ends on the same test.
  if (!options_.VerifyOnly && !HasKnownLayout(data_file_.State().Fields())) return;
  if (!options_.VerifyOnly) OpenBlobFileOfMendedHeader();
  // An index file made anew at open holds no keys for the records; keys of an older text order
  // are no longer in order.
  indexes_valid_ = check.Index && !table.IndexRebuilt && !cursor_.KeysInOlderOrder();
  // The old free chain may be damaged, so it is dropped and built anew: CheckRecord puts each slot
  // that stays deleted back on it.
  if (!options_.VerifyOnly) data_file_.State().SetFreeRecord(0);
  // Both bounds are taken after the header repair and the BLOB open, because BlobBlocks gives 0
  // for a closed file.
  record_slots_ = RecordSlots();
  blob_blocks_ = BlobBlocks();
  // Verify mode hands out replacement IDs from this copy, leaving the header's counter alone.
  // Repair advances the header's counter itself, so the starting value is kept apart for
  // CheckCounters.
  running_record_id_ = data_file_.State().LastRecordID();
  header_record_id_at_start_ = running_record_id_;
}

// A BLOB field count the header repair brought back from 0 finds the BLOB file closed: the open
// went by the damaged count. The file is opened (made anew when missing) and checked now.
void TTableRepair::OpenBlobFileOfMendedHeader() {
  TDataTable& table = *cursor_.Table();
  TBlobFile& blob_file = table.BlobFile();
  if (!table.HasBlobFields() || blob_file.Opened) return;
  const TDataHeader& header = data_file_.State().Header();
  // Set before Open and CreateFile, so that both work with the values of the mended data header.
  blob_file.BlockSize = header.BlobBlockSize;
  blob_file.Encrypted = header.Encrypted;
  try {
    blob_file.Open();
  } catch (const ELEDRAEngineError& error) {
    // Only a missing file is made anew. Any other failure ends the run, since replacing an
    // existing file would lose its BLOB data.
    if (error.ErrorCode() != LEDRA_OSENOENT) throw;
    blob_file.CreateFile();
  }
  // CheckHeaders comes here in repair mode only, hence the fixed false in place of the option.
  blob_file.RepairHeader(false, [this](const std::string& line) { Log(line); });
  blob_file.WriteHeader(true);
}

void TTableRepair::CheckTextIndexParams() {
  try {
    // Cleared first, so that the parameters judged are those loaded now and not an earlier copy.
    cursor_.text_params_.reset();
    cursor_.LoadTextIndexParams();
  } catch (const std::exception&) {
    Log(repair_text::TextIndexParams(options_.VerifyOnly));
    if (!options_.VerifyOnly) cursor_.SetTextIndexParams(DefaultTextIndexParams(cursor_.Locale()));
    // Words indexed under unreadable parameters cannot be relied on, so the indexes count as
    // invalid in both modes.
    indexes_valid_ = false;
    result_ = false;
  }
  cursor_.DoStepProgress(repair_text::HeadersStep(options_.VerifyOnly), 100);
}

std::int32_t TTableRepair::RecordSlots() const {
  const std::int64_t size = data_file_.GetBufferSize();
  // Counts whole slots only. With a file of 10,250 bytes, data from offset 1,000 and slots of 100
  // bytes, 9,250 / 100 gives 92; a header count of 120 is then cut to 92, and a negative count
  // gives 0.
  const std::int64_t in_file =
      size <= 0 ? 0 : std::max<std::int64_t>(0, data_file_.GetSize() - data_file_.GetDataOffset()) / size;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max(0, data_file_.GetLastBufferNumber()), in_file));
}

// With a result of 0, CheckBlobFields reports any field that names a block as an invalid offset.
std::int32_t TTableRepair::BlobBlocks() const {
  if (!cursor_.Table()->HasBlobFields()) return 0;
  TBlobFile& blob_file = cursor_.Table()->BlobFile();
  if (!blob_file.Opened) return 0;
  return std::max(0, blob_file.GetLastBufferNumber());
}

// The pointers lead into the header's own field list and hold only while that list is not
// replaced. Fields that do not fit the record are left out, so that callers can index the record
// by their offsets.
std::vector<const TFieldDescriptor*> TTableRepair::BlobFields() const {
  std::vector<const TFieldDescriptor*> fields;
  const std::int32_t record_size = data_file_.State().Header().RecordSize;
  for (const TFieldDescriptor& field : data_file_.State().Fields()) {
    if (field.DataType == kDataTypeBlob && FieldFitsRecord(field, record_size)) {
      fields.push_back(&field);
    }
  }
  return fields;
}

void TTableRepair::RecordPass() {
  const bool verify_only = options_.VerifyOnly;
  record_ids_seen_.reserve(static_cast<std::size_t>(record_slots_));
  // Slots count from 1, so the vector has one entry more than there are slots and entry 0 stays
  // unused.
  sound_.assign(static_cast<std::size_t>(record_slots_) + 1, false);
  if (!options_.ForceIndexRebuild && indexes_valid_) {
    try {
      layouts_ = cursor_.IndexLayouts();
    } catch (const std::exception&) {
      // Definitions that cannot give key layouts make the indexes invalid, which also turns off
      // the key checks for the whole pass.
      indexes_valid_ = false;
    }
  }
  TStepProgress progress(cursor_, repair_text::RecordsStep(verify_only),
                         cursor_.GetProgressStep());
  for (std::int32_t slot = 1; slot <= record_slots_; ++slot) {
    // Declared outside the try so that the handler can name the record. It stays 0 when the slot
    // fails before its ID is read.
    std::int32_t record_id = 0;
    try {
      CheckRecord(slot, record_id);
    } catch (const std::exception& error) {
      Log(repair_text::UnexpectedRecordError(MessageOf(error), slot, record_id, verify_only));
      result_ = false;
    }
    progress.Report(slot, record_slots_);
  }
  progress.Finish();
}

void TTableRepair::CheckRecord(std::int32_t slot, std::int32_t& record_id) {
  TRecordHandle stored(data_file_, slot);
  // The checks read and mend this copy; the slot itself changes only in the write-back below,
  // which verify mode skips.
  std::vector<std::uint8_t> record(stored.Bytes().begin(), stored.Bytes().end());
  if (record.size() < static_cast<std::size_t>(kRecordPrefixSize)) data_file_.RaiseCorrupt();
  record_id = ReadInt32LE(std::span(record).subspan(kRecordIDAt, 4));
  // A slot of zeros was never written (a commit cut off after growing the file, before its
  // header): it holds no row. It goes as a deleted slot, so its RecordID of 0 is reported and
  // mended, and repair puts it on the chain of free slots; undeleting leaves it free.
  const bool never_written = IsNeverWritten(record);
  if (never_written) record[0] = kRecordDeleted;
  bool write = false;
  const bool id_sound = CheckRecordID(record, slot, write);
  // Read again because CheckRecordID may have put a new number into the copy.
  record_id = ReadInt32LE(std::span(record).subspan(kRecordIDAt, 4));

  bool free_again = false;
  if (record[0] != kRecordActive) {
    if (options_.UndeleteRecords && !never_written) {
      // An undeleted record counts as active, but its entry in sound_ stays false.
      record[0] = kRecordActive;
      ++active_records_;
      write = true;
    } else {
      // In repair mode the slot goes back on the free chain emptied by CheckHeaders. Its BLOB
      // fields are checked all the same.
      free_again = !options_.VerifyOnly;
      CheckBlobFields(record, slot, write);
    }
  } else {
    // The hash check stands first in the expression so that it runs, and can mend the hash, even
    // when the ID was unsound.
    sound_[static_cast<std::size_t>(slot)] = CheckRecordHash(record, slot, write) && id_sound;
    ++active_records_;
    if (!options_.ForceIndexRebuild && indexes_valid_) CheckIndexKeys(record, slot);
    NoteAutoIncValues(record);
    CheckBlobFields(record, slot, write);
    // Tested anew, since CheckIndexKeys may just have cleared indexes_valid_. After the first
    // mismatch a rebuild is due anyway, so later records skip both checks.
    if (!options_.ForceIndexRebuild && indexes_valid_) CheckTextWords(record, slot);
  }
  if (write && !options_.VerifyOnly) {
    // The status goes through the record so that the slot's own bookkeeping sees it.
    std::copy(record.begin() + 1, record.end(), stored->Data() + 1);
    stored->SetStatus(record[0]);
    stored->Modified = true;
  }
  // Comes after the write-back, so the slot already has its final status and ID. A slot of zeros
  // always gets there with write set, because its ID of 0 was replaced.
  if (free_again) data_file_.PutFreeRecord(*stored, false);
}

// The first slot with a given ID keeps it; a later one with the same ID, or with 0, gets a new
// number. In verify mode with 3 and 5 seen, a second 5 and a running ID of 4, the loop tries 5,
// finds it taken and keeps 6.
bool TTableRepair::CheckRecordID(std::span<std::uint8_t> record, std::int32_t slot, bool& write) {
  const std::int32_t id = ReadInt32LE(record.subspan(kRecordIDAt, 4));
  std::int32_t kept = id;
  const bool sound =
      id != 0 && !std::binary_search(record_ids_seen_.begin(), record_ids_seen_.end(), id);
  if (!sound) {
    Log(repair_text::InvalidRecordID(id, slot, options_.VerifyOnly));
    // A number handed out must not be one another slot already holds: the header's counter
    // can stand behind the RecordIDs of a damaged table.
    do {
      if (options_.VerifyOnly) {
        running_record_id_ = IncrementWrapped(running_record_id_);
        kept = running_record_id_;
      } else {
        kept = data_file_.State().AdvanceRecordID();
      }
    } while (std::binary_search(record_ids_seen_.begin(), record_ids_seen_.end(), kept));
    write = !options_.VerifyOnly;
    // The copy takes the new number in verify mode too, so later findings name it; without write
    // set, the file keeps the old one.
    WriteInt32LE(kept, record.subspan(kRecordIDAt, 4));
    result_ = false;
  }
  // Inserting at the upper bound keeps the list sorted, which both binary searches need.
  record_ids_seen_.insert(
      std::upper_bound(record_ids_seen_.begin(), record_ids_seen_.end(), kept), kept);
  largest_record_id_ = std::max(largest_record_id_, kept);
  return sound;
}

// Repair stores the hash of the bytes as they now are; it does not bring lost data back. The
// result is false even then, so the slot is not taken as found as written.
bool TTableRepair::CheckRecordHash(std::span<std::uint8_t> record, std::int32_t slot,
                                   bool& write) {
  const TMD5Digest hash = cursor_.ComputeRecordHash(record);
  if (std::equal(hash.begin(), hash.end(), record.begin() + kRecordHashAt)) return true;
  Log(repair_text::InvalidChecksum(slot, ReadInt32LE(record.subspan(kRecordIDAt, 4)),
                                   options_.VerifyOnly));
  if (!options_.VerifyOnly) {
    std::copy(hash.begin(), hash.end(), record.begin() + kRecordHashAt);
    write = true;
  }
  result_ = false;
  return false;
}

// Stops at the first missing key, or at a key that cannot be built, and only clears
// indexes_valid_; result_ is not touched here.
void TTableRepair::CheckIndexKeys(std::span<const std::uint8_t> record, std::int32_t slot) {
  if (!layouts_) return;
  try {
    for (const TKeyLayout& layout : *layouts_) {
      // The buffer is shared by all keys, so it is sized and zeroed each time to keep bytes of the
      // previous key out.
      key_.assign(static_cast<std::size_t>(layout.KeySize()), 0);
      layout.BuildKey(record, key_);
      if (!TIndexTree(index_file_, layout).VerifyKeyEntry(key_.data(), slot)) {
        indexes_valid_ = false;
        return;
      }
    }
  } catch (const std::exception&) {
    indexes_valid_ = false;
  }
}

void TTableRepair::CheckTextWords(std::span<const std::uint8_t> record, std::int32_t slot) {
  try {
    if (!cursor_.CheckRecordTextWords(record, slot)) indexes_valid_ = false;
  } catch (const std::exception&) {
    indexes_valid_ = false;
  }
}

void TTableRepair::NoteAutoIncValues(std::span<const std::uint8_t> record) {
  const std::int32_t record_size = static_cast<std::int32_t>(record.size());
  for (const TFieldDescriptor& field : data_file_.State().Fields()) {
    if (!IsAutoIncField(field) || !FieldFitsRecord(field, record_size)) continue;
    // A presence byte of 0 means the field has no value. Otherwise the number follows it: for a
    // field at offset 25, the value is in bytes 26 to 29.
    if (record[field.Offset] == 0) continue;
    largest_auto_inc_ =
        std::max(largest_auto_inc_, ReadInt32LE(record.subspan(field.Offset + 1u, 4)));
  }
}

// A BLOB field holds a presence byte, the first block number at offset + 1 and the revision tag at
// offset + 5. The chain is followed only when the block number lies within the BLOB file.
void TTableRepair::CheckBlobFields(std::span<std::uint8_t> record, std::int32_t slot,
                                   bool& write) {
  if (!cursor_.Table()->HasBlobFields()) return;
  const bool verify_only = options_.VerifyOnly;
  const std::int32_t record_id = ReadInt32LE(record.subspan(kRecordIDAt, 4));
  for (const TFieldDescriptor* field : BlobFields()) {
    std::uint8_t& presence = record[field->Offset];
    const auto first_at = record.subspan(field->Offset + 1u, 4);
    std::int32_t first_block = ReadInt32LE(first_at);
    // With 40 blocks, both 41 and -1 are out of range; the field is then treated as having no
    // chain.
    if (first_block > blob_blocks_ || first_block < 0) {
      Log(repair_text::InvalidBlobOffset(slot, record_id, verify_only));
      first_block = 0;
      result_ = false;
    } else if (first_block != 0) {
      const TBlobChainOwner owner{record_id, slot,
                                  ReadInt32LE(record.subspan(field->Offset + 5u, 4))};
      if (!blob_chains_.Verify(verify_only, first_block, options_.AdoptRevisionTags, owner)) {
        result_ = false;
      }
    } else if (presence != 0) {
      // The field claims a value but names no block. Repair clears the presence byte below,
      // leaving it empty.
      Log(repair_text::InvalidBlobOffset(slot, record_id, verify_only));
      result_ = false;
    }
    if (verify_only) continue;
    // Repair writes the block number back whichever branch ran and marks the record as changed,
    // even when nothing was wrong with the field.
    WriteInt32LE(first_block, first_at);
    if (first_block == 0) presence = 0;
    write = true;
  }
}

void TTableRepair::CheckCounters() {
  const bool verify_only = options_.VerifyOnly;
  TDataFileHeader& state = data_file_.State();

  const std::int32_t next_id = verify_only ? running_record_id_ : state.LastRecordID();
  // Repair may have advanced the header's counter during the pass, so the test for the largest
  // value uses the one read at the start.
  const std::int32_t tested_id = verify_only ? running_record_id_ : header_record_id_at_start_;
  if (next_id < largest_record_id_ || tested_id == kLargestCounter) {
    Log(repair_text::InvalidNextRecordID(next_id, verify_only));
    // With a counter of 10 and a largest ID of 15, the line reports 10 and the header is set to
    // 15.
    if (!verify_only) state.SetLastRecordID(largest_record_id_);
    result_ = false;
  }

  const std::int32_t last_auto_inc = state.LastAutoInc();
  // The same two tests as for record IDs: behind the largest value in use, or with none left to
  // give.
  if (last_auto_inc < largest_auto_inc_ || last_auto_inc == kLargestCounter) {
    Log(repair_text::InvalidNextAutoInc(last_auto_inc, verify_only));
    if (!verify_only) state.SetLastAutoInc(largest_auto_inc_);
    result_ = false;
  }

  if (state.RecordCount() != active_records_) {
    // Undeleting was asked for: the new count is its outcome, not a fault.
    if (options_.UndeleteRecords) {
      Log(repair_text::kRecordCountUndeleted);
    } else {
      Log(repair_text::InvalidRecordCount(state.RecordCount(), verify_only));
      result_ = false;
    }
    if (!verify_only) state.SetRecordCount(active_records_);
  }
}

}  // namespace dbe
