// The dataset over an engine cursor: record buffers holding the engine's record image, the
// calculated fields, the record number and the bookmark (the cursor's key of the active index),
// navigation, posting with the engine's locking, bookmarks, RecordCount, BLOB access, filters,
// Locate and Lookup through the cursor, the key buffers of ranges, and the events of the
// maintenance operations. Abstract: a descendant supplies the cursor (CreateCursor).
// Record buffer layout (native byte order):
//   0 .. RecordSize-1                    the engine record image
//   RecordSize      CalcFieldsSize       calculated fields: per field a flag byte, the value
//   RecInfoOffset   4 bytes  int32       record number in the active range (1-based)
//   RecInfoOffset+4 1 byte               bookmark flag
//   RecInfoOffset+5 KeySize bytes        the bookmark
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/components/progress_events.h"
#include "dbengine/core/format/field_def_conversion.h"
#include "platform/classlib/data_set.h"
#include "platform/classlib/provider_support.h"

namespace dbe {
class TDataCursor;
class TFilter;
}  // namespace dbe

namespace dbc {

// The branch of datasets over an engine cursor; the cursor is the descendant's.
class TLEDRABaseDataSet : public classlib::TDataSet {
 public:
  using classlib::TDataSet::TDataSet;
  // The cursor the dataset reads through (a descendant may borrow one instead of owning it).
  virtual dbe::TDataCursor* Cursor() const { return cursor_.get(); }
  // The cursor's batch of reads (TDataCursor::BeginReadBatch).
  void BeginReadBatch() override;
  void EndReadBatch() override;
  // The buffer field reads and writes address in the current state; empty for none.
  virtual classlib::TRecordBuffer GetActiveRecordBuffer() = 0;

 protected:
  // Appends a field definition (Required forced off for auto-increment fields); the engine's
  // own settings of the field come along for descendants that keep them.
  virtual void AddFieldDesc(std::int32_t field_no, const std::string& name,
                            classlib::TFieldType type, std::int32_t size, bool required,
                            const std::string& default_value, const std::string& min_value,
                            const std::string& max_value, const std::string& description,
                            dbe::TFieldCharCase char_case, std::uint8_t compression);
  // Empties the field definitions before AddFieldDesc refills them.
  virtual void ClearFieldDescs();
  // ClearFieldDescs, then AddFieldDesc for each visible field of the cursor.
  void LoadFieldDescs(dbe::TDataCursor& cursor);
  std::unique_ptr<dbe::TDataCursor> cursor_;
};

// The formats of dates, times and the decimal separator in delimited text.
struct TTransferFormats {
  std::string DateFormat = "yyyy-mm-dd";
  std::string TimeFormat = "hh:mm:ss";
  char DecSeparator = '.';
};

class TLEDRADataSet;
// Applies a provider's update of the current record itself: set the action to uaApplied.
using TUpdateRecordEvent = std::function<void(TLEDRADataSet& sender, classlib::TUpdateKind kind,
                                              classlib::TUpdateAction& action)>;

class TLEDRADataSet : public TLEDRABaseDataSet, public classlib::IProviderSupport {
 public:
  explicit TLEDRADataSet(classlib::TComponent* owner = nullptr);
  ~TLEDRADataSet() override;

  classlib::TRecordBuffer GetActiveRecordBuffer() override;
  bool GetFieldData(const classlib::TField& field, std::span<std::uint8_t> buffer) override;
  std::unique_ptr<classlib::TStream> CreateBlobStream(classlib::TField& field,
                                                      classlib::TBlobStreamMode mode) override;

  int RecordCount() override;
  // The exact number of visible records.
  int GetExactRecordCount();
  int RecNo() override;
  void SetRecNo(int number) override;
  bool BookmarkValid(const classlib::TBookmark& bookmark) override;
  int CompareBookmarks(const classlib::TBookmark& a, const classlib::TBookmark& b) override;
  bool Locate(const std::string& key_fields, const classlib::TVariant& key_values,
              classlib::TLocateOptions options) override;
  // Found through the cursor; the dataset's current record stays (the cursor moved, and the
  // next navigation stands on the current record again).
  classlib::TVariant Lookup(const std::string& key_fields, const classlib::TVariant& key_values,
                            const std::string& result_fields) override;
  // Ends a key edit (dsSetKey) keeping or dropping the values typed into the key buffer.
  void Post() override;
  void Cancel() override;

  // Filters applied through the cursor. A filter text the engine refuses leaves the old
  // filter, text and options in place.
  void SetFiltered(bool on) override;
  void SetFilterText(const std::string& text) override;
  // SetFilterText for a text whose filter passes no record the current text refuses (the caller
  // knows the shape of both): while the table is unchanged since the current filter was built,
  // the new one tests only the records in view instead of every record.
  void NarrowFilterText(const std::string& text);
  void SetFilterOptions(classlib::TFilterOptions options) override;
  void SetOnFilterRecord(classlib::TFilterRecordEvent handler) override;

  // Filter and OnFilterRecord take part for the search only when the dataset is not Filtered.
  bool FindRecord(bool restart, bool go_forward) override;

  // Puts the filters (text, options, Filtered, their engine filters) and the key buffers of the
  // range aside and leaves the dataset unfiltered; RestoreFilters brings all of it back and
  // applies the range again. ClearFiltersAndRanges drops filters, handler and range for good.
  virtual void SaveAndClearFilters();
  virtual void ClearFiltersAndRanges();
  virtual void RestoreFilters();

  // --- Transfers (each descendant says on which cursor) ----------------------------------------
  // Delimited text into the table: fields empty, the file's columns in order (with
  // read_headers, named by the file's first line).
  virtual void ImportTable(const std::string& file_name, char delimiter, bool read_headers,
                           const std::vector<std::string>& fields = {},
                           const TTransferFormats& formats = {}) = 0;
  // Fields empty: every field in order.
  virtual void ExportTable(const std::string& file_name, char delimiter, bool write_headers,
                           const std::vector<std::string>& fields = {},
                           const TTransferFormats& formats = {}) = 0;
  // Rows in the engine's stream form: the whole stream, from its start.
  virtual void LoadFromStream(classlib::TStream& stream) = 0;
  // The stream is emptied first.
  virtual void SaveToStream(classlib::TStream& stream) = 0;

  // Makes the open cursor's changes durable.
  void FlushBuffers();
  // A new record starts as a copy of the current one.
  bool CopyOnAppend = false;

  // Called by the BLOB stream: the field was written in this edit.
  void MarkBlobModified(classlib::TField& field);

  // --- Events of the maintenance operations and transfers (fired by the descendants) ------
  TSteppedProgressEvent OnVerifyProgress, OnRepairProgress, OnUpgradeProgress;
  TLogEvent OnVerifyLog, OnRepairLog, OnUpgradeLog;
  TProgressEvent OnIndexProgress, OnCopyProgress, OnOptimizeProgress, OnAlterProgress;
  TProgressEvent OnImportProgress, OnExportProgress;
  TProgressEvent OnLoadFromStreamProgress, OnSaveToStreamProgress;
  TDataLostEvent OnDataLost;

  // --- Provider updates ----------------------------------------------------------------------
  TUpdateRecordEvent OnUpdateRecord;
  bool PSIsSQLSupported() override { return true; }
  // True when OnUpdateRecord applied the update (its action starts as uaFail).
  bool PSUpdateRecord(classlib::TUpdateKind kind, classlib::TDataSet& delta) override;
  // An open dataset re-reads its table and stands on its first record.
  void PSReset() override;
  // An engine error keeps its message and becomes an update error of its engine code.
  classlib::EUpdateError PSGetUpdateException(const std::exception& error,
                                              const classlib::EUpdateError* prev) override;

  // --- Key editing ----------------------------------------------------------------------------
  // The number of leading index fields a key edited now takes part with (0: all of them).
  // Only in dsSetKey.
  void SetKeyFieldCount(int count);
  int KeyFieldCount() const;

 protected:
  // An opened cursor, or nullptr ("Error creating table handle").
  virtual std::unique_ptr<dbe::TDataCursor> CreateCursor() = 0;
  virtual void DestroyCursor();
  // The transfers on the given cursor, with the dataset's progress events; an open dataset
  // posts first and follows the cursor afterwards (engine_data_set_transfers.cpp).
  void ImportFromFile(dbe::TDataCursor& cursor, const std::string& file_name, char delimiter,
                      bool read_headers, const std::vector<std::string>& fields,
                      const TTransferFormats& formats);
  void ExportToFile(dbe::TDataCursor& cursor, const std::string& file_name, char delimiter,
                    bool write_headers, const std::vector<std::string>& fields,
                    const TTransferFormats& formats);
  void LoadFromStreamInto(dbe::TDataCursor& cursor, classlib::TStream& stream);
  void SaveToStreamFrom(dbe::TDataCursor& cursor, classlib::TStream& stream);

  // Re-applies a descendant's index and range after open.
  virtual void SetupIndexAndRange() {}

  void OpenCursor() override;
  void CloseCursor() override;
  bool IsCursorOpen() const override { return cursor_ != nullptr; }
  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override;
  void InternalLast() override;
  classlib::TGetResult GetRecord(classlib::TRecordBuffer buffer, classlib::TGetMode mode,
                                 bool do_check) override;
  int GetRecordSize() const override;
  void InternalInitRecord(classlib::TRecordBuffer buffer) override;
  void InitRecord(classlib::TRecordBuffer buffer) override;
  void ClearCalcFields(classlib::TRecordBuffer buffer) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void InternalSetToRecord(classlib::TRecordBuffer buffer) override;
  void InternalGotoBookmark(const classlib::TBookmark& bookmark) override;
  classlib::TBookmark GetBookmarkData(classlib::TRecordBuffer buffer) override;
  classlib::TBookmarkFlag GetBookmarkFlag(classlib::TRecordBuffer buffer) override;
  void SetBookmarkFlag(classlib::TRecordBuffer buffer, classlib::TBookmarkFlag flag) override;
  void SetFieldData(classlib::TField& field,
                    std::optional<std::span<const std::uint8_t>> value) override;
  bool GetCanModify() const override { return can_modify_; }
  std::string NotEditingMessage() const override { return "Table is not in edit or insert mode"; }
  classlib::TRecordBuffer RecordBufferForState() override { return GetActiveRecordBuffer(); }
  void DoBeforeClose() override;
  void DoBeforeDelete() override;
  void DoOnNewRecord() override;

  // The record image part of a buffer.
  std::span<std::uint8_t> RecordPart(classlib::TRecordBuffer buffer) const {
    return buffer.first(record_size_);
  }
  // Recomputes the buffer layout after the active index changed.
  void UpdateBufferLayout();

  // --- Key buffers, ranges and the active index (engine_data_set_keys.cpp) ----------------
  enum TKeyIndex : std::uint8_t {
    kiLookup,
    kiRangeStart,
    kiRangeEnd,
    kiCurRangeStart,
    kiCurRangeEnd,
    kiSave,
  };
  // Starts editing a key buffer (dsSetKey), emptied first when asked.
  void SetKeyBuffer(TKeyIndex index, bool clear);
  // Ends the key edit: commit keeps the values, else the buffer is as before.
  void PostKeyBuffer(bool commit);
  // Sets the cursor's range from the range-start and range-end buffers; false when the range
  // is the one already applied.
  bool ApplyKeyRange();
  // False when the cursor had no range.
  bool ResetKeyRange();
  // A single-key range: index field i takes master field i.
  void SetLinkRanges(const std::vector<classlib::TField*>& master_fields);
  // The dataset field of the active index's field i: "Field index out of range", "Cannot
  // access index field '%s'".
  classlib::TField& GetIndexField(int index);
  int IndexFieldCount() const { return static_cast<int>(index_field_numbers_.size()); }
  // Makes the named index active; the range ends and the dataset stands before the first
  // record of the new order.
  void SwitchToIndex(const std::string& name);
  // Reads the active index's field numbers (none in natural order).
  void GetIndexInfo();

 private:
  struct TKeyBuffer {
    bool Modified = false;
    std::int32_t FieldCount = 0;
    std::vector<std::uint8_t> Record;
    bool operator==(const TKeyBuffer&) const = default;
  };

  // Filters take part in the cursor's reads: Filtered, or a search runs.
  bool FiltersInUse() const { return Filtered() || find_filters_; }
  void SetFindFilters(bool on);
  void ActivateFilters();
  void DeactivateFilters();
  void InstallFilter(dbe::TFilter*& handle, dbe::TFilter* filter);
  dbe::TFilter* CreateExpressionFilter(const std::string& text, classlib::TFilterOptions options);
  dbe::TFilter* CreateCallbackFilter();
  static bool FilterRecordThunk(void* user_data, std::int32_t record_size,
                                const std::uint8_t* record, std::int32_t record_number);
  // Finds the record through the cursor; its image goes to found when found.
  bool LocateRecord(const std::string& key_fields, const classlib::TVariant& key_values,
                    classlib::TLocateOptions options, classlib::TRecordBuffer found);
  void InitKeyBuffer(TKeyBuffer& key);
  void AllocKeyBuffers();
  bool IsIndexField(const classlib::TField& field) const;
  void SetCalcFieldData(const classlib::TField& field,
                        std::optional<std::span<const std::uint8_t>> value);
  bool GetCalcFieldData(const classlib::TField& field, std::span<std::uint8_t> buffer);

  std::size_t record_size_ = 0;
  std::size_t rec_info_offset_ = 0;
  std::size_t key_size_ = 4;
  std::vector<std::uint8_t> old_value_buffer_;
  std::vector<std::uint8_t> field_scratch_;
  classlib::TRecordBuffer filter_buffer_;
  bool can_modify_ = false;
  dbe::TFilter* expression_filter_ = nullptr;  // owned by the cursor's filters
  dbe::TFilter* callback_filter_ = nullptr;
  bool find_filters_ = false;
  std::array<TKeyBuffer, 6> key_buffers_;
  // What SaveAndClearFilters put aside.
  struct TSavedFilters {
    bool Filtered = false;
    bool FindFilters = false;
    std::string Text;
    classlib::TFilterOptions Options = 0;
    dbe::TFilter* Expression = nullptr;
    dbe::TFilter* Callback = nullptr;
    std::array<TKeyBuffer, 6> KeyBuffers;
  };
  TSavedFilters saved_filters_;
  TKeyBuffer* key_buffer_ = nullptr;  // the one being edited in dsSetKey
  std::vector<std::uint16_t> index_field_numbers_;
};

}  // namespace dbc
