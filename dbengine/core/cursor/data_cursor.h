// A cursor on one table of a database directory: one user's view of a table whose files,
// buffers and locks live in the shared table state. It registers with its directory when made
// and unregisters when freed; the directory closes it when the directory goes first. It owns
// its name, flags, field list and callbacks; it reads and writes field values in record
// buffers through them and notices other writers by the files' change counters.
// Used from one thread at a time, as its directory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/cursor/cursor_callbacks.h"
#include "dbengine/core/cursor/field_list.h"
#include "dbengine/core/engine/directory_client.h"
#include "dbengine/core/format/index_descriptor.h"

namespace dbe {

class TDataDirectory;
class TDataSession;
class TDataTable;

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
  const std::string& TableName() const { return table_name_; }

  // --- Life cycle ----------------------------------------------------------------------------
  // Opens the named table through the directory and builds the field list; nothing while open.
  // A failure closes again and is passed on.
  void OpenCursor();
  // Releases the table through the directory and forgets the fields and callbacks; nothing
  // while closed.
  void CloseCursor(bool release = true);
  // SetTableName, the exclusive flag, then OpenCursor.
  void Open(const std::string& table_name, bool exclusive);
  void Close() { CloseCursor(true); }

  bool Active() const { return table_ != nullptr; }
  TDataTable* Table() const { return table_; }
  TDataDirectory* Directory() const { return directory_; }
  TDataSession& GetSession() const;

  // Set by the caller while closed. ReadOnly is forced on by a read-only table.
  bool Exclusive = false;
  bool ReadOnly = false;
  bool TemporaryTable = false;
  // Opened without the header checks (alter) or for repair: field access then checks each
  // field against the record size.
  bool OpeningForRepair = false;
  bool OpeningForAlter = false;
  // Set by query statements: CheckForChanges skips its test.
  bool ChangeChecksOff = false;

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
                bool blob_empty = false) const;
  void PutTableField(std::int32_t field_number, std::span<std::uint8_t> record,
                     std::optional<std::span<const std::uint8_t>> value,
                     bool blob_empty = false) const;

  // --- Field and index lookup ----------------------------------------------------------------
  // 9985 naming the number when there is none.
  const TFieldDescriptor& GetFieldDesc(std::int32_t field_number) const;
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
  std::int32_t GetRecordSize() const { return fields_.RecordSize(); }
  std::int32_t GetBlobFieldCount() const;
  const TFieldList& Fields() const { return fields_; }
  // 0 the primary index, 1..30 the secondary indexes, 31 the text index.
  const TIndexDescriptor& GetIndexDesc(std::int32_t index_number) const;
  std::uint32_t Locale() const { return locale_; }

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

  // Raises the code for this cursor's table with the context as the field name; 0 raises
  // nothing.
  void RaiseError(TErrorCode code, const std::string& context = {}) const;

 private:
  void CloseForDirectory() override { Close(); }
  void DetachDirectory() override;
  // The field lies inside the cursor's record and the buffer given (8961 otherwise).
  void CheckFieldPlacement(const TFieldDescriptor& field, std::size_t buffer_size) const;
  // Field numbers name positions unless the cursor restructures a table.
  bool FieldNumbersArePositions() const { return !OpeningForAlter; }

  TDataDirectory* directory_;
  TDataTable* table_ = nullptr;
  std::string table_name_;
  std::string display_name_;
  std::array<std::int32_t, 3> change_counts_{};  // data, index, BLOB
  std::uint32_t locale_ = 0;
  TFieldList fields_;
  TCursorCallbacks callbacks_;
};

}  // namespace dbe
