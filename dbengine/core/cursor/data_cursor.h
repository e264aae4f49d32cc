// A cursor on one table of a database directory: one user's view of a table whose files,
// buffers and locks live in the shared table state. It registers with its directory when made
// and unregisters when freed; the directory closes it when the directory goes first. It owns
// its name, flags, field list and callbacks; it reads and writes field values in record
// buffers through them and notices other writers by the files' change counters.
// Used from one thread at a time, as its directory.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/md5.h"
#include "dbengine/core/records/blob_buffer.h"
#include "dbengine/core/cursor/computed_field_evaluator.h"
#include "dbengine/core/cursor/cursor_callbacks.h"
#include "dbengine/core/cursor/cursor_filter_hooks.h"
#include "dbengine/core/records/field_list.h"
#include "dbengine/core/records/record_caching.h"
#include "dbengine/core/records/stored_blobs.h"
#include "dbengine/core/btree/index_navigator.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/btree/natural_navigator.h"
#include "dbengine/core/cursor/stream_error_callback.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/core/textindex/text_index_params.h"
#include "dbengine/core/engine/component_attachment.h"
#include "dbengine/core/engine/data_locale.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/directory_client.h"
#include "dbengine/core/format/blob_read_ahead.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"

namespace dbe {

class TDataDirectory;
class TDataSession;
class TDataTable;
class TLinkedResult;
class TRemoteCall;
class TTextWordRules;
struct TDataHeaderSettings;
struct TDefinitionFault;
struct TDelimitedTextFormats;
struct TTableDefinition;

// The whole text as a decimal integer; classlib::EConvertError otherwise.
std::int64_t DecimalIntegerText(const std::string& text);

class TDataCursor final : public TDirectoryClient {
 public:
  explicit TDataCursor(TDataDirectory& directory);
  // Closes (errors are not passed on from here) and unregisters.
  ~TDataCursor();

  // --- Names ---------------------------------------------------------------------------------
  // The name loses its folder and the data extension; 60 characters stay. 10031 while open.
  void SetTableName(const std::string& name);
  // Any time, unchecked: messages name the table by it when it is set.
  void SetDisplayName(const std::string& name) { display_name_ = name; }
  // The display name when set, else the table name.
  std::string GetTableName() const;
  // The component layer's wrapper of this cursor's records (the trigger hooks make it); freed
  // first on destruction.
  std::unique_ptr<TComponentAttachment> ComponentAttachment;
  const std::string& TableName() const { return table_name_; }

  // --- Life cycle ----------------------------------------------------------------------------
  // Opens the named table through the directory and builds the field list; nothing while open.
  // A failure closes again and is passed on.
  void OpenCursor();
  // Releases the table through the directory and forgets the fields and callbacks; nothing
  // while closed. A failure on the way (a last write that does not fit) still releases the
  // table, then is passed on.
  void CloseCursor(bool release = true);
  // SetTableName, the exclusive flag, then OpenCursor.
  void Open(const std::string& table_name, bool exclusive);
  void Close() { CloseCursor(true); }

  bool Active() const { return table_ != nullptr; }
  TDataTable* Table() const { return table_; }
  TDataDirectory* Directory() const { return directory_; }
  TDataSession& GetSession() const;
  // The session's percentage between two progress reports.
  std::int32_t GetProgressStep() const;

  // Set by the caller while closed. ReadOnly is forced on by a read-only table.
  bool Exclusive = false;
  bool ReadOnly = false;
  bool TemporaryTable = false;
  // The table name came from the directory's GetTempTableName just now, which found no table
  // or file of that name: the next CreateTable does not look for one again (and clears it).
  bool TempNameChecked = false;
  // Opened without the header checks (alter) or for repair: field access then checks each
  // field against the record size.
  bool OpeningForRepair = false;
  bool OpeningForAlter = false;
  // Verify and repair: the definitions the table was made with, in any order (empty: not
  // known). Stored definitions that differ from them are damaged, and a repair puts them back
  // where the header still tells the record layout (TRepairOptions::KnownFields). Local only.
  std::vector<TFieldDescriptor> KnownFields;
  // Set by query statements: CheckForChanges skips its test.
  bool ChangeChecksOff = false;

  // --- Create table --------------------------------------------------------------------------
  // Checks every definition (nothing is made when one fails), completes offsets and key sizes,
  // adds the RecordID primary index when none has fields and the text index's settings, and
  // makes the table's files under the cursor's table name. Requires a closed (10031),
  // exclusive (10253), writable (11013) cursor; an existing table gives 13060 unless
  // replace_existing. Leaves the cursor open on the new table when open_afterwards.
  // text_params: the text index's stop words and character sets; none: the engine's defaults.
  void CreateTable(TTableDefinition definition, bool replace_existing, bool open_afterwards,
                   const std::optional<TTextIndexParams>& text_params = std::nullopt);
  // Checks and completes the definition as CreateTable does; raises the first fault.
  void CheckTableDefinition(TTableDefinition& definition) const;
  // Converts a table of an older format (0 to 5) to the current one; a current table only gets
  // its log line. Same preconditions as CreateTable; 10498 for an old encrypted table.
  void UpgradeTable();
  // A data file whose header or definitions the disk damaged past reading is given them again
  // from KnownFields (in the table's order), the settings, and the block sizes the table's
  // BLOB and index files still tell; its whole record slots stay as they are, for a repair to
  // check next. Returns the records found sound. Same preconditions as UpgradeTable; 8961 when
  // the known fields do not lay out the file's records, or for a remote table. Requires: the
  // caller keeps a copy of the damaged file, which is rewritten in place.
  std::int32_t RebuildDataHeader(const TDataHeaderSettings& settings);
  bool IndexExists(const std::string& name) const;
  void CheckClosed() const;
  void CheckExclusive() const;
  void CheckWritable() const;

  // --- Text-index parameters -----------------------------------------------------------------
  // Read once per open from the index file, or the engine's defaults when it has none; a
  // remote cursor asks the server (REQUEST_TEXTINDEXPARAMS). A store still owed stays owed.
  void LoadTextIndexParams();
  // Reads them from the index file's chain, or takes the engine's defaults; clears the changed
  // flag. 8965 for a damaged chain.
  void ReadTextIndexParams();
  const TTextIndexParams& GetTextIndexParams();
  const std::vector<std::string>& GetStopWords() { return GetTextIndexParams().StopWords; }
  TCharSet GetSpaceChars() { return GetTextIndexParams().SpaceChars; }
  TCharSet GetIncludeChars() { return GetTextIndexParams().IncludeChars; }
  // Marks them changed: closing writes them into the index file.
  void SetTextIndexParams(const TTextIndexParams& params);
  // Writes them when changed (a new table's defaults are made here when nothing asked for them
  // before); a remote cursor sends them to the server, which writes them into its index file
  // at once.
  void StoreTextIndexParams();
  // A new or emptied table's file holds no parameters and owes the defaults, which nothing has
  // asked for yet: they are made when first needed.
  bool TextIndexDefaultsOwed() const { return text_params_changed_ && !text_params_; }
  // The text-index block of remote requests and replies: stop-word count (-1: no list given),
  // each word, the space set and the include set, each set a string of its member characters.
  static void WriteTextIndexParams(TRemoteCall& call,
                                   const std::optional<TTextIndexParams>& params);
  static void WriteTextIndexParams(TRequestBuffer& out,
                                   const std::optional<TTextIndexParams>& params);
  // Nothing for a count of -1; 15002 for a block that is cut short or counts more words than
  // it can hold.
  static std::optional<TTextIndexParams> ReadReplyTextIndexParams(TReplyReader& reply);

  // --- Header information (defined in the maintenance layer) ---------------------------------
  // The table's 512-byte data header, open or closed (closed: read from the data file each
  // call; older formats laid out as a current header), and the password that opens an
  // encrypted table. 12036 for a file that is not a table of this engine, 10498 when the
  // password is missing.
  void GetDataHeader(std::span<std::uint8_t, 512> header, std::string& password);
  // Each from the table state when open, else from GetDataHeader.
  std::int32_t GetLastAutoIncValue();
  std::int32_t GetBlobBlockSize();
  std::int32_t GetBlobDataSize();  // the block size less the block header
  std::int32_t GetIndexPageSize();
  std::int32_t GetIndexPageDataSize();  // the page size less the page header
  std::uint32_t GetLocaleID();
  std::uint16_t GetUserMajorVersion();
  std::uint16_t GetUserMinorVersion();
  std::string GetDescription();
  // The last update as a date-time value (days since 1899-12-30).
  double GetLastUpdated();
  // The data header's encryption flag.
  bool IsEncrypted();
  // Open: the password the table was opened under (empty for a plain table); closed: the one
  // reading its header needed. Never logged or shown.
  std::string GetPassword();
  // The open table's index / BLOB file header (512 bytes); false when closed or, for the BLOB
  // header, without BLOB fields.
  bool GetIndexHeader(std::span<std::uint8_t, 512> header) const;
  bool GetBlobHeader(std::span<std::uint8_t, 512> header) const;
  // Writes the settings into the open table's data header (nothing while closed); an encrypted
  // table's check value comes from the password.
  void WriteHeaderSettings(std::uint32_t locale_id, std::uint16_t user_major,
                           std::uint16_t user_minor, const std::string& description,
                           bool encrypted, const std::string& password);
  // --- Table maintenance (defined in the maintenance layer) -----------------------------------
  // Rewrites a closed (10031), exclusive (10253), writable (11013) table in the order of the
  // named index (empty: the primary index) without the space of deleted records; RecordIDs and
  // RecordHashes stay. The old files go under the backup extensions unless no_backup. A failure
  // leaves the table as it was.
  void OptimizeTable(const std::string& index_name, bool no_backup);
  // Copies every record of the open table into a new table (replacing one of that name) of the
  // destination: empty the table's own directory, "Memory" the in-memory database, else a
  // folder. Hidden fields stay behind; without copy_indexes only the RecordID index is made.
  void CopyTable(const std::string& destination, const std::string& table_name,
                 bool copy_indexes);
  // Removes every record and key of the open, exclusive, writable table.
  void EmptyTable();
  // The closed table's files (10031 while open; 12036 and 10498 from the data header).
  void DeleteTable();
  void RenameTable(const std::string& new_name);
  // The closed table's files take the backup extensions, replacing older backups.
  void RenameToBackup();
  // The closed table's files move into the directory under the name.
  void MoveTableTo(TDataDirectory& target, const std::string& name);
  // A copy of the open table's index file in the directory, and its return.
  void BeginIndexBackup(TDataDirectory& target);
  void EndIndexBackup(TDataDirectory& target, bool skip_restore, bool remove);
  // Gives the closed (10031), exclusive (10253), writable (11013) table a new structure: the
  // header only, the changed indexes, or every record copied into a new table that takes the
  // old one's place. Each new field carries as its number the old field whose values it
  // receives (a number no old field has: a new field); index definitions name fields by these
  // numbers. LastAutoInc -1 keeps the table's. text_params: none keeps the table's, an empty
  // character set keeps that set. Values and records that cannot be carried over go to the
  // data-lost callback (causes 0 other, 1 duplicate key, 2 constraint, 3 dropped field,
  // 4 conversion), whose keep_going false stops: the table then stays as it was.
  void AlterTable(TTableDefinition definition, const std::optional<TTextIndexParams>& text_params,
                  bool no_backup);

  // --- Full-text index ----------------------------------------------------------------------
  // The upkeep record changes call (write lock held): the keys of the words of every indexed
  // string and memo field of the record. A memo's value is read through the BLOB fields of
  // blob_values when given (the caller's record, naming the open buffers about to be written),
  // else of the record; either way before the chains are rewritten or emptied.
  void AddRecordTextWords(std::span<const std::uint8_t> record, std::int32_t record_slot,
                          std::span<const std::uint8_t> blob_values = {});
  // True when any key changed.
  bool UpdateRecordTextWords(std::span<const std::uint8_t> old_record,
                             std::span<const std::uint8_t> new_record, std::int32_t record_slot,
                             std::span<const std::uint8_t> new_blob_values = {});
  void DeleteRecordTextWords(std::span<const std::uint8_t> record);
  // The same for one field's text.
  void AddFieldTextWords(std::uint16_t field_number, std::int32_t record_slot,
                         std::int32_t record_id, std::string_view text);
  void RemoveFieldTextWords(std::uint16_t field_number, std::int32_t record_id,
                            std::string_view text);
  bool UpdateFieldTextWords(std::uint16_t field_number, std::int32_t record_slot,
                            std::int32_t old_record_id, std::string_view old_text,
                            std::int32_t new_record_id, std::string_view new_text);
  // After the index file was emptied: the words of every record again, and the parameters
  // marked for writing back.
  void RebuildTextIndexWords();
  // False as soon as a word of an indexed string field has no key pointing at the record.
  bool CheckRecordTextWords(std::span<const std::uint8_t> record, std::int32_t record_slot);
  // TEXTSEARCH and TEXTOCCURS on one record's field text.
  bool TextSearch(const std::string& field_name, std::string_view text,
                  std::string_view search_text);
  std::int32_t TextOccurs(const std::string& field_name, std::string_view text,
                          std::string_view search_text);
  // TEXTSEARCH answered from the index under a read lock: records gets one bit per record
  // slot, set for each record whose field holds every word of the search text.
  void TextSearchRecords(std::uint16_t field_number, std::string_view search_text,
                         TDataBitmap& records);
  // The optimizer's estimate of the records a text search passes.
  std::int32_t EstimateTextSearchCount(std::uint16_t field_number, std::string_view search_text);

  // --- Change detection ----------------------------------------------------------------------
  void StoreChangeCounts();
  // False for an exclusive table; else whether a file's change counter moved since stored.
  bool HasTableChanged() const;
  // Takes note of a change: stores the counters. True when there was one.
  bool CheckForChanges();

  // --- Field access --------------------------------------------------------------------------
  // Both return the NULL state and copy the value into value when it is not empty. 9985 for a
  // field number with no field, 8961 for a field that does not lie inside the record.
  bool GetField(std::int32_t field_number, std::span<const std::uint8_t> record,
                std::span<std::uint8_t> value) const;
  bool GetTableField(std::int32_t field_number, std::span<const std::uint8_t> record,
                     std::span<std::uint8_t> value) const;
  // value nullopt writes NULL. A computed field is written only with computed_write.
  void PutField(std::int32_t field_number, std::span<std::uint8_t> record,
                std::optional<std::span<const std::uint8_t>> value, bool computed_write = false,
                bool blob_empty = false);
  void PutTableField(std::int32_t field_number, std::span<std::uint8_t> record,
                     std::optional<std::span<const std::uint8_t>> value,
                     bool blob_empty = false) const;
  // The same for a field the caller has looked up (GetTableFieldDesc) already.
  void PutTableField(const TFieldDescriptor& field, std::span<std::uint8_t> record,
                     std::optional<std::span<const std::uint8_t>> value,
                     bool blob_empty = false) const;

  // --- Field list and computed fields -------------------------------------------------------
  // Checks (computed fields allowed, offsets kept) and installs a query result's fields with
  // their computed fields behind the stored record. Raises the check's code.
  void SetFieldDefs(std::vector<TFieldDescriptor> fields);
  // Writes every computed field of the record from the connected evaluator; 10000 naming the
  // field when a computed field has an expression and no evaluator is connected.
  void ComputeFields(std::span<std::uint8_t> record);
  // Not owned; the query language connects its evaluator here.
  TComputedFieldEvaluator* ComputedFieldEvaluator = nullptr;

  // --- Field and index lookup ----------------------------------------------------------------
  // 9985 naming the number when there is none.
  const TFieldDescriptor& GetFieldDesc(std::int32_t field_number) const {
    // Most lookups name a field by its position, which no system field's number is.
    if (FieldNumbersArePositions()) {
      if (const TFieldDescriptor* field = fields_.ByPosition(field_number)) return *field;
    }
    return SystemOrNumberedFieldDesc(field_number);
  }
  const TFieldDescriptor& GetFieldDescByIndex(std::int32_t position) const;
  const TFieldDescriptor& FindFieldDescByNumber(std::int32_t field_number) const;
  // The table's definition (RecordID and RecordHash by their numbers); 9985 when none.
  const TFieldDescriptor& GetTableFieldDesc(std::int32_t field_number) const;
  // 9985 naming the name when no cursor field has it (letter case ignored).
  const TFieldDescriptor& FindField(const std::string& name) const;
  // "RecordID" and "RecordHash" give the system fields; nothing when no field has the name.
  std::optional<TFieldDescriptor> FindTableField(const std::string& name) const;
  // 9985 when no table field has the name.
  std::int32_t GetTableFieldNumber(const std::string& name) const;
  // The table field the named cursor field comes from; nothing when it has no source.
  std::optional<TFieldDescriptor> GetSourceField(const std::string& name) const;
  bool FieldExists(const std::string& name) const;
  std::int32_t GetFieldCount() const { return fields_.Count(); }
  // The table's own field definitions, in order (none while closed).
  std::span<const TFieldDescriptor> GetTableFieldDescs() const;
  std::int32_t GetRecordSize() const { return fields_.RecordSize(); }
  std::int32_t GetBlobFieldCount() const;
  const TFieldList& Fields() const { return fields_; }
  // 0 the primary index, 1..30 the secondary indexes, 31 the text index.
  const TIndexDescriptor& GetIndexDesc(std::int32_t index_number) const;
  std::uint32_t Locale() const { return locale_; }
  // The engine's sort table of the table's locale, taken when the cursor opens on a local table
  // (all zero while closed).
  const TSortTable& SortTable() const { return sort_table_; }

  // --- Callbacks -----------------------------------------------------------------------------
  // A null function switches the report off. Closing clears all four.
  void SetStepProgressCallback(void* user_data, TStepProgressCallback callback);
  void SetLogCallback(void* user_data, TLogCallback callback);
  void SetProgressCallback(void* user_data, TProgressCallback callback);
  void SetDataLostCallback(void* user_data, TDataLostCallback callback);
  void DoStepProgress(const std::string& text, std::int32_t percent) const;
  void DoLog(const std::string& line) const;
  void DoProgress(std::int32_t percent) const;
  // keep_going and stop_asking stay as they are without a callback.
  void DoDataLost(std::int32_t cause, const std::string& context, bool& keep_going,
                  bool& stop_asking) const;

  // --- Index selection ------------------------------------------------------------------------
  static constexpr std::int32_t kNoIndex = 255;
  // Makes the index active (0 primary, 1..30 secondary, 31 text, kNoIndex natural order by
  // physical record number) with no range and no position: callers position afterwards. 8961
  // for an index the definitions do not hold or cannot key.
  void SelectIndex(std::int32_t index_number);
  // Natural order is active: bookmarks are 4-byte physical record numbers and record numbers 0.
  bool InNaturalOrder() const { return natural_ != nullptr; }
  // SelectIndex, then to the beginning.
  void SetIndexNumber(std::int32_t index_number);
  // The primary index for an empty name; nothing when the name is the active index's; 10022
  // naming an index no definition bears.
  void SetIndexName(const std::string& name);
  std::int32_t ActiveIndex() const { return active_index_; }
  // The active index's key layout, valid until the cursor selects an index again; nullptr
  // without one (natural order, a closed cursor).
  const TKeyLayout* ActiveKeyLayout() const { return key_layout_ ? &*key_layout_ : nullptr; }
  const std::string& ActiveIndexName() const { return active_index_name_; }
  // Empties every index and inserts the keys (and text-index words) of every record again;
  // the record count becomes the number of records found. A unique index whose records give
  // equal keys is made to take them (TIndexFile::AcceptEqualKeys) and the records stay.
  void RebuildIndexes();

  // --- Index management, lookups by key and the table's cached state -------------------------
  std::int32_t GetIndexCount() const;
  bool HasDefaultPrimaryIndex() const;
  bool IsIndexUnique(std::int32_t index_number) const;
  // The build of an added index works on the cursor's table and active index.
  friend class TIndexBuild;
  // Adds an index to an exclusive (10253), writable (11013) table and build its keys from every
  // live record. A record whose key a unique index already holds is deleted: with
  // drop_duplicates without asking, else when the data-lost callback (cause 1, the index name)
  // leaves keep_going set; without a callback it is deleted. A cleared keep_going stops the
  // build: the index file is as it was, less the keys of records already deleted. Any other
  // failure ends the build the same way and is passed on. Progress goes to the progress
  // callback. 10026 for a key out of bounds; the index file's refusals (9993, 9487, 10010,
  // 10022, 10027, 12292) change nothing.
  void AddPrimaryIndex(TIndexDescriptor definition, bool drop_duplicates);
  void AddSecondaryIndex(TIndexDescriptor definition, bool drop_duplicates);
  // Drops the named index (outer blanks and letter case ignored; empty: the primary index) of an
  // exclusive, writable table, 10022 when none bears the name; the cursor then stands before
  // the first record of the primary index.
  void DeleteIndex(const std::string& name);
  void DeleteAllIndexes();
  // Frees the index's pages and removes its definition; a user-defined primary index reverts to
  // the RecordID index, whose keys are built again with rebuild.
  void DropIndex(std::int32_t index_number, bool rebuild);
  // The record count and the primary index's keys made anew from the live records.
  void RebuildPrimaryKeys();
  // Takes a live record out of the table while index built_index is built: its keys leave
  // every other index, the record count drops and its slot is freed.
  void RemoveRecordForRebuild(std::int32_t slot, std::span<const std::uint8_t> record,
                              std::int32_t built_index);
  // The index file takes the definition (as a record or its stored image); the cursor's copy
  // follows when it is the active index.
  void StoreIndexDefinition(std::int32_t index_number, const TIndexDescriptor& definition);
  void StoreIndexDefinition(std::int32_t index_number,
                            std::span<const std::uint8_t, kIndexDescriptorBytes> image);
  // After fields were removed: every index definition names its fields by their positions, and
  // each field's number becomes its position.
  void RenumberFields();
  // Drops the table's cached buffers (released with trim), rereading the headers and the index
  // definitions when asked; the cursor then takes the table's view again.
  void ReloadTableState(bool trim, bool reread_headers, bool reread_index_definitions);
  // The record whose key under the active index equals that of values (over the field values
  // for an index that is not unique): the cursor stands on it and it is copied to output.
  bool FindRecordByKey(std::span<const std::uint8_t> values, std::span<std::uint8_t> output);
  // Stands on the first key not below that of values over its first field_count fields (0 or
  // all of them: the whole key), skipping filtered records; past the end on the last record in
  // view.
  void FindKeyPartial(std::span<const std::uint8_t> values, std::int32_t field_count);
  // Includes in bitmap the record of every leaf entry from the entry of the page on, along the
  // leaf links, up to the last key not above end_key over end_length bytes. False when a next
  // page could not be had because the table changed (the caller restarts); a damaged link
  // gives 8965, bounded by the index file's page count.
  bool MarkRecordsUpToKey(std::int32_t page, std::int32_t entry, TDataBitmap& bitmap,
                          const std::uint8_t* end_key, std::int32_t end_length);

  // --- Keys of the active index --------------------------------------------------------------
  // The key length of the active index; 4 with none.
  std::int32_t GetKeySize() const;
  int CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t length) const;
  // The key bytes of the active index's first field_count fields (at most all of them).
  std::int32_t GetKeyFieldsLength(std::int32_t field_count) const;
  void BuildKey(std::span<const std::uint8_t> record, std::span<std::uint8_t> key) const;
  // The key behind its first length bytes: the lowest (highest) values in each field's sort
  // direction, so that it sorts before (after) every key with that start.
  void FillKeyLowest(std::span<std::uint8_t> key, std::int32_t length) const;
  void FillKeyHighest(std::span<std::uint8_t> key, std::int32_t length) const;
  bool KeyExists(const std::uint8_t* key);
  void InsertKey(const std::uint8_t* key, std::int32_t record_number);
  void DeleteKey(const std::uint8_t* key);
  void ReplaceKey(const std::uint8_t* old_key, const std::uint8_t* new_key,
                  std::int32_t record_number);
  bool VerifyKeyEntry(const std::uint8_t* key, std::int32_t record_number);
  bool VerifyIndexPage(std::int32_t page_number, const std::uint8_t* first_key,
                       std::int32_t expected_count);

  // --- Navigation ----------------------------------------------------------------------------
  // Record operations return these instead of raising.
  static constexpr TErrorCode kAtBeginning = 8705;
  static constexpr TErrorCode kAtEnd = 8706;
  void SetToBegin();
  void SetToEnd();
  // Puts the cursor on no record, its record cleared, as one opened on an empty table stands;
  // nothing when it stands on none already (or keeps no position of its own: remote, natural
  // order). Its own appends then leave it there, with no position to keep: for a cursor nobody
  // reads between its appends.
  void StandOnNoRecord();
  // The record is copied into record when given (cleared at either end).
  TErrorCode GetNextRecord(std::span<std::uint8_t> record = {});
  TErrorCode GetPriorRecord(std::span<std::uint8_t> record = {});
  // Moves n records on (back when negative); past either end EOF (BOF) is set.
  void MoveBy(std::int32_t n);
  // True when the cursor then stands on the 1-based number within the range.
  bool SetToRecordNumber(std::int32_t number);
  std::int32_t GetRecordCount() const;
  std::int32_t GetRecordNumber() const;
  std::int32_t GetPhysicalRecordNumber() const;
  std::int32_t GetTableRecordCount() const;
  bool Bof() const;
  bool Eof() const;
  // Whether the current record's key is one of the filtered view's list: a move over a list
  // that lost step with the table stands on the nearest record instead. True without a list.
  // Asked of the list as the last move left it.
  bool OnListedRecord() const;
  // The current record as last read (record size bytes; zeros without one); a read the last
  // move put off happens here.
  const std::vector<std::uint8_t>& CurrentRecord() const {
    LoadDeferredRecord();
    return current_record_;
  }
  // The key of the current entry (GetKeySize bytes).
  std::vector<std::uint8_t> GetCurrentKey() const;

  // A bookmark is the current key (GetKeySize bytes; zeros without records).
  void GetBookmark(std::span<std::uint8_t> bookmark) const;
  // True (or always, with ignore_result) when the cursor stands on the bookmarked record;
  // otherwise it stands on the nearest one.
  bool SetToBookmark(std::span<const std::uint8_t> bookmark, bool ignore_result);
  int CompareBookmarks(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) const;

  // Each bound is none (empty), a ready key (keys_given) or a record whose key is built. A field
  // count below the index's, or any count on an index that is not unique, bounds by the first
  // fields only (0: all fields, RecordID open).
  void SetRange(bool keys_given, std::span<const std::uint8_t> start, std::int32_t start_count,
                std::span<const std::uint8_t> end, std::int32_t end_count);
  void ResetRange();
  // Takes note of changes by other writers: counters, range bounds and position by key.
  void ResetState();
  void Resync();

  // --- Key search ----------------------------------------------------------------------------
  // Stands on the current record of another cursor of the same table; 8710 when this cursor's
  // view does not hold it.
  void SetToCursor(const TDataCursor& other);
  // True when the full key is present; with nearest the cursor otherwise stands on the next key
  // (EOF past the end). keep_crack keeps a BOF or EOF the cursor had.
  bool SeekKey(const std::uint8_t* key, bool nearest, bool keep_crack);
  // The key as given (raw_key) or built from the record; field_count and partial_length search
  // by a start of the key. The found record is copied to output when given.
  bool FindKey(bool raw_key, std::span<const std::uint8_t> key_or_record,
               std::int32_t field_count, bool nearest, std::int32_t partial_length,
               std::span<std::uint8_t> output = {});
  // The first record in view whose fields (numbers in key order) equal those of values; the
  // last field compared over partial_length characters when given. An index whose first fields
  // are these serves when the cursor has no range on another index; otherwise the records in
  // view are read in order. The record is copied to output when given.
  bool Locate(std::int32_t field_count, std::span<const std::uint16_t> field_numbers,
              std::span<const std::uint8_t> values, bool case_insensitive,
              std::int32_t partial_length, std::span<std::uint8_t> output = {});
  bool LocateWithIndex(std::int32_t index_number, std::span<const std::uint8_t> values,
                       std::int32_t field_count, bool nearest, std::int32_t partial_length,
                       std::span<std::uint8_t> output = {});
  // The first index (primary first) that serves the fields; false when none does.
  bool FindIndexForFields(std::int32_t field_count, std::span<const std::uint16_t> field_numbers,
                          bool case_insensitive, bool compare_directions,
                          std::int32_t& index_number) const;
  bool IndexMatchesFields(const TIndexDescriptor& wanted, const TIndexDescriptor& candidate,
                          bool allow_prefix, bool compare_directions) const;
  // Every record passes while the cursor has no filters; the filters connect their test here.
  bool RecordPassesFilters(std::span<const std::uint8_t> record) const;

  // --- Filters -------------------------------------------------------------------------------
  // The filter layer installs its hooks with the first filter; closing the cursor frees them.
  void SetFilterHooks(std::unique_ptr<TCursorFilterHooks> hooks);
  TCursorFilterHooks* FilterHooks() const { return filter_hooks_.get(); }
  // An active filter is a record callback: its answers can change without any change to the
  // table, so the cursor's reads refresh its view each time.
  bool HasActiveCallbackFilter() const;
  // The key range of the active index as set (an empty bound is open); false without a range.
  bool GetRangeKeys(std::vector<std::uint8_t>& start, std::vector<std::uint8_t>& end) const;
  // Whether that range is the one given (active false: none), compared without copying it.
  bool RangeKeysAre(bool active, std::span<const std::uint8_t> start,
                    std::span<const std::uint8_t> end) const;

  // Every read runs between these: the table's read lock, and a refresh when other writers
  // changed the table. Exclusive tables take no lock. The lock keeps a reader from seeing a tree
  // another process is halfway through changing, and rereads the headers the change test
  // compares. Inline: a scan begins two reads a row.
  void BeginRead() {
    if (!Active()) RaiseError(LEDRA_HEADERCORRUPT);
    ReadLockTable();
  }

  // --- Locks, flushing and size --------------------------------------------------------------
  // Each lock that can reveal another session's change refreshes the cursor (ResetState).
  // Nothing happens for an exclusive table, whose locks live only in this cursor's process.
  // While a record-callback filter is active, every read refreshes, exclusive or not.
  // Inline where a batch holds the lock: a scan begins two reads a row.
  void ReadLockTable() {
    if (batch_holds_read_lock_ && Active() && !remote_ && table_->HoldsReadLock()) {
      RefreshForRead(false);
      return;
    }
    ReadLockTableAnyCase();
  }
  // A read that the table's caches serve while they are current (TDataTable::BeginCachedRead),
  // with the refresh another cursor of this session's write calls for; false when the read
  // must take the read lock instead. A true answer is ended by EndCachedRead.
  bool BeginCachedRead();
  void EndCachedRead() noexcept;
  // The read lock without the refresh; true when the table changed.
  bool ReadLockTableUnchecked();
  // Inline where a batch's held lock has reads left: a scan ends two reads a row.
  void ReadUnlockTable() {
    if (batch_holds_read_lock_ && batch_reads_left_ > 1 && Active() && !remote_ &&
        !table_->InCachedRead()) {
      --batch_reads_left_;
      return;
    }
    ReadUnlockTableAnyCase();
  }
  // A batch of reads (nested batches are one): a read keeps the table's read lock for the next
  // instead of giving it up, and the lock is given up after every max(1, n / MaxReadLockCount)
  // reads of a table of n records so that writers get in. The headers are reread, and the cursor
  // refreshed, only when the lock is taken again. A write lock gives up the held read lock
  // first. Requires: the caller ends the batch before it waits on anything outside the engine.
  void BeginReadBatch();
  void EndReadBatch();
  void WriteLockTable();
  void WriteUnlockTable();
  // record_number 0: the current record. 10258 when another session holds it.
  void LockRecord(std::int32_t record_number);
  // 10242 when the lock is not held.
  void UnlockRecord(std::int32_t record_number);
  // Inside the table's transaction: records first..last, about to be written, are locked ahead
  // in runs (TDataTable::KeepRecordLocksAhead); elsewhere nothing.
  void LockRecordsAhead(std::int32_t first, std::int32_t last);
  // 10241 when another session holds the table or a record of it.
  void LockTable();
  void UnlockTable();
  // False when the semaphore cannot be had (or released).
  bool LockSemaphore(std::int32_t semaphore);
  bool UnlockSemaphore(std::int32_t semaphore);
  // Writes the changed buffers and headers now when forced or shared; an exclusive cursor
  // without force only marks the headers. The cursor then takes the new counters as its own.
  void FlushBuffers(bool force, bool trim, bool data_changed, bool index_changed,
                    bool blob_changed);
  void FlushOSBuffers();
  // Bytes of the three files; 0 while closed.
  std::int64_t GetTableSize() const;
  std::int32_t GetRecordSlotCount() const;
  std::int32_t GetIndexPageCount() const;
  std::int32_t GetBlobBlockCount() const;
  // Takes the table's view again: refresh of the headers, then of the cursor.
  void Refresh();

  // --- Record changes ------------------------------------------------------------------------
  // Set by the caller: query results store their records as written by a query (never reused),
  // copies keep the RecordIDs they are given.
  bool KeepRecordIDs = false;
  bool ResultSetRecords = false;
  // The engine's trigger and trigger-error hooks are not called.
  bool NoTriggers = false;
  // Required fields and value limits are not checked: a copy of the stored records (an
  // optimise) keeps each record a repair left, whatever the damage took from it.
  bool NoConstraints = false;
  // Fills the record size with zeros.
  void ClearRecordBuffer(std::span<std::uint8_t> record) const;
  // A new record: every field NULL, then each field's default text converted by its type.
  void InitRecord(std::span<std::uint8_t> record);
  // The current record, or 8705, 8706 or 8709 (buffer cleared) returned. for_edit takes the
  // before image; under the pessimistic protocol it locks the record first. A record another
  // writer changed raises 8708.
  TErrorCode GetCurrentRecord(std::span<std::uint8_t> record, bool for_edit);
  // The current record's values as the start of a new record (auto-increment fields stay NULL);
  // 8709 without a current record.
  TErrorCode CloneCurrentRecord(std::span<std::uint8_t> record);
  // Drops the edit: the record lock of the pessimistic protocol and the before image.
  void CancelRecord();
  // Each write keeps every index in step and flushes; 11013 read-only, 9729 naming the index
  // of a duplicate key (nothing is stored then).
  void AppendRecord(std::span<std::uint8_t> record, bool reposition, bool compute_hash,
                    bool skip_unique_check, bool keep_auto_increment, bool keep_prefix_value);
  // Appends the records laid one after another, record_size bytes each, as AppendRecord(record,
  // false, false, skip_unique_check, true, false) would one by one. On a table only this cursor
  // writes (exclusive, no triggers, filters, BLOB fields, auto-increment fields or constraints)
  // they go in as one write: all or none, one flush, and a key that sorts after every key of
  // its index taken on without a search. Either way the records' prefixes are scratch
  // afterwards (the one write builds each stored image in its record).
  void AppendRecords(std::span<std::uint8_t> records, std::size_t record_size,
                     bool skip_unique_check);
  void ModifyRecord(std::span<std::uint8_t> record, bool unlock_after, bool reposition,
                    bool skip_unique_check);
  // The fields (table numbering) the modifies of a statement's walk assign, until
  // ClearModifiedFields: an index none of whose key fields is among them keeps its key through
  // each of those writes, so a modify looks for moved keys in the others only. Requires: until
  // then every record given to ModifyRecord differs from the cursor's current record in those
  // fields alone (the walk's rows are read under locks no other writer gets past, and no
  // trigger can change the others); a modify that keeps the caller's RecordIDs looks at every
  // index anyway.
  void SetModifiedFields(std::span<const std::int32_t> field_numbers);
  void ClearModifiedFields();
  // 8709 without a current record; 8708 when another writer changed or deleted it.
  void DeleteRecord(std::span<std::uint8_t> record, bool reposition);
  // 9732 for a required field that is NULL, 9730 and 9731 for a value outside its field's
  // inclusive minimum or maximum.
  void CheckConstraints(std::span<const std::uint8_t> record) const;
  // MD5 of the stored fields (BLOB references and hidden fields count as zeros).
  TMD5Digest ComputeRecordHash(std::span<const std::uint8_t> record);

  // --- BLOB access ---------------------------------------------------------------------------
  // A BLOB field's value in a record buffer is the first block of its chain (0 none) and a
  // revision tag; while the BLOB is open in this cursor it is the negated handle of its buffer.
  // field_number counts table fields with table_numbering, else the cursor's fields. Changes
  // reach the file only when the record holding the handle is appended or modified.
  static constexpr std::size_t kMaxOpenBlobs = 128;
  // Opens the field's value (or shares the buffer already open for it) and returns its size;
  // the field then holds the handle. 9998 for a handle not open here, 9494 for a 129th buffer,
  // 8708 when the record was deleted or re-used meanwhile, 8963 for a chain that stays stale.
  std::int32_t OpenBlob(std::int32_t field_number, std::span<std::uint8_t> record,
                        TBlobOpenMode mode, bool table_numbering, bool auto_free,
                        bool skip_server = false);
  // Drops one open; the last puts the chain's reference back into the field and discards any
  // change not written with its record. 10030 (as every call below) for a field without a
  // handle open here.
  void FreeBlob(std::int32_t field_number, std::span<std::uint8_t> record, bool table_numbering,
                bool server_flag = false);
  // Copies up to length bytes from offset; returns the count (0 at or past the end).
  std::int32_t GetBlob(std::int32_t field_number, std::span<const std::uint8_t> record,
                       std::int32_t offset, void* destination, std::int32_t length,
                       bool table_numbering);
  // Both change nothing on a buffer not opened for writing; growing adds zeros.
  void PutBlob(std::int32_t field_number, std::span<std::uint8_t> record, std::int32_t offset,
               const void* source, std::int32_t length, bool table_numbering);
  void TruncateBlob(std::int32_t field_number, std::span<std::uint8_t> record,
                    std::int32_t new_size, bool table_numbering);
  std::int32_t GetBlobSize(std::int32_t field_number, std::span<const std::uint8_t> record,
                           bool table_numbering);
  // The whole value of a BLOB field of the record (table numbering) without opening it: from
  // the buffer its handle names, else read from its chain. For callers that hold the table's
  // read or write lock (filter scans, record writes).
  std::vector<std::uint8_t> ReadBlobValue(std::int32_t field_number,
                                          std::span<const std::uint8_t> record);
  // The same into value, whose storage is reused: a scan reads one memo per row.
  void ReadBlobValueInto(std::int32_t field_number, std::span<const std::uint8_t> record,
                         std::vector<std::uint8_t>& value);
  // The same, left where it lies when the BLOB file's read areas hold it: views gets its parts,
  // which show the value while BlobViewsCurrent holds for the generation handed back; else
  // value holds it and views is empty. A filter's test copies a memo once, into its column.
  std::uint64_t ViewBlobValue(std::int32_t field_number, std::span<const std::uint8_t> record,
                              std::vector<std::span<const std::uint8_t>>& views,
                              std::vector<std::uint8_t>& value);
  bool BlobViewsCurrent(std::uint64_t generation) const;
  // Records a scan holds past the data file's cache, at hand for the BLOB read-ahead until set
  // empty again; while empty it looks at the cache only.
  void SetScanRecords(TBlobReadAhead::TRecordsFrom records) { scan_records_ = std::move(records); }
  // The slot of the stored record such a scan tests (its prefix need not name it); 0: none, the
  // record's prefix names its slot.
  void SetScanSlot(std::int32_t slot) { scan_slot_ = slot; }
  // Every buffer (all), or only the auto-free ones.
  void FreeAllBlobs(bool all, bool skip_server = false);
  // Frees the record's buffers that are unchanged or auto-free.
  void FreeRecordBlobs(std::span<std::uint8_t> record);
  // Opens every BLOB field as a read view for the trigger hooks.
  void OpenAllBlobs(std::span<std::uint8_t> record, bool table_numbering);
  // Opens every BLOB field of the table for writing, auto-free, and empties it.
  void ClearRecordBlobs(std::span<std::uint8_t> record);
  // Each BLOB field's reference (block and tag) from one record to the other; NULL flags stay.
  void CopyBlobReferences(std::span<const std::uint8_t> source, std::span<std::uint8_t> dest,
                          bool table_numbering);
  // Drops one open of each handle the record holds, as FreeBlob does.
  void ReleaseBlobHandles(std::span<std::uint8_t> record, bool table_numbering);
  // Each BLOB of source with a value is read and put into a new BLOB of dest (opened for writing,
  // auto-free), so that a copied record shares no chain with its original.
  void CopyBlobValues(std::span<const std::uint8_t> source, std::span<std::uint8_t> dest);
  std::int32_t OpenBlobCount() const { return static_cast<std::int32_t>(blob_buffers_.size()); }
  // Record writes, once the record is in its slot: the buffers whose handles the caller's record
  // holds are written into chains (a new value into the chain the slot's previous reference in
  // previous names), the slot and after get the final references and after its record number.
  // The buffers go back as they were unless the write stands and KeepStoredBlobs takes them.
  // True when a chain was written.
  bool StoreRecordBlobs(std::span<std::uint8_t> caller_record, std::span<std::uint8_t> after,
                        std::int32_t slot, std::span<const std::uint8_t> previous,
                        TStoredBlobs& stored);
  // Once the write stands: the buffers belong to the slot, auto-free ones go, and the caller's
  // record gets the final references where its buffers went.
  void KeepStoredBlobs(std::span<std::uint8_t> caller_record, std::int32_t slot,
                       TStoredBlobs& stored);
  // Before a delete: every chain of the slot's record holds an empty value under a fresh tag,
  // kept with the slot for the next record there. True when a block changed.
  bool EmptyStoredBlobs(std::int32_t slot);
  // --- Verify and repair --------------------------------------------------------------------
  // Reads the closed table end to end and reports every inconsistency through the log callback;
  // unless verify_only, mends it. Requires a closed (10031), exclusive (10253) and, to repair,
  // writable (11013) cursor. True when nothing was wrong. The two "assigned" flags matter only
  // to a server; locally the callbacks set are called.
  bool RepairTable(bool verify_only, bool adopt_revision_tags, bool progress_assigned,
                   bool log_assigned, bool force_index_rebuild, bool undelete_records);
  // Checks (and unless verify_only mends) the BLOB chain starting at first_block; repair may set
  // first_block to 0. True when the chain was sound. Raises only the BLOB file's read errors.
  bool VerifyBlobChain(bool verify_only, std::int32_t& first_block, bool adopt_revision_tags,
                       std::int32_t record_id, std::int32_t record_number,
                       std::int32_t revision_tag);
  // --- Delimited text and streams ------------------------------------------------------------
  // Writes the visible records to a new file, one line each with the fields (looked up by
  // name) in list order; the number written. 11310 for an empty list or a value that cannot be
  // written. report_progress only matters to a server: the progress callback hears it anyway.
  std::int32_t ExportTable(const std::string& file_name, char delimiter,
                           std::span<const TFieldDescriptor> fields,
                           const TDelimitedTextFormats& formats, bool with_headers,
                           bool report_progress);
  // Appends the file's records; the number appended. With headers the file's first line names
  // the columns and fields is empty. 11309 for malformed text, 9985 for a header name the
  // cursor does not have; records appended before an error stay.
  std::int32_t ImportTable(const std::string& file_name, char delimiter,
                           std::span<const TFieldDescriptor> fields,
                           const TDelimitedTextFormats& formats, bool with_headers,
                           bool report_progress);
  // Modes: 0 plain records, 1 records with their headers, 2 changed record slots only.
  std::vector<std::uint8_t> SaveToStream(std::uint8_t mode, bool report_progress);
  // 11312 for a stream that does not hold what it claims; 9985 for a field the table lacks.
  void LoadFromStream(std::span<const std::uint8_t> stream, std::uint8_t mode,
                      bool report_progress, bool server_flag);
  // Asked how a load of changes goes on after a change failed; without one it fails.
  void SetErrorCallback(void* user_data, TStreamErrorCallback callback) {
    error_callback_ = {callback, user_data};
  }
  const TCursorCallback<TStreamErrorCallback>& ErrorCallback() const { return error_callback_; }

  // --- Linked result copy ----------------------------------------------------------------------
  // A dataset component's private copy of this cursor's result; freed on close or when another
  // is linked.
  void SetLinkedResult(std::unique_ptr<TLinkedResult> linked);
  TDataCursor* LinkedCursor() const;  // nullptr without one
  // Empties the open linked cursor's table and refills it with this cursor's visible records,
  // RecordIDs and hashes kept, and this table's last auto-increment value. 10253 or 11013 when
  // the linked cursor is not exclusive or not writable.
  void CopyToLinkedCursor();
  void FreeLinkedCursor();

  // Raises the code for this cursor's table with the context as the field name; 0 raises
  // nothing.
  void RaiseError(TErrorCode code, const std::string& context = {}) const;

  // --- Remote requests (a cursor of a remote session) ----------------------------------------
  // Every operation below the navigation and record-change lists sends one request through the
  // session and takes its position and result from the reply (data_cursor_remote*.cpp).
  bool IsRemote() const { return remote_ != nullptr; }
  std::uint32_t RemoteHandle() const { return remote_ ? remote_->Handle : 0; }
  // The server's engine version times 10000 (4.19 is 41900).
  std::int64_t GetServerVersion() const;
  // Records one remote next or prior read fetches (at least 1); the further ones are kept and
  // taken by the following reads in the same direction.
  void SetRemoteReadCount(std::int32_t count);

  // Filters of a remote cursor, kept by the server (the filter layer calls these): adding
  // returns the server's filter handle, an expression's also its optimization level (0-2);
  // handle 0 names every filter. Activation returns the seconds the server's bitmap builds took.
  std::uint32_t RemoteAddExpressionFilter(std::span<const std::uint8_t> tree, bool owns_tree,
                                          bool evaluate_last, bool estimate, std::uint8_t& level);
  std::uint32_t RemoteAddCallbackFilter(bool evaluate_last, bool estimate);
  double RemoteActivateFilter(std::uint32_t handle);
  void RemoteDeactivateFilter(std::uint32_t handle);
  void RemoteDropFilter(std::uint32_t handle);

  // A remote statement's result cursor: this cursor gives up its own server cursor, takes the
  // server's handle of the result and opens on it (the server's cursor is open already).
  void OpenRemoteResult(std::uint32_t handle, const std::string& table_name, bool exclusive,
                        bool temporary);
  // After the statement ran again: the kept reads go and the position comes from the reply.
  void RefreshRemoteResult(TReplyReader& reply);

  // --- Record blocks ---------------------------------------------------------------------------
  // Several records per call: records holds count x GetRecordSize() bytes, bookmarks count x
  // GetKeySize(); count is how many are wanted in and how many were delivered out. The reads
  // return 0, 8705 or 8706. Locally they run on this cursor; a remote cursor sends the block
  // request and the server runs them on its own.
  TErrorCode ReadFirstRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                  std::span<std::uint8_t> bookmarks);
  TErrorCode ReadNextRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                 std::span<std::uint8_t> bookmarks);
  TErrorCode ReadPriorRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                  std::span<std::uint8_t> bookmarks);
  TErrorCode ReadLastRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                 std::span<std::uint8_t> bookmarks);
  // The block starts at record number n.
  TErrorCode ReadAbsoluteRecordBlock(std::int32_t n, std::int32_t& count,
                                     std::span<std::uint8_t> records,
                                     std::span<std::uint8_t> bookmarks);
  // The block starts n records after the bookmarked one (n 1: the record after it); 8706 and
  // count 0 when the bookmark is not found. return_to_bookmark sets the cursor back to the
  // bookmark afterwards.
  TErrorCode ReadBookmarkRecordBlock(std::int32_t n, std::span<const std::uint8_t> bookmark,
                                     bool return_to_bookmark, std::int32_t& count,
                                     std::span<std::uint8_t> records,
                                     std::span<std::uint8_t> bookmarks);
  // Re-reads the records of count bookmarks; each record's status byte tells: 0 done, 1 gone
  // (its prefix value 8708), 2 failed (its prefix value the error code). The bookmarks become
  // the records' new ones.
  void RefreshRecordBlock(std::int32_t count, std::span<std::uint8_t> records,
                          std::span<std::uint8_t> bookmarks);
  // One record from a field-value block (cursor field order; per field its presence byte and
  // its value of the field's size, a BLOB field 9 bytes: presence, length, and the offset of its
  // bytes in blob_data). Appended, or written over the bookmarked record. record gets the
  // stored record with its status, bookmark the new bookmark; count 1 when it was written.
  void AddRecordBlock(std::int32_t& count, std::span<const std::uint8_t> values,
                      std::span<const std::uint8_t> blob_data, std::span<std::uint8_t> record,
                      std::span<std::uint8_t> bookmark);
  void UpdateRecordBlock(std::int32_t& count, std::span<const std::uint8_t> values,
                         std::span<const std::uint8_t> blob_data, std::span<std::uint8_t> record,
                         std::span<std::uint8_t> bookmark);
  // Deletes the records of n bookmarks; count gets the number deleted, each record slot its
  // status as for a refresh.
  void DeleteRecordBlock(std::int32_t n, std::int32_t& count, std::span<std::uint8_t> records,
                         std::span<std::uint8_t> bookmarks);
  // Bytes of one record's field-value block.
  std::int32_t FieldValueBlockSize() const;
  // The position fields as a reply carries them (the serving side writes them).
  TRemotePosition GetRemotePosition() const;

 private:
  // False when a read cannot be served by the caches alone whatever their state: BeginCachedRead
  // then answers false without a look at the table.
  bool MayReadCachesAlone() const { return Active() && !remote_ && !batch_holds_read_lock_; }
  // ReadLockTable's and ReadUnlockTable's every case.
  void ReadLockTableAnyCase();
  void ReadUnlockTableAnyCase();
  // ReadBlobValueInto, or ViewBlobValue where views is given.
  void ReadStoredBlobValue(std::int32_t field_number, std::span<const std::uint8_t> record,
                           std::vector<std::span<const std::uint8_t>>* views,
                           std::vector<std::uint8_t>& value);
  friend class TTableRepair;  // the verify and repair run works on the open table's state
  friend class TTableUpgrade;  // keeps the callbacks across its closing repair
  // Empties every index; a remade index file gets its primary and text index definitions back.
  void ResetIndexFile();
  // Empties every index and inserts the keys of every active record; the number of a unique
  // index that met two equal keys (its build left unfinished), else kNoIndex.
  std::int32_t BuildEveryIndex();
  // RebuildIndexes for the index file the table's open made anew, into a fresh file renamed
  // into its place once complete.
  void RebuildIndexFileMadeAnew();
  // Tells the data-lost callback that the unique index takes equal keys now (a duplicate key,
  // the index's name as context; "Primary" for the primary index).
  void ReportEqualKeys(std::int32_t index);
  // The table is under a locale and its keys were written in an older text order.
  bool KeysInOlderOrder() const;
  // Keys marked as of an older order that hold for the current one (those of another writer of
  // the format) are kept; others are built again: under the table's write lock into a fresh
  // index file renamed over the old one, unless another user did it meanwhile, or, for a table
  // that cannot be written, into memory for as long as the table stays open.
  void BringKeysToCurrentOrder();
  // Every index holds exactly the keys of the active records, each built as this engine builds
  // it now, in order: the index serves reads as it is.
  bool KeysMatchRecords();
  void CloseForDirectory() override { Close(); }
  void DetachDirectory() override;
  // The field lies inside the cursor's record and the buffer given (8961 otherwise).
  void CheckFieldPlacement(const TFieldDescriptor& field, std::size_t buffer_size) const;
  [[noreturn]] void RaiseFault(const TDefinitionFault& fault) const;
  // The rest of an open once the table state is the cursor's.
  void OpenOnTable();
  // The navigator of the active index; 8961 while none is active.
  TIndexNavigator& Navigator() const;
  // The navigator for reading where it stands: the visible list is not brought up to date,
  // since a new list moves no position (the next move through Navigator() takes it). 8961
  // while no index is active.
  const TIndexNavigator& NavigatorPosition() const;
  // GetNextRecord (direction 1) and GetPriorRecord (-1): ReadStep chooses how the table is
  // read, Step moves and copies the record.
  TErrorCode ReadStep(std::int32_t direction, std::span<std::uint8_t> record);
  // The table is open here alone and keeps no lock entry (an exclusive open, as of a canned
  // result): a read has no lock to take and no other process's change to look for.
  bool ReadsAlone() const;
  TErrorCode Step(std::int32_t direction, std::span<std::uint8_t> record);
  // Runs a move through the index on the table's caches alone while they are current, else
  // under the read lock: should a file read find the caches outdated, the position goes back
  // and the move is made again under the lock, as if it had been taken from the start.
  // A template, not a std::function: a step's closure would cost an allocation per row.
  // Defined beside its callers in data_cursor_navigation.cpp.
  template <typename Move>
  void ReadCachedFirst(const Move& move);
  // Reads the current entry's record into the current-record buffer, or puts the read off
  // until the bytes are asked for when CanDeferRecordLoad and the caller does not want them now.
  void LoadCurrentRecord(bool wanted_now = false, TRecordCaching caching = TRecordCaching::kLoad);
  bool CanDeferRecordLoad() const;
  // Puts off the read of slot (not 0). Requires: CanDeferRecordLoad().
  void DeferRecordLoad(std::int32_t slot);
  // Completes a put-off read (a failure of an earlier attempt is thrown here). The bytes asked
  // for are what the move found: loading changes nothing else a caller sees. Inline: every
  // write asks, and mostly finds nothing put off.
  void LoadDeferredRecord() const {
    if (deferred_slot_ != 0 || deferred_failure_) {
      const_cast<TDataCursor*>(this)->CompleteRecordLoad();
    }
  }
  void CompleteRecordLoad();
  // Before the lock that covered a put-off read goes: the read happens now, and a failure is
  // kept for the next ask of the record.
  void CompleteRecordLoadKeepingFailure() noexcept;
  // Ends a read batch's hold of the table read lock (the cursor is active and holds it).
  void DropBatchReadLock();
  // The start of a read while a record-callback filter is active: the view is refreshed
  // (ResetState), unless a refresh or a build of the view is running already. True when it
  // refreshed.
  bool RefreshForCallbacks();
  // A read's refresh once it holds the table: RefreshForCallbacks, else a reset when the lock
  // reread changed headers or the stored change counters differ.
  void RefreshForRead(bool changed);
  // The reads a batch's read lock is held for before it is given up.
  std::int32_t BatchReadsPerLock() const;
  // The current record is about to be replaced: a put-off read is dropped.
  void DropDeferredRecord();
  // Reads the slot's record, its number in bytes 1-4 and computed fields included; a walk's
  // step leaves it uncached (TRecordCaching).
  void ReadSlotRecord(std::int32_t slot, std::vector<std::uint8_t>& record,
                      TRecordCaching caching = TRecordCaching::kLoad);
  // Natural order: collects the live records the filters accept, in slot order.
  void RebuildNaturalOrder();
  void ResyncNaturalOrder();
  bool SetToBookmarkInNaturalOrder(std::span<const std::uint8_t> bookmark, bool ignore_result);
  void CopyCurrentRecord(std::span<std::uint8_t> record) const;
  // FindKey's search once the key is built: a start of the key when partial.
  // The full key: true when found, the position standing on it.
  bool SetToKey(const std::uint8_t* key);
  // A key built from field values: true when a key equal over those values was found, the
  // position standing on the first such.
  bool SeekExactKey(const std::uint8_t* key);
  // The current key equals key over its first length bytes (false without a current key).
  bool CurrentRecordMatchesKey(const std::uint8_t* key, std::int32_t length) const;
  // Moves forward to the first record the filters pass; at the end, back to the last one.
  void SkipFilteredRecords();
  static void ClearBookmark(std::span<std::uint8_t> bookmark);
  bool SearchBuiltKey(std::vector<std::uint8_t>& key, std::int32_t field_count, bool nearest,
                      std::int32_t partial_length, std::int32_t& compared);
  bool LocateWithFilter(std::int32_t field_count, std::span<const std::uint16_t> field_numbers,
                    std::span<const std::uint8_t> values, bool case_insensitive,
                    std::int32_t partial_length);
  // The key of a bound: copied (key_given) or built, then filled behind its first fields.
  std::vector<std::uint8_t> RangeKey(bool key_given, std::span<const std::uint8_t> source,
                                     std::int32_t field_count, bool lowest) const;
  // Bytes of the key's first field_count fields.
  std::int32_t KeyFieldsLength(std::int32_t field_count) const;
  void FillKey(std::span<std::uint8_t> key, std::int32_t length, bool lowest) const;
  // Field numbers name positions unless the cursor restructures a table.
  bool FieldNumbersArePositions() const { return !OpeningForAlter; }
  // GetFieldDesc beyond a field at its position: a system field, a field by its number, or 9985.
  const TFieldDescriptor& SystemOrNumberedFieldDesc(std::int32_t field_number) const;

  // Record changes.
  std::int32_t StoredRecordSize() const;
  // after_image_ becomes the first size bytes of record as they will be stored.
  void MakeAfterImage(std::span<const std::uint8_t> record, std::size_t size);
  bool RecordChanged(std::span<const std::uint8_t> record);
  // The lock of a record the write changes, taken for the write (true: the write gives it
  // back) or, where a transaction keeps it through the write anyway, kept at once (false).
  bool LockRecordForWrite(std::int32_t slot);
  // The keys an update moves, built once for the duplicate test and the replace: for each index
  // whose key differs between old and after, its place in layouts goes to moved_key_indexes_
  // and its old then its new key to moved_keys_. True when one of those indexes refuses
  // duplicates.
  bool NoteMovedKeys(const std::vector<TKeyLayout>& layouts, std::span<const std::uint8_t> old,
                     std::span<const std::uint8_t> after);
  // movable_layouts_ becomes the places in layouts of the indexes whose keys the modified
  // fields can move. Requires: SetModifiedFields gave fields.
  void FindMovableKeyLayouts(const std::vector<TKeyLayout>& layouts);
  // Raises 9729 naming the first index of the moved keys that refuses duplicates and already
  // holds the new key.
  void RaiseDuplicateKeys(const std::vector<TKeyLayout>& layouts);
  // A modify reads the image before the write for more than putting it back: a trigger hook
  // is called with it, or BLOB handles are released from it.
  bool BeforeImageRead() const;
  // The primary index and every unique one.
  bool IndexRefusesDuplicates(std::size_t index);
  // 9729 naming the index.
  [[noreturn]] void RaiseKeyViolation(std::size_t index);
  // The new record's key goes into every index of the layouts, a duplicate in one that refuses
  // them raising its violation. With right_end_trees (one per layout, kept across a batch) a
  // key that sorts after every other is added at the index's end without a search, along the
  // path the previous key took: worth it when keys mostly come in order.
  void InsertRecordKeys(const std::vector<TKeyLayout>& layouts,
                        std::span<const std::uint8_t> record, std::int32_t slot,
                        bool skip_unique_check, std::span<TIndexTree> right_end_trees);
  // Without load_record, a read of the current record that the last move put off stays put off.
  void BeginWrite(bool load_record = true);
  // Runs a write until it succeeds; a failure of the class library's family goes to the
  // trigger-error hook (kind: 0 insert, 1 update, 3 delete), which fails, aborts or retries it.
  // A template, not a std::function: a write's closure would cost an allocation per row.
  // Defined beside its callers in record_changes.cpp.
  template <typename Write>
  void RunWrite(std::int32_t error_kind, std::span<std::uint8_t> record, bool keep_before_image,
                const Write& write);
  void CallTrigger(std::int32_t kind, std::uint8_t* new_record, const std::uint8_t* old_record,
                   std::int32_t record_number);
  void DoAppend(std::span<std::uint8_t> record, bool reposition, bool compute_hash,
                bool skip_unique_check, bool keep_auto_increment, bool keep_prefix_value);
  // Whether an append leaves the cursor on no record, as it stood, with its record cleared:
  // one in key order standing on no key, asked for no move, with no filters to keep in step and
  // no computed fields. Its record is then never the written one, so the write does not make
  // it so.
  bool StaysOnNoRecordAfterAppend(bool reposition) const;
  // Reposition for such an append: the range counted again (one more where the count stood
  // before the keys went in: range_counted) and the cursor still on no record.
  void SettleOnNothingAfterAppend(bool range_counted);
  // Whether AppendRecords may write its batch as one write.
  bool AppendsAsBatch() const;
  void DoAppendBatch(std::span<std::uint8_t> records, std::size_t record_size,
                     bool skip_unique_check);
  void DoModify(std::span<std::uint8_t> record, bool unlock_after, bool reposition,
                bool skip_unique_check);
  void DoDelete(std::span<std::uint8_t> record, bool reposition);
  bool DeleteNeedsKeysAlone();
  // range_counted: the navigator's bounds stood before the delete (RangeCountStands).
  void SettleAfterOwnDelete(bool range_counted);
  // The table's call for a put-off read goes when no read is put off: a delete that read no
  // record of its own keeps the call across its settling, for the next row's put-off read.
  void ForgetUnusedDeferredCall();
  // The steps of taking the live record of the slot out of the table (write lock held): its
  // keys leave every index but kept_index (and the text index its words), the record count
  // drops, its BLOB chains are emptied and the slot is freed. True when a BLOB block changed.
  // walked_gap, when given, gets the gap its key left in the walked index while that key is
  // the navigator's current one; freed_image gets the freed slot's first bytes. An empty
  // record: the keys are those of the stored record.
  bool RemoveStoredRecord(std::int32_t slot, std::span<const std::uint8_t> record,
                          std::int32_t kept_index,
                          std::optional<TIndexTree::TKeyGap>* walked_gap = nullptr,
                          std::span<std::uint8_t> freed_image = {});
  void EndWrite();
  void TakeWrittenRecord(std::span<const std::uint8_t> after);
  // After a failed write: releases the record lock it took (0: none) and the write lock.
  void AbandonWrite(std::int32_t locked_slot, bool keep_before_image);
  // walked_index_changed: the write changed a key of the index the navigator walks;
  // written_slot: the record the write left the cursor holding as it stored it (0: none).
  void Reposition(bool reposition, bool walked_index_changed, std::int32_t written_slot = 0);
  // The layouts of the primary and secondary indexes, made again only when a definition they
  // come from has changed; the reference lasts until the next call.
  const std::vector<TKeyLayout>& IndexLayouts() const;
  // Whether a write keeps text index words. Requires: IndexLayouts() called since the table's
  // definitions last changed (every write asks it first).
  bool TextIndexed() const { return text_indexed_; }
  // The kept layouts are the ones the current definitions would make.
  bool KeptLayoutsFit() const;
  // Raises the header corruption code when a definition cannot be used.
  void MakeIndexLayouts() const;
  // Runs work with the table's full-text index and word rules; work(index, rules).
  template <typename Work>
  auto WithTextIndex(Work work);
  // The word rules of the table's text index (its parameters and the engine's word lists).
  TTextWordRules TextWordRules();

  // BLOB access.
  const TFieldDescriptor& BlobField(std::int32_t field_number, bool table_numbering,
                                    std::size_t record_size) const;
  TBlobBuffer* FindBlobBuffer(std::int32_t handle) const;
  // The buffer whose handle the field holds; 10030 otherwise.
  TBlobBuffer& ResolveBlobHandle(const TFieldDescriptor& field,
                                 std::span<const std::uint8_t> record) const;
  // The buffer's value from its chain; with view, left in the BLOB file's read areas where they
  // hold it (TBlobBuffer::Views). A stale chain is read from the record's current reference,
  // which the record then gets.
  void LoadBlobChain(TBlobBuffer& buffer, std::span<std::uint8_t> record, bool view = false);
  // The same for the buffer alone, the record being the one of the buffer's RecordID in its
  // slot. True when the chain was stale: the buffer then holds the record's current reference,
  // whose block stored_block gets as stored.
  bool ReadBufferChain(TBlobBuffer& buffer, bool view, std::int32_t& stored_block);
  // A viewed value into the buffer's Data: copied from the read areas while they still hold
  // it, else read again (as an open now would read it).
  void MaterializeBlob(TBlobBuffer& buffer);
  // Before a value of the field is read from its chain: lets the read-ahead see the read.
  void NoteBlobRead(const TFieldDescriptor& field, std::int32_t slot, std::int32_t first_block);
  // The stored records of the slot and of up to most - 1 slots behind it where the scan's
  // records, the cache or the data file's read areas hold them, as the read-ahead asks.
  TStoredRecords StoredRecordsFrom(std::int32_t slot, std::int32_t most);
  // A remote cursor's open: the server opens its own buffer for the record's field and sends
  // its handle and the whole value.
  void OpenServerBlob(TBlobBuffer& buffer, std::int32_t field_number,
                      std::span<const std::uint8_t> record, bool table_numbering);
  // A remote write sends the record with the server's handles in its BLOB fields, then its
  // changed buffers: count, and each buffer's server handle, auto-free flag, size and data.
  std::vector<std::uint8_t> ServerRecordImage(std::span<const std::uint8_t> record) const;
  void WriteBlobUploads(TRemoteCall& call, std::span<const std::uint8_t> record) const;
  // After a remote write: the returned record's BLOB fields in the client's terms; buffers the
  // server let go are let go here too.
  void TakeServerRecordBlobs(std::span<std::uint8_t> record,
                             std::span<const std::uint8_t> returned);
  void DiscardBlobBuffer(TBlobBuffer& buffer);
  // The spare buffer when there is one, else a new one.
  std::unique_ptr<TBlobBuffer> NewBlobBuffer(const TFieldDescriptor& field);
  std::int32_t NextBlobHandle();
  // The filters' bits and visible keys after this cursor wrote the slot.
  void KeepFiltersInStep(std::int32_t slot, std::span<const std::uint8_t> old_record,
                         bool deleted);

  TDataDirectory* directory_;
  TDataTable* table_ = nullptr;
  std::string table_name_;
  std::string display_name_;
  std::array<std::int32_t, 3> change_counts_{};  // data, index, BLOB
  std::int32_t read_batches_ = 0;           // open BeginReadBatch calls
  std::int32_t batch_reads_left_ = 0;       // before the held read lock is given up
  bool batch_holds_read_lock_ = false;
  std::uint32_t locale_ = 0;
  TSortTable sort_table_{};
  TFieldList fields_;
  TCursorCallbacks callbacks_;
  std::int32_t active_index_ = kNoIndex;
  std::string active_index_name_;
  std::optional<TKeyLayout> key_layout_;
  std::unique_ptr<TIndexNavigator> navigator_;
  std::unique_ptr<TNaturalNavigator> natural_;  // instead of navigator_ in natural order
  TIndexNavigator::TPosition step_start_;  // where a step on the caches alone began
  std::vector<std::uint8_t> current_record_;
  std::int32_t deferred_slot_ = 0;          // the slot whose read the last move put off
  std::exception_ptr deferred_failure_;     // the put-off read failed when the lock went
  std::vector<std::uint8_t> before_image_;  // the record as it was when the edit began
  std::int32_t before_slot_ = 0;            // the before image's record number
  std::int32_t edit_lock_slot_ = 0;         // the record an edit holds locked (pessimistic)
  std::vector<std::uint8_t> scratch_;       // the hash's copy of the stored fields
  mutable std::vector<TKeyLayout> index_layouts_;  // IndexLayouts' kept result
  // The table's definitions version and the locale index_layouts_ were last found good under.
  mutable std::uint64_t layouts_version_ = 0;
  mutable std::uint32_t layouts_locale_ = 0;
  // Whether the text index has fields, found with index_layouts_ under the same version.
  mutable bool text_indexed_ = false;
  // A write's record images and keys, kept from one write to the next so that a write
  // allocates nothing: the record as it will be stored, as it was, the current record that a
  // failed write puts back, a key, and an update's moved keys.
  std::vector<std::uint8_t> after_image_;
  std::vector<TStoredBlob> stored_blobs_;  // the storage of each write's TStoredBlobs
  std::vector<std::uint8_t> old_image_;
  std::vector<std::uint8_t> saved_current_;
  std::vector<std::uint8_t> key_bytes_;
  // The way the last removal of a walked key took down its index: rows deleted along the walk
  // mostly go the same way (only a guess, which each removal checks).
  TIndexTree::TDescentHint walked_removal_hint_;
  // By index: the way the last removal of a key the cursor did not walk took down it (a guess).
  std::vector<TIndexTree::TDescentHint> removal_hints_;
  std::vector<std::size_t> moved_key_indexes_;  // NoteMovedKeys's indexes
  std::vector<std::uint8_t> moved_keys_;        // and their old and new keys
  // By index: the way the last update's old key took down it (a guess each replace checks).
  std::vector<TIndexTree::TDescentHint> moved_key_hints_;
  // SetModifiedFields's fields (empty: any field may change), and the layouts with a key
  // field among them or a system field, worked out again after the layouts are remade.
  std::vector<std::int32_t> modified_fields_;
  std::vector<std::size_t> movable_layouts_;
  mutable bool movable_layouts_known_ = false;
  std::optional<TTextIndexParams> text_params_;
  bool text_params_changed_ = false;
  bool computing_ = false;  // ComputeFields is running: a nested call does nothing
  bool refreshing_for_callbacks_ = false;  // RefreshForCallbacks is running
  std::vector<std::unique_ptr<TBlobBuffer>> blob_buffers_;  // in opening order
  // A freed buffer with its value's storage, for the next value opened: reading values one
  // after another allocates nothing.
  std::unique_ptr<TBlobBuffer> spare_blob_buffer_;
  TBlobReadAhead blob_read_ahead_;
  TBlobReadAhead::TRecordsFrom scan_records_;
  std::int32_t scan_slot_ = 0;
  // FindKey's key and the found record's, kept for the next lookup: a lookup then allocates
  // nothing. A lookup nested in another (from a callback) finds them taken and makes its own.
  std::vector<std::uint8_t> find_key_;
  std::vector<std::uint8_t> find_found_key_;
  std::int32_t last_blob_handle_ = 0;
  std::unique_ptr<TCursorFilterHooks> filter_hooks_;
  TCursorCallback<TStreamErrorCallback> error_callback_;  // stream loads of changes
  std::unique_ptr<TLinkedResult> linked_result_;

  // --- Remote requests (data_cursor_remote*.cpp) ----------------------------------------------
  using TRequestWriter = std::function<void(TRemoteCall&)>;
  using TReplyHandler = std::function<void(TReplyReader&)>;
  // One request: the handle, with with_position the client's position (current key, BOF, EOF),
  // the items; the reply's error raised; then its items read. A kept read-ahead reply goes.
  void RemoteRequest(TRequestCode code, bool with_position, const TRequestWriter& write,
                     const TReplyHandler& read);
  // Answers the server's callbacks during a request while the reply code is 11284.
  bool HandleServerCallbacks(TDataSession& session, std::uint16_t kind);
  // Kind 8, a change of a stream load that failed on the server: the change's record, the
  // stored record (empty when none), record number (4), retry (1), from 4.19 the change's
  // kind (4), then the error's code (4) and names. The error callback's answer (0 without one).
  std::uint8_t AnswerErrorCallback(TDataSession& session, TReplyReader& reply);
  void ReadReplyPosition(TReplyReader& reply);
  void ReadReplyRecord(TReplyReader& reply, std::span<std::uint8_t> record);
  // A semaphore request; the server's answer whether it was done.
  bool RemoteSemaphore(TRequestCode code, std::int32_t semaphore);
  void CreateRemoteCursor();
  void FreeRemoteCursor();
  void OpenRemoteCursor();
  void CloseRemoteCursor();
  // A move: the reply's position block and the record the cursor stands on (copied to record
  // when given).
  void RemoteMove(TRequestCode code, const TRequestWriter& write = {},
                  std::span<std::uint8_t> record = {});
  // A search: its result first, then as a move.
  bool RemoteSearch(TRequestCode code, const TRequestWriter& write,
                    std::span<std::uint8_t> output);
  TErrorCode RemoteGetRecord(TRequestCode code, std::span<std::uint8_t> record);
  TErrorCode RemoteBlockRead(TRequestCode code, const TRequestWriter& write, std::int32_t& count,
                             std::span<std::uint8_t> records, std::span<std::uint8_t> bookmarks);
  // Sends the record and the flags; the reply is a move and the caller's record as the server's
  // write left it.
  void RemoteWriteRecord(TRequestCode code, std::span<std::uint8_t> record,
                         const TRequestWriter& flags);
  // The result code, then as a move.
  TErrorCode RemoteCurrentRecord(TRequestCode code, std::span<std::uint8_t> record,
                                 bool for_edit);
  // Record blocks on this cursor (the serving side's work).
  TErrorCode ReadRecordsForward(std::int32_t first, std::int32_t& count,
                                std::span<std::uint8_t> records,
                                std::span<std::uint8_t> bookmarks);
  TErrorCode ReadRecordsBackward(std::int32_t& count, std::span<std::uint8_t> records,
                                 std::span<std::uint8_t> bookmarks, bool compact);
  void WriteFieldValues(std::span<const std::uint8_t> values,
                        std::span<const std::uint8_t> blob_data, std::span<std::uint8_t> record);
  // Table maintenance on the server (data_cursor_remote_tables.cpp): the local checks come
  // first (the caller's, or here for the index builds); the server repeats them and does the
  // work.
  void RemoteCreateTable(const TTableDefinition& definition, bool replace_existing,
                         const std::optional<TTextIndexParams>& text_params);
  void RemoteAlterTable(const TTableDefinition& definition,
                        const std::optional<TTextIndexParams>& text_params, bool no_backup);
  bool RemoteRepairTable(bool verify_only, bool adopt_revision_tags, bool progress_assigned,
                         bool log_assigned, bool force_index_rebuild);
  void RemoteUpgradeTable();
  void RemoteAddIndex(TRequestCode code, const TIndexDescriptor& definition, bool drop_duplicates);
  void RemoteDeleteIndex(const std::string* name);
  // After the server changed the table's indexes: its definitions, the active index and the
  // position, as an open's reply carries them.
  void ReadReplyTableState(TReplyReader& reply);
  // The text-index parameters of the server's table (data_cursor_remote_text_params.cpp): asked
  // for with the handle alone; stored by sending the block after it. Both replies carry the
  // parameters the server's table then has.
  void RemoteLoadTextIndexParams();
  void RemoteStoreTextIndexParams();
  // Export or import of delimited text on the server (the file is the server's).
  std::int32_t RemoteTextTransfer(TRequestCode code, const std::string& file_name, char delimiter,
                                  std::span<const TFieldDescriptor> fields,
                                  const TDelimitedTextFormats& formats, bool with_headers,
                                  bool report_progress);
  std::unique_ptr<TRemoteCursorState> remote_;
};

}  // namespace dbe
