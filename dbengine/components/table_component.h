// The table component: a database-bound dataset over one table opened by name, with its
// active index, key ranges, a master it follows (master-detail), exclusive and read-only
// opening, the table's last auto-increment value, and imports, exports and stream transfers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "dbengine/components/db_data_set.h"
#include "dbengine/components/engine_component.h"
#include "dbengine/components/table_defs.h"
#include "platform/classlib/master_data_link.h"

namespace classlib {
class TDataSource;
class TStream;
}  // namespace classlib

namespace dbc {

// How a table is created or altered: the table header's settings and the full-text index.
struct TCreateTableOptions {
  std::uint32_t LocaleID = 0;
  std::uint16_t UserMajorVersion = 1;
  std::uint16_t UserMinorVersion = 0;
  bool Encrypted = false;
  std::string Password;
  std::string Description;
  std::int32_t IndexPageSize = 4096;
  std::int32_t BlobBlockSize = 512;
  std::int32_t LastAutoIncValue = -1;
  // Field names separated by ';'.
  std::string TextIndexFields;
  // None of the three: the engine's defaults.
  std::vector<std::string> TextIndexStopWords;
  std::string TextIndexSpaceChars;
  std::string TextIndexIncludeChars;
};

class TLEDRATable : public TLEDRADBDataSet {
 public:
  explicit TLEDRATable(classlib::TComponent* owner = nullptr);
  ~TLEDRATable() override;

  std::string EngineVersion() const { return kEngineVersion; }
  // The version is the engine's: writes are ignored.
  void SetEngineVersion(const std::string& /*version*/) {}
  const std::string& TableName() const { return table_name_; }
  // Refused while open. A name with a folder in it names the database too: the folder goes to
  // DatabaseName, the file name stays.
  void SetTableName(const std::string& name);
  // The active index by name ('' the primary index) or by its leading fields (';'-separated):
  // one text serves both, so setting one clears the other. While open the dataset moves to the
  // first record of the new order.
  std::string IndexName() const { return index_by_fields_ ? std::string() : index_text_; }
  void SetIndexName(const std::string& name) { SetIndex(name, false); }
  std::string IndexFieldNames() const { return index_by_fields_ ? index_text_ : std::string(); }
  // "No index for fields '%s'" when no index starts with the fields.
  void SetIndexFieldNames(const std::string& fields) { SetIndex(fields, !fields.empty()); }
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool on);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on);

  // The table's last auto-increment value, open or closed.
  std::int32_t GetLastAutoIncValue();
  // The table's locale, open or closed.
  std::uint32_t GetLocaleID();
  // True when open; false without a name; else whether the database holds the table.
  bool Exists();

  // --- Ranges ---------------------------------------------------------------------------------
  // Start editing the lower (upper) bound of a range over the active index, emptied: assign
  // index fields, then Post (or ApplyRange). SetKeyFieldCount bounds by leading fields only.
  void SetRangeStart();
  void SetRangeEnd();
  // Moves to the first record when the range changed.
  void ApplyRange();
  void CancelRange();

  // --- Master-detail ----------------------------------------------------------------------------
  classlib::TDataSource* MasterSource() const { return master_link_.DataSource(); }
  // "Circular data links are not allowed" when the source already follows this table.
  void SetMasterSource(classlib::TDataSource* source);
  const std::string& MasterFields() const { return master_link_.FieldNames(); }
  // The master's fields whose values the leading fields of the active index must equal.
  void SetMasterFields(const std::string& names);
  classlib::TDataSource* GetDataSource() const override { return MasterSource(); }

  // The master's fields of MasterFields, and the table's fields of its active index (by name,
  // by fields, else the primary one).
  void GetDetailLinkFields(std::vector<classlib::TField*>& master,
                           std::vector<classlib::TField*>& detail) override;

  // The master link goes aside with the filters and comes back with them.
  void SaveAndClearFilters() override;
  void RestoreFilters() override;

  // --- Transfers (on the open table or a cursor of their own) -----------------------------------
  // Fields empty: every field in order (export), or the file's columns in order (import).
  void ImportTable(const std::string& file_name, char delimiter, bool read_headers,
                   const std::vector<std::string>& fields = {},
                   const TTransferFormats& formats = {}) override;
  void ExportTable(const std::string& file_name, char delimiter, bool write_headers,
                   const std::vector<std::string>& fields = {},
                   const TTransferFormats& formats = {}) override;
  void LoadFromStream(classlib::TStream& stream) override;
  void SaveToStream(classlib::TStream& stream) override;

  // --- Structure (table_structure.cpp) -------------------------------------------------------
  // The definitions a create or alter uses; UpdateDefinitions reads them from the table.
  TLEDRAFieldDefs& TableFieldDefs() { return field_defs_; }
  TLEDRAIndexDefs& IndexDefs() { return index_defs_; }
  // Assigning copies the items; as a change by hand it turns StoreDefs on.
  void SetTableFieldDefs(const TLEDRAFieldDefs& defs) { field_defs_.Assign(defs); }
  void SetIndexDefs(const TLEDRAIndexDefs& defs) { index_defs_.Assign(defs); }
  // Stores "FieldDefs" and "IndexDefs", each while StoreDefs is on and it is not empty;
  // definitions read back belong to the component (StoreDefs on).
  void DefineProperties(classlib::TFiler& filer) override;
  // Reads both collections from the table again, whether or not they are up to date.
  void UpdateDefinitions();
  // Reads the index definitions (and the field definitions they name) unless they are up to
  // date; opening the table and a property change make them stale.
  void UpdateIndexDefs();
  // Fills the dataset's field definitions and TableFieldDefs from the table without opening
  // it: "Missing table name" without one.
  void InitFieldDefs();
  // True once the definitions were changed by hand (they then belong to the component rather
  // than to the table); the table's own rewrites of them leave it alone.
  bool StoreDefs() const { return store_defs_; }
  void SetStoreDefs(bool on) { store_defs_ = on; }
  // A definition collection changed.
  void DefChanged();
  // A property change makes both collections stale.
  void DataEvent(classlib::TDataEvent event, classlib::TDataEventInfo info = {}) override;
  // Each refuses an open table ("Cannot perform this operation on an open dataset").
  // An existing table gives engine error 13060; "Only one primary index allowed per table".
  void CreateTable(const TCreateTableOptions& options = {});
  // Definitions without a field number are new fields; the others keep their values.
  void AlterTable(const TCreateTableOptions& options, bool suppress_backups = false);
  // On the open table, or on a closed one through an exclusive cursor of its own.
  void AddIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                const std::string& desc_fields = {}, TIndexCompression compression = icNone,
                bool no_key_statistics = false);
  void DeleteTable();
  void OptimizeTable(const std::string& index_name = {}, bool suppress_backups = false);
  // The definitions the table was made with: VerifyTable finds a stored definition that does not
  // match them (one the disk damaged, a field gone) and RepairTable puts them back where the
  // table's header still holds their record layout. None until set.
  void SetKnownFieldDefs(const TLEDRAFieldDefs& defs) { known_field_defs_.Assign(defs); }
  // True when the table is sound.
  bool VerifyTable();
  bool RepairTable(bool force_index_rebuild = false);
  void UpgradeTable();
  // A data file damaged past reading in its header or definitions gets them again from the
  // known definitions, the settings the table was made with and the block sizes its other
  // files tell; its records stay for RepairTable to check. Returns the records found sound.
  // The caller keeps a copy of the damaged file: it is rewritten in place.
  std::int32_t RebuildDataHeader(const TCreateTableOptions& options);

  // --- Provider support (table_provider.cpp) ---------------------------------------------------
  std::string PSGetTableName() override { return table_name_; }
  // A non-empty text becomes TableName.
  void PSSetCommandText(const std::string& text) override;
  // Else the fields of the first unique index whose fields the dataset has (any index when it
  // has no fields); '' for a table that does not exist.
  std::string PSGetKeyFields() override;
  // The active index when the dataset has its fields, else the primary, else a unique one.
  std::optional<classlib::TIndexDef> PSGetDefaultOrder() override;
  std::vector<classlib::TIndexDef> PSGetIndexDefs(classlib::TIndexOptions types) override;
  // Parameters become a single-key range (named ones to their fields, unnamed ones to the
  // index fields by position), opening the table; none drop the range. PSReset follows.
  void PSSetParams(const classlib::TParams& params) override;

 protected:
  // While designed over the in-memory database, opening creates a missing table from
  // TableFieldDefs ("You must define at least one field before you can open an in-memory table
  // at design-time" without any) and closing deletes it again.
  std::unique_ptr<dbe::TDataCursor> CreateCursor() override;
  void DestroyCursor() override;
  void SetupIndexAndRange() override;
  bool GetCanModify() const override;
  void DoOnNewRecord() override;
  void AddFieldDesc(std::int32_t field_no, const std::string& name, classlib::TFieldType type,
                    std::int32_t size, bool required, const std::string& default_value,
                    const std::string& min_value, const std::string& max_value,
                    const std::string& description, dbe::TFieldCharCase char_case,
                    std::uint8_t compression) override;
  void ClearFieldDescs() override;

 private:
  void SetIndex(const std::string& text, bool by_fields);
  bool HasAllFields(const TLEDRAIndexDef& def) const;
  // The first definition with the option whose fields the dataset has.
  const TLEDRAIndexDef* FirstIndexDefWith(TIndexOptions option, bool any_without_fields) const;
  // "Index '%s' not found" for an IndexName without definition.
  const TLEDRAIndexDef* ActiveIndexDef() const;
  void AssignRangeParams(const classlib::TParams& params);
  // The engine name of the index the text stands for.
  std::string GetIndexParams(const std::string& text, bool by_fields);
  void CheckMasterRange();
  void MasterChanged();
  void MasterDisabled();
  // Runs the operation on the open table's cursor, or on a temporary one (opened when asked)
  // while holding the table-operation flag.
  void WithWorkingCursor(bool open, const std::function<void(dbe::TDataCursor&)>& operation);
  // Opens the cursor on the table with OnDataLost heard: whichever open comes first builds the
  // keys of an older text order again and reports a unique index that takes equal keys.
  void OpenHearingDataLost(dbe::TDataCursor& cursor, bool exclusive);
  // CreateTable without the closed-table check (the design-time table is made while opening).
  void WriteNewTable(const TCreateTableOptions& options);
  bool DesigningInMemory();
  void CreateDesignTimeTable();
  // Empties and refills IndexDefs from the cursor's indexes, then marks them up to date.
  void ReadIndexDefs(dbe::TDataCursor& cursor);
  // Sets one of the definition guards for its lifetime.
  class TDefsGuard {
   public:
    explicit TDefsGuard(bool& guard) : guard_(guard), was_(guard) { guard_ = true; }
    ~TDefsGuard() { guard_ = was_; }
    TDefsGuard(const TDefsGuard&) = delete;
    TDefsGuard& operator=(const TDefsGuard&) = delete;

   private:
    bool& guard_;
    bool was_;
  };

  std::string table_name_;
  std::string index_text_;
  bool index_by_fields_ = false;
  bool exclusive_ = false;
  bool read_only_ = false;
  TLEDRAFieldDefs field_defs_;
  TLEDRAFieldDefs known_field_defs_;
  TLEDRAIndexDefs index_defs_;
  classlib::TMasterDataLink master_link_{*this};
  bool store_defs_ = false;
  // Set while the table itself fills or empties its definitions, so that StoreDefs stays off.
  bool loading_defs_ = false;
  bool clearing_defs_ = false;
  std::string saved_master_fields_;
  classlib::TDataSource* saved_master_source_ = nullptr;
};

}  // namespace dbc
