// The dataset framework's dataset: a current record over rows that a descendant supplies, with
// its states (browse, edit, insert ...), navigation, editing with before/after events and
// error handlers, bookmarks, Locate and Lookup, fields and field definitions, and the data
// events it sends to its data sources.
// The framework keeps one record buffer for the current record; a descendant implements the
// protected Internal* operations and GetRecord over its storage, and answers field reads and
// writes for the buffer that RecordBufferForState names.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/classlib/component.h"
#include "platform/classlib/data_set_types.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/field.h"
#include "platform/classlib/field_defs.h"
#include "platform/classlib/stream.h"
#include "platform/classlib/variant.h"

namespace classlib {

class TDataSet;
class TDataSource;

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;
using TRecordBuffer = std::span<std::uint8_t>;

// The names of a ';'-separated field list ("Title;Index"), empty entries left out.
std::vector<std::string> SplitFieldNames(const std::string& names);

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner = nullptr);
  // Descendants close in their own destructor, while their overrides still exist.
  ~TDataSet() override;

  // --- Opening and state -------------------------------------------------------------------
  bool Active() const { return state_ != dsInactive; }
  // While loading only remembered; Loaded opens.
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  void Loaded() override;
  TDataSetState State() const { return state_; }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // No current record.
  bool IsEmpty() const { return !record_valid_; }
  bool Modified() const { return modified_; }
  bool CanModify() const { return GetCanModify(); }

  // --- Navigation ---------------------------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // The records actually moved (negative backwards).
  int MoveBy(int distance);
  // -1 when the descendant cannot tell.
  virtual int RecordCount() { return -1; }
  virtual int RecNo() { return -1; }
  virtual void SetRecNo(int) {}

  // --- Editing ------------------------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  // Posts a pending edit or insert; "Cannot perform this operation on a closed dataset" when
  // inactive.
  void CheckBrowseMode();
  // Asks the data links to write their pending values.
  void UpdateRecord();
  // Re-reads the current record and what surrounds it.
  void Refresh();
  // Reads the current record again from the descendant: rmExact requires it to exist.
  void Resync(TResyncModes modes);

  // --- Fields -------------------------------------------------------------------------------
  TFieldDefs& FieldDefs() { return field_defs_; }
  const std::vector<TField*>& Fields() const { return fields_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Letter case ignored; nullptr when none.
  TField* FindField(const std::string& name) const;
  // EDatabaseError "Field '%s' not found".
  TField& FieldByName(const std::string& name) const;
  // The fields of a ';'-separated name list, in order.
  std::vector<TField*> GetFieldList(const std::string& names) const;
  // The dataset makes its fields from FieldDefs when it opens without fields of its own.
  bool DefaultFields() const { return default_fields_; }
  // Called by TField::SetDataSet.
  void AddField(TField& field);
  void RemoveField(TField& field);

  // The field's value as the state (dsOldValue, dsNewValue, dsCurValue) sees it.
  virtual TVariant GetStateFieldValue(TDataSetState state, const TField& field);

  // Field reads and writes of the record buffer of the current state; false: null.
  virtual bool GetFieldData(const TField& field, std::span<std::uint8_t> buffer) = 0;
  // Checks the state and the field, writes through SetFieldData, then raises the field change.
  void WriteFieldData(TField& field, std::optional<std::span<const std::uint8_t>> value);
  virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode);

  // --- Bookmarks and searching --------------------------------------------------------------
  // Empty when there is no current record.
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  virtual bool BookmarkValid(const TBookmark& bookmark) { return !bookmark.empty(); }
  // <0, 0, >0; empty bookmarks sort first.
  virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b);
  // The first record whose fields equal the values (a variant array for several fields);
  // false leaves the current record as it was.
  virtual bool Locate(const std::string& key_fields, const TVariant& key_values,
                      TLocateOptions options);
  // The result fields' values (an array for several) of the first record found; Null when
  // none. The current record stays.
  virtual TVariant Lookup(const std::string& key_fields, const TVariant& key_values,
                          const std::string& result_fields);

  // Searches for a record that passes Filter and OnFilterRecord whether or not the dataset is
  // Filtered: from the first (last) record, or from the current one on. False leaves the
  // current record as it was.
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  // A descendant that can filter answers; this one finds nothing.
  virtual bool FindRecord(bool /*restart*/, bool /*go_forward*/) { return false; }

  // --- Filtering (stored here; descendants apply them) ---------------------------------------
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool on) { filtered_ = on; }
  const std::string& Filter() const { return filter_text_; }
  virtual void SetFilterText(const std::string& text) { filter_text_ = text; }
  TFilterOptions FilterOptions() const { return filter_options_; }
  virtual void SetFilterOptions(TFilterOptions options) { filter_options_ = options; }
  const TFilterRecordEvent& OnFilterRecord() const { return on_filter_record_; }
  virtual void SetOnFilterRecord(TFilterRecordEvent handler) {
    on_filter_record_ = std::move(handler);
  }

  // --- Data sources and controls --------------------------------------------------------------
  void DisableControls();
  // The outermost call tells the data sources what changed meanwhile.
  void EnableControls();
  bool ControlsDisabled() const { return disable_count_ > 0; }
  // A reader's run of moves and reads in one go (nested calls pair up): a dataset over a shared
  // table may keep its read lock across them instead of taking it per record.
  virtual void BeginReadBatch() {}
  virtual void EndReadBatch() {}
  // The master source a descendant follows, or nullptr.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // The master's fields this dataset follows and its own fields that match them, in pairs
  // (an own field may be nullptr); both empty here.
  virtual void GetDetailLinkFields(std::vector<TField*>& master, std::vector<TField*>& detail);
  // The source shows this dataset or a dataset this one follows, directly or not.
  bool IsLinkedTo(const TDataSource* source) const;
  // Called by TDataSource.
  void AddDataSource(TDataSource& source);
  void RemoveDataSource(TDataSource& source);
  // A descendant may extend it (to mark cached definitions stale on a property change).
  virtual void DataEvent(TDataEvent event, TDataEventInfo info = {});

  // An exception a handler raised where it must not escape (a filter callback): without a
  // handler it is dropped.
  std::function<void(const std::exception&)> OnHandleException;

  // --- Events -------------------------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord;
  // Fills the calculated fields of a record (the dataset is then in dsCalcFields).
  TDataSetNotifyEvent OnCalcFields;
  // Calculated fields are computed again after each data field change of an edit.
  bool AutoCalcFields = true;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

 protected:
  // --- What a descendant implements ---------------------------------------------------------
  virtual bool IsCursorOpen() const = 0;
  // Fills FieldDefs.
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  // Before the first / after the last record.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  // Reads the record at, after or before the position into the buffer and stands on it.
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool do_check) = 0;
  // Bytes of one record buffer.
  virtual int GetRecordSize() const = 0;
  // A new record's initial values.
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  // Stores the edited or new record (State tells which) and stands on it.
  virtual void InternalPost() = 0;
  // Removes the current record; the position stays between its neighbours.
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  // Stands on the record of the buffer.
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual TBookmark GetBookmarkData(TRecordBuffer buffer) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  virtual void SetFieldData(TField& field, std::optional<std::span<const std::uint8_t>> value) = 0;
  virtual bool GetCanModify() const { return true; }
  // The message of a field write or post outside the edit states.
  virtual std::string NotEditingMessage() const { return "Dataset not in edit or insert mode"; }

  // --- Hooks a descendant may extend --------------------------------------------------------
  virtual void OpenCursor();
  virtual void CloseCursor();
  virtual void InitRecord(TRecordBuffer buffer);
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoBeforeDelete() { Fire(BeforeDelete); }
  virtual void DoOnNewRecord() { Fire(OnNewRecord); }
  virtual void DoAfterScroll() { Fire(AfterScroll); }
  virtual void DoBeforeScroll() { Fire(BeforeScroll); }
  // The buffer field reads and writes address in the current state; empty for none.
  virtual TRecordBuffer RecordBufferForState();
  // Makes the default fields from FieldDefs.
  void CreateFields();
  void DestroyFields();
  // After GetRecordSize changed while open (another index): the buffers take the new size
  // and the dataset stands before the first record.
  void RecordSizeChanged();
  // Binds every field to its definition's number: "Field '%s' not found" for a data field
  // without one. Calculated fields get their places in the calculated area.
  void BindFields(bool binding);
  // Bytes of the calculated area of a record buffer (each calculated field: a flag byte and
  // its value); known once the fields are bound.
  int CalcFieldsSize() const { return calc_fields_size_; }
  // Computes the calculated fields of the buffer through OnCalcFields.
  void GetCalcFields(TRecordBuffer buffer);
  // Empties the buffer's calculated area before they are computed.
  virtual void ClearCalcFields(TRecordBuffer /*buffer*/) {}

  // --- Services for descendants -------------------------------------------------------------
  TRecordBuffer ActiveBuffer() { return active_buffer_; }
  TRecordBuffer TempBuffer() { return temp_buffer_; }
  void SetState(TDataSetState state);
  // A temporary state with the buffer field access then uses (dsFilter, dsCalcFields ...);
  // RestoreState returns to the saved one without events.
  TDataSetState SetTempState(TDataSetState state, TRecordBuffer buffer = {});
  void RestoreState(TDataSetState saved);
  void SetModified(bool on) { modified_ = on; }
  void CheckActive() const;
  void CheckInactive() const;
  // The underlying position no longer matches the current record.
  void CursorPosChanged() { cursor_moved_ = true; }
  // Stands on the current record again when the position moved away.
  void UpdateCursorPos();
  // Runs the operation; an EDatabaseError goes to the handler, which decides: fail raises it,
  // abort raises EAbort, retry runs the operation again.
  void CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& handler);
  void Fire(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }
  // Field values equal the key values under the options.
  bool RecordMatches(const std::vector<TField*>& fields, const TVariant& key_values,
                     TLocateOptions options);

 private:
  void DoOpen();
  void DoClose();
  void ReadFirst();
  void CheckCanModify() const;
  void CheckRequiredFields();
  void BeginInsertAppend(bool append);
  void ClearBuffers();
  std::vector<TField*> LocateFields(const std::string& key_fields) const;
  bool ScanFor(const std::vector<TField*>& fields, const TVariant& key_values,
               TLocateOptions options);

  TDataSetState state_ = dsInactive;
  TDataSetState disabled_state_ = dsInactive;
  bool streamed_active_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool record_valid_ = false;
  bool modified_ = false;
  bool cursor_moved_ = false;
  bool default_fields_ = false;
  int calc_fields_size_ = 0;
  bool filtered_ = false;
  std::string filter_text_;
  TFilterOptions filter_options_ = 0;
  TFilterRecordEvent on_filter_record_;
  int disable_count_ = 0;
  bool disabled_changes_ = false;
  std::vector<std::uint8_t> active_buffer_;
  std::vector<std::uint8_t> temp_buffer_;
  // The current record before an insert began.
  std::vector<std::uint8_t> saved_buffer_;
  bool saved_valid_ = false;
  TRecordBuffer temp_state_buffer_;
  TFieldDefs field_defs_;
  std::vector<TField*> fields_;
  std::vector<std::unique_ptr<TField>> owned_fields_;
  std::vector<TDataSource*> data_sources_;
};

}  // namespace classlib
