// Alter table: the cheapest of three ways to a new structure. Only names, descriptions and
// header settings changed: the definitions and header are rewritten. Only secondary or primary
// indexes changed: those are built again. Anything else: every record is copied into a new
// table, which takes the old one's place only when the copy went to its end.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/cursor/table_definition_checks.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/temporary_password.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/maintenance/alter_value_conversion.h"
#include "dbengine/core/maintenance/table_rebuild.h"
#include "dbengine/core/maintenance/table_record_copy.h"
#include "dbengine/core/maintenance/upgrade_files.h"

namespace dbe {
namespace {

// These causes are handed to DoDataLost together with a field name, an index name or an error
// text.
constexpr std::int32_t kLostOther = 0;
constexpr std::int32_t kLostDuplicateKey = 1;
constexpr std::int32_t kLostConstraint = 2;
constexpr std::int32_t kLostDroppedField = 3;
constexpr std::int32_t kLostConversion = 4;

// ChooseWay tests for these from the last to the first, so an alteration that mixes several kinds
// of change gets the most thorough way it needs.
enum class TAlterWay { kHeaderOnly, kIndexes, kCopy };

// The data-lost questions of one alteration: asked until the callback sets stop_asking.
class TDataLostQuestions {
 public:
  explicit TDataLostQuestions(const TDataCursor& cursor) : cursor_(cursor) {}
  // Once the questions stop, the last answer stays in force: with keep_going_ still true later
  // losses pass silently, with false the alteration ends.
  void Ask(std::int32_t cause, const std::string& context) {
    if (!stop_asking_) cursor_.DoDataLost(cause, context, keep_going_, stop_asking_);
  }
  bool KeepGoing() const { return keep_going_; }

 private:
  const TDataCursor& cursor_;
  bool keep_going_ = true;
  bool stop_asking_ = false;
};

// The new definition with each field numbered by its position and the indexes naming fields by
// those positions; by_old_number maps the caller's numbers (the old fields') to positions.
struct TNewStructure {
  TTableDefinition Definition;
  TTextIndexParams TextParams;
  std::map<std::uint16_t, std::uint16_t> PositionOfNumber;
  // Set when a field's number differs from its new position. Dropping field 2 of 3 leaves the
  // numbers 1 and 3 at positions 1 and 2, so it is set; dropping the last field does not set it,
  // and ChooseWay notices that by the field count.
  bool FieldsMoved = false;
};

void RenumberIndex(TIndexDescriptor& index, const std::map<std::uint16_t, std::uint16_t>& positions,
                   const TDataCursor& cursor) {
  for (std::size_t k = 0; k < index.FieldCount && k < index.FieldNumbers.size(); ++k) {
    std::uint16_t& number = index.FieldNumbers[k];
    // The record's own ID and hash are key parts that belong to no field, so they have no position
    // and keep their numbers.
    if (number == kRecordIDFieldNumber || number == kRecordHashFieldNumber) continue;
    const auto found = positions.find(number);
    // Relies on RaiseError not returning, since found is dereferenced right after. It is reached
    // when an index names a field that the new definition lacks.
    if (found == positions.end()) cursor.RaiseError(LEDRA_OUTOFRANGE, std::to_string(number));
    number = found->second;
  }
}

// Works in a fixed order: the map is built while the fields still carry the caller's numbers, the
// indexes are translated with it, and only then do the fields get their positions as numbers.
// Numbering the fields first would lose the link between old and new.
TNewStructure MakeNewStructure(const TDataCursor& cursor, TTableDefinition definition,
                               const std::optional<TTextIndexParams>& text_params,
                               const TOpenTableDefinition& old) {
  TNewStructure result;
  for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
    TFieldDescriptor& field = definition.Fields[i];
    const auto position = static_cast<std::uint16_t>(i + 1);
    // CopyRecords looks old fields up here, so a field that carries an old field's number receives
    // that field's values.
    result.PositionOfNumber.emplace(field.FieldNumber, position);
    if (field.FieldNumber != position) result.FieldsMoved = true;
  }
  if (definition.PrimaryIndex.FieldCount > 0) {
    RenumberIndex(definition.PrimaryIndex, result.PositionOfNumber, cursor);
  }
  for (TIndexDescriptor& index : definition.SecondaryIndexes) {
    RenumberIndex(index, result.PositionOfNumber, cursor);
  }
  RenumberIndex(definition.TextIndex, result.PositionOfNumber, cursor);
  for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
    definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
  }
  // A counter of -1 asks to keep the table's present one.
  if (definition.LastAutoInc == -1) definition.LastAutoInc = old.Definition.LastAutoInc;
  result.TextParams = old.TextParams;
  if (text_params) {
    // Stop words are taken over even when the list is empty, but a character set without any
    // member leaves the old set in place. Without text_params all three stay as they were.
    result.TextParams.StopWords = text_params->StopWords;
    if (text_params->SpaceChars.any()) result.TextParams.SpaceChars = text_params->SpaceChars;
    if (text_params->IncludeChars.any()) result.TextParams.IncludeChars = text_params->IncludeChars;
  }
  result.Definition = std::move(definition);
  return result;
}

bool IndexDiffers(const TIndexDescriptor& old_index, const TIndexDescriptor& new_index,
                  std::span<const TFieldDescriptor> old_fields,
                  std::span<const TFieldDescriptor> new_fields) {
  bool differ = false;
  // IndexDefsDiffer answers in two ways, by a returned value and through differ; either one counts
  // as a difference.
  return IndexDefsDiffer(old_index, new_index, old_fields, new_fields, differ).has_value() ||
         differ;
}

// Goes from the changes that need a copy down to those that need only new indexes, and returns at
// the first match. The order matters: an index change found first would hide a field change that
// only a copy can carry out.
TAlterWay ChooseWay(TDataCursor& cursor, const TOpenTableDefinition& old,
                    const TNewStructure& next) {
  const TTableDefinition& from = old.Definition;
  const TTableDefinition& to = next.Definition;
  // Passwords are compared only when the new table is encrypted, so a leftover password on a plain
  // table forces no copy. The field count is tested here because the loop below indexes both lists
  // with the same i.
  if (from.Encrypted != to.Encrypted || (to.Encrypted && from.Password != to.Password) ||
      from.IndexPageSize != to.IndexPageSize || from.BlobBlockSize != to.BlobBlockSize ||
      from.LocaleId != to.LocaleId || from.Fields.size() != to.Fields.size() ||
      next.FieldsMoved) {
    return TAlterWay::kCopy;
  }
  for (std::size_t i = 0; i < from.Fields.size(); ++i) {
    if (FieldDefsDiffer(from.Fields[i], to.Fields[i])) return TAlterWay::kCopy;
  }
  // The text index's words are made by the copy.
  if (old.TextParams != next.TextParams ||
      IndexDiffers(cursor.GetIndexDesc(kTextIndexEntry), to.TextIndex, from.Fields, to.Fields)) {
    return TAlterWay::kCopy;
  }
  // Index 0 is the primary one and secondary indexes count from 1. Equal counts are needed before
  // the loop below may ask for each number.
  if (static_cast<std::size_t>(cursor.GetIndexCount()) != to.SecondaryIndexes.size() ||
      IndexDiffers(cursor.GetIndexDesc(0), to.PrimaryIndex, from.Fields, to.Fields)) {
    return TAlterWay::kIndexes;
  }
  for (std::size_t i = 0; i < to.SecondaryIndexes.size(); ++i) {
    if (IndexDiffers(cursor.GetIndexDesc(static_cast<std::int32_t>(i + 1)), to.SecondaryIndexes[i],
                     from.Fields, to.Fields)) {
      return TAlterWay::kIndexes;
    }
  }
  return TAlterWay::kHeaderOnly;
}

// Copies of the open table's three files taken before its indexes are rebuilt, put back when
// the rebuild stops or fails, so that records the rebuild removed come back with their keys.
class TTablePreImage {
 public:
  TTablePreImage(TDataTable& table, TDataDirectory& directory)
      : table_(table),
        directory_(directory),
        copy_(directory, FreshTableName(directory, "_alter")) {
    try {
      // Buffered changes have to reach the files first, or the copies would miss them.
      table.FlushBuffers(false, false, false, false, true);
      const bool in_memory = directory.IsMemory();
      table.DataFile().CopyOut(copy_.Data(), in_memory, 0, 0, nullptr, nullptr);
      table.IndexFile().CopyOut(copy_.Index(), in_memory, 0, 0, nullptr, nullptr);
      if (table.HasBlobFields()) {
        table.BlobFile().CopyOut(copy_.Blob(), in_memory, 0, 0, nullptr, nullptr);
      }
    } catch (...) {
      // No destructor runs for a copy left half made (a full disk).
      copy_.DeleteQuietly();
      throw;
    }
  }
  // Also runs after KeepIndexAsBackup has taken the index copy away; it then clears the copies
  // that remain.
  ~TTablePreImage() { copy_.DeleteQuietly(); }
  TTablePreImage(const TTablePreImage&) = delete;
  TTablePreImage& operator=(const TTablePreImage&) = delete;

  void PutBack(TDataCursor& cursor) {
    const bool in_memory = directory_.IsMemory();
    table_.DataFile().CopyIn(copy_.Data(), in_memory, 0, nullptr, nullptr);
    table_.IndexFile().CopyIn(copy_.Index(), in_memory, 0, nullptr, nullptr);
    if (table_.HasBlobFields()) table_.BlobFile().CopyIn(copy_.Blob(), in_memory, 0, nullptr, nullptr);
    // The open table and cursor still hold the state of the abandoned rebuild, so it is read again
    // from the restored files.
    cursor.ReloadTableState(true, true, true);
  }

  // The old index file stays under the backup extension.
  void KeepIndexAsBackup(const TTableFiles& table_files) {
    TDataEngine& engine = directory_.Session().DataEngine();
    // Swaps the extension by length: the index extension is cut from the end of the table's index
    // file name and the backup extension put in its place.
    const std::string backup = table_files.Index();
    TUpgradeFiles(engine, directory_.IsMemory())
        .Replace(copy_.Index(), backup.substr(0, backup.size() - engine.IndexExtension.size()) +
                                    engine.IndexBackupExtension);
  }

 private:
  // Only references are held, so the table and the directory must outlive the copies.
  TDataTable& table_;
  TDataDirectory& directory_;
  TTableFiles copy_;
};

}  // namespace

// One alteration of an open table.
class TAlterRun {
 public:
  TAlterRun(TDataCursor& cursor, TOpenTableDefinition old, TNewStructure next, bool no_backup)
      : cursor_(cursor), old_(std::move(old)), next_(std::move(next)), no_backup_(no_backup),
        questions_(cursor) {}

  // Position i + 1 is the right stored field because ChooseWay allows this way only when no field
  // moved and the field count is the same. The descriptors change in the state first, and
  // WriteHeader then flushes everything together.
  void HeaderOnly() {
    TDataFileHeader& state = cursor_.Table()->DataFile().State();
    const TTableDefinition& to = next_.Definition;
    for (std::size_t i = 0; i < to.Fields.size(); ++i) {
      state.UpdateFieldDescriptor(static_cast<std::int32_t>(i + 1), to.Fields[i]);
    }
    StoreIndexNames();
    WriteHeader();
  }

  // The copies are taken before the first index is dropped. An exception and a stop by the
  // callback both put the old files back; the exception travels on, while a stop returns normally
  // with the table as before. The new header settings are written only after all indexes are
  // built.
  void RebuildIndexes() {
    TDataTable& table = *cursor_.Table();
    TTablePreImage pre_image(table, *cursor_.Directory());
    bool completed = false;
    try {
      completed = ChangeIndexes();
    } catch (...) {
      pre_image.PutBack(cursor_);
      throw;
    }
    if (!completed) {
      pre_image.PutBack(cursor_);
      return;
    }
    WriteHeader();
    // Has to happen before pre_image goes out of scope, because its destructor deletes the copied
    // files.
    if (!no_backup_) pre_image.KeepIndexAsBackup(TTableFiles(*cursor_.Directory(), cursor_.TableName()));
  }

  // Fills a new table under a temporary name and leaves the old one untouched. A failure or a
  // refusal by the callback deletes the temporary table, and replace_with_ then stays empty.
  void CopyAll() {
    TDataDirectory& directory = *cursor_.Directory();
    const std::string temp_name = FreshTableName(directory, "_alter");
    TDataSession& session = cursor_.GetSession();
    try {
      // Declared before target and therefore destroyed after it, so the password covers the whole
      // life of the new table's cursor.
      const TTemporaryPassword password(session, next_.Definition.Password,
                                        next_.Definition.Encrypted);
      TDataCursor target(directory);
      target.SetTableName(temp_name);
      target.SetDisplayName(cursor_.TableName());
      target.Exclusive = true;
      target.CreateTable(next_.Definition, true, true, next_.TextParams);
      CopyRecords(target);
      // The new table must be closed before its files can be deleted or moved to the old name.
      target.Close();
    } catch (...) {
      DeleteTableQuietly(directory, temp_name);
      throw;
    }
    if (!questions_.KeepGoing()) {
      DeleteTableQuietly(directory, temp_name);
      return;
    }
    // Set as the very last step: a name here tells ReplaceTable that the copy is complete.
    replace_with_ = temp_name;
  }

  // After the cursor closed: the copy takes the old table's place.
  void ReplaceTable() {
    // The header and index ways, as well as a copy that was stopped, leave no name and end here.
    if (replace_with_.empty()) return;
    TDataDirectory& directory = *cursor_.Directory();
    const TTableFiles files(directory, cursor_.TableName());
    // The old files are deleted or renamed first, as the copy needs their name. A table in memory
    // gets no backup even when one was asked for.
    if (no_backup_ || directory.IsMemory()) {
      files.Delete();
    } else {
      files.RenameToBackup();
    }
    TTableFiles(directory, replace_with_).MoveTo(files);
  }

 private:
  // Only what a header-only change can differ in: the secondary indexes' names. The rest of
  // each stored definition (its place in the index file) stays.
  void StoreIndexNames() {
    const TTableDefinition& to = next_.Definition;
    for (std::size_t i = 0; i < to.SecondaryIndexes.size(); ++i) {
      const auto number = static_cast<std::int32_t>(i + 1);
      TIndexDescriptor stored = cursor_.GetIndexDesc(number);
      // Indexes with an unchanged name are not stored again.
      if (stored.Name == to.SecondaryIndexes[i].Name) continue;
      stored.Name = to.SecondaryIndexes[i].Name;
      // In place: storing a definition anew would start an empty tree.
      cursor_.Table()->IndexFile().UpdateIndexDescriptor(number, stored);
    }
  }

  void WriteHeader() {
    const TTableDefinition& to = next_.Definition;
    // The counter goes into the state before the flush at the end, which writes it with the other
    // settings.
    cursor_.Table()->DataFile().State().SetLastAutoInc(to.LastAutoInc);
    cursor_.WriteHeaderSettings(to.LocaleId, to.UserMajorVersion, to.UserMinorVersion,
                                to.Description, to.Encrypted, to.Password);
    cursor_.FlushBuffers(true, false, true, true, true);
  }

  // The indexes from the first that differs on are dropped and built again from the new
  // definitions; false when the data-lost callback stopped a build.
  bool ChangeIndexes() {
    // Index numbers follow from position, so everything behind the first difference has to go as
    // well. With old indexes A, B, C and new ones A, C, first becomes 1: numbers 3 and 2 are
    // dropped, A is kept, and C is built again as number 2.
    const TTableDefinition& from = old_.Definition;
    const TTableDefinition& to = next_.Definition;
    std::size_t first = 0;
    while (first < to.SecondaryIndexes.size() &&
           first < static_cast<std::size_t>(cursor_.GetIndexCount()) &&
           !IndexDiffers(cursor_.GetIndexDesc(static_cast<std::int32_t>(first + 1)),
                         to.SecondaryIndexes[first], from.Fields, to.Fields)) {
      ++first;
    }
    // Runs from the highest number down, so that dropping one index does not shift those still to
    // be dropped.
    for (std::int32_t index = cursor_.GetIndexCount(); index > static_cast<std::int32_t>(first);
         --index) {
      cursor_.DropIndex(index, false);
    }
    if (IndexDiffers(cursor_.GetIndexDesc(0), to.PrimaryIndex, from.Fields, to.Fields)) {
      // A default primary index is not dropped, as it is no index the table's definition asked
      // for.
      if (!cursor_.HasDefaultPrimaryIndex()) cursor_.DropIndex(0, to.PrimaryIndex.FieldCount == 0);
      if (to.PrimaryIndex.FieldCount > 0) {
        cursor_.AddPrimaryIndex(to.PrimaryIndex, false);
        // A default primary index still in place after the call shows that the build was stopped.
        if (cursor_.HasDefaultPrimaryIndex()) return false;
      }
    }
    for (std::size_t i = first; i < to.SecondaryIndexes.size(); ++i) {
      const auto before = cursor_.GetIndexCount();
      cursor_.AddSecondaryIndex(to.SecondaryIndexes[i], false);
      // An unchanged count is the sign that this build was stopped; the caller then restores the
      // files.
      if (cursor_.GetIndexCount() == before) return false;
    }
    return true;
  }

  // Every live record of the old table, in physical order, into the new one.
  void CopyRecords(TDataCursor& target) {
    target.KeepRecordIDs = true;
    target.NoTriggers = true;
    const std::vector<TFieldDescriptor>& old_fields = old_.Definition.Fields;
    const std::vector<TFieldDescriptor>& new_fields = next_.Definition.Fields;
    // Both record buffers are allocated once and reused for each slot; the sizes differ when the
    // structure changed.
    std::vector<std::uint8_t> old_record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    std::vector<std::uint8_t> new_record(static_cast<std::size_t>(target.GetRecordSize()));
    std::vector<std::uint8_t> value;
    std::vector<std::uint8_t> converted;
    const std::int32_t slots = cursor_.GetRecordSlotCount();
    TCursorProgress progress(cursor_, slots);
    TDataFile& data_file = cursor_.Table()->DataFile();
    for (std::int32_t slot = 1; slot <= slots && questions_.KeepGoing(); ++slot) {
      // Slots without a live record are skipped, so the new table has no gaps where the old one
      // had deleted records.
      if (!ReadLiveRecord(data_file, slot, old_record)) continue;
      target.InitRecord(new_record);
      // Has to follow InitRecord, which prepares the buffer. Carrying the four RecordID bytes
      // over, with KeepRecordIDs set above, keeps each record's identity in the new table.
      std::copy_n(old_record.begin() + kRecordIDAt, 4, new_record.begin() + kRecordIDAt);
      for (const TFieldDescriptor& old_field : old_fields) {
        const auto found = next_.PositionOfNumber.find(old_field.FieldNumber);
        if (found == next_.PositionOfNumber.end()) {
          // Asked for each dropped field of each record, until the callback ends the questions or
          // the copy.
          questions_.Ask(kLostDroppedField, old_field.Name);
          continue;
        }
        // Positions count from 1 and the vector from 0.
        const TFieldDescriptor& new_field = new_fields[found->second - 1u];
        const bool old_blob = old_field.DataType == kDataTypeBlob;
        // BLOB to BLOB goes around the conversion, since the record holds only a reference and the
        // content lies in the BLOB file.
        if (old_blob && new_field.DataType == kDataTypeBlob) {
          CopyBlobValue(cursor_, old_field.FieldNumber, old_record, target, new_field.FieldNumber,
                        new_record);
          continue;
        }
        value.assign(old_field.PhysicalSize, 0);
        // A true result is the NULL case, so value holds nothing to convert and the new field
        // becomes NULL too.
        if (cursor_.GetTableField(old_field.FieldNumber, old_record, value)) {
          target.PutTableField(new_field.FieldNumber, new_record, std::nullopt);
        } else if (ConvertFieldValue(old_field, value, new_field, converted)) {
          target.PutTableField(new_field.FieldNumber, new_record,
                               std::span<const std::uint8_t>(converted));
        } else {
          // A value that cannot be converted becomes NULL, and the record is still copied unless
          // the callback ends the run.
          target.PutTableField(new_field.FieldNumber, new_record, std::nullopt);
          questions_.Ask(kLostConversion, new_field.Name);
        }
      }
      // A question asked inside the field loop may have ended the run; leaving here keeps the
      // record from being appended.
      if (!questions_.KeepGoing()) break;
      Append(target, new_record);
      // Releases the BLOBs opened in the old table for this record before the next slot is read.
      cursor_.FreeAllBlobs(false);
      progress.Report(slot);
    }
    // The counters need no setting now, because CopyAll deletes the unfinished table.
    if (!questions_.KeepGoing()) return;
    TDataFileHeader& state = target.Table()->DataFile().State();
    // Raises the counter but does not lower it: if the copied records brought it to 120 and the
    // definition says 100, it stays at 120.
    if (state.LastAutoInc() < next_.Definition.LastAutoInc) {
      state.SetLastAutoInc(next_.Definition.LastAutoInc);
    }
    // Taken from the old table and not from the copied records, whose highest RecordID can be
    // lower when the newest records were deleted.
    state.SetLastRecordID(old_.LastRecordID);
    target.FlushBuffers(true, false, true, true, true);
    progress.Finish();
  }

  static bool ReadLiveRecord(TDataFile& data_file, std::int32_t slot,
                             std::vector<std::uint8_t>& record) {
    const TRecordHandle stored(data_file, slot);
    if (stored->GetRecordStatus() != kRecordActive && stored->GetRecordStatus() != kRecordQueryWritten) return false;
    // Clearing first matters when the stored slot is shorter than the buffer: otherwise bytes of
    // the previous record would remain at its end.
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    std::copy_n(stored.Bytes().begin(), std::min(record.size(), stored.Bytes().size()),
                record.begin());
    return true;
  }

  void Append(TDataCursor& target, std::vector<std::uint8_t>& record) {
    try {
      target.AppendRecord(record, false, true, false, true, false);
    } catch (const ELEDRAEngineError& error) {
      // The refused record was not stored, so the BLOBs opened for it in the new table are
      // released before the question is asked.
      target.FreeAllBlobs(false);
      switch (error.ErrorCode()) {
        case LEDRA_KEYVIOL:
          questions_.Ask(kLostDuplicateKey, error.ErrorIndexName());
          break;
        case LEDRA_MINVALERR:
        case LEDRA_MAXVALERR:
        case LEDRA_REQDERR:
          questions_.Ask(kLostConstraint, error.ErrorFieldName());
          break;
        // The shift by 8 compares groups of 256 codes: 8961 belongs to group 35 and 12035 to group
        // 47. Codes from the same group as LEDRA_KEYVIOL cost one record, and the rest are thrown
        // on to CopyAll, which deletes the new table.
        default:
          // Only a refusal of this record costs this record; a file that cannot take more
          // (full, unwritable) ends the alteration with the table as it was.
          if ((error.ErrorCode() >> 8) != (LEDRA_KEYVIOL >> 8)) throw;
          questions_.Ask(kLostOther, error.what());
      }
    }
  }

  TDataCursor& cursor_;
  // Both structures are owned here because the run outlives the block in AlterTable that built
  // them.
  TOpenTableDefinition old_;
  TNewStructure next_;
  bool no_backup_;
  TDataLostQuestions questions_;
  std::string replace_with_;
};

void TDataCursor::AlterTable(TTableDefinition definition,
                             const std::optional<TTextIndexParams>& text_params, bool no_backup) {
  directory_->CommitBeforeMaintenance();
  CheckClosed();
  CheckExclusive();
  CheckWritable();
  // Rounded before anything is compared: a requested 4090 becomes 4096, and against a stored 4096
  // ChooseWay then sees no change and needs no copy.
  definition.IndexPageSize = RoundUpToMultiple(definition.IndexPageSize, 8);
  definition.BlobBlockSize = RoundUpToMultiple(definition.BlobBlockSize, 8);
  // A remote table hands the whole alteration over here, before any local file is opened.
  if (remote_) return RemoteAlterTable(definition, text_params, no_backup);
  OpenCursor();
  // Lives outside the block below because ReplaceTable needs it after the cursor has closed.
  std::optional<TAlterRun> run;
  {
    // Closes the cursor at the end of the block and also when a step throws.
    TCloseOnExit close(*this);
    TOpenTableDefinition old = DefinitionOfOpenTable(*this);
    TNewStructure next = MakeNewStructure(*this, std::move(definition), text_params, old);
    // The new definition is checked before the first change to the table, so a bad one leaves it
    // as it was.
    CheckTableDefinition(next.Definition);
    // Decided before the next line moves old and next away.
    const TAlterWay way = ChooseWay(*this, old, next);
    run.emplace(*this, std::move(old), std::move(next), no_backup);
    switch (way) {
      case TAlterWay::kHeaderOnly: run->HeaderOnly(); break;
      case TAlterWay::kIndexes: run->RebuildIndexes(); break;
      case TAlterWay::kCopy: run->CopyAll(); break;
    }
  }
  // Runs after the block has closed the cursor, since the files of an open table could not be
  // renamed or deleted. It does nothing unless CopyAll finished.
  run->ReplaceTable();
}

}  // namespace dbe
