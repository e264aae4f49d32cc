// The dataset over an engine cursor: record buffers holding the engine's record image, the
// record number and the bookmark (the cursor's key of the active index), navigation, posting
// with the engine's locking, bookmarks, RecordCount, BLOB access, filters and Locate through
// the cursor. Abstract: a descendant supplies the cursor (CreateCursor).
// Record buffer layout (native byte order):
//   0 .. RecordSize-1                    the engine record image
//   RecordSize      4 bytes  int32       record number in the active range (1-based)
//   RecordSize + 4  1 byte               bookmark flag
//   RecordSize + 5  KeySize bytes        the bookmark
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/classlib/data_set.h"

namespace dbe {
class TDataCursor;
class TFilter;
}  // namespace dbe

namespace dbc {

// The branch of datasets over an engine cursor; the cursor is the descendant's.
class TLEDRABaseDataSet : public classlib::TDataSet {
 public:
  using classlib::TDataSet::TDataSet;
  dbe::TDataCursor* Cursor() const { return cursor_.get(); }
  // The buffer field reads and writes address in the current state; empty for none.
  virtual classlib::TRecordBuffer GetActiveRecordBuffer() = 0;

 protected:
  // Appends a field definition (Required forced off for auto-increment fields).
  virtual void AddFieldDesc(std::int32_t field_no, const std::string& name,
                            classlib::TFieldType type, std::int32_t size, bool required);
  std::unique_ptr<dbe::TDataCursor> cursor_;
};

class TLEDRADataSet : public TLEDRABaseDataSet {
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

  // Filters applied through the cursor. A filter text the engine refuses leaves the old
  // filter, text and options in place.
  void SetFiltered(bool on) override;
  void SetFilterText(const std::string& text) override;
  void SetFilterOptions(classlib::TFilterOptions options) override;
  void SetOnFilterRecord(classlib::TFilterRecordEvent handler) override;

  // Makes the open cursor's changes durable.
  void FlushBuffers();
  // A new record starts as a copy of the current one.
  bool CopyOnAppend = false;

  // Called by the BLOB stream: the field was written in this edit.
  void MarkBlobModified(classlib::TField& field);

 protected:
  // An opened cursor, or nullptr ("Error creating table handle").
  virtual std::unique_ptr<dbe::TDataCursor> CreateCursor() = 0;
  virtual void DestroyCursor();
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

 private:
  void ActivateFilters();
  void DeactivateFilters();
  void InstallFilter(dbe::TFilter*& handle, dbe::TFilter* filter);
  dbe::TFilter* CreateExpressionFilter(const std::string& text, classlib::TFilterOptions options);
  dbe::TFilter* CreateCallbackFilter();
  static bool FilterRecordThunk(void* user_data, std::int32_t record_size,
                                const std::uint8_t* record, std::int32_t record_number);

  std::size_t record_size_ = 0;
  std::size_t key_size_ = 4;
  std::vector<std::uint8_t> old_value_buffer_;
  std::vector<std::uint8_t> field_scratch_;
  classlib::TRecordBuffer filter_buffer_;
  bool can_modify_ = false;
  dbe::TFilter* expression_filter_ = nullptr;  // owned by the cursor's filters
  dbe::TFilter* callback_filter_ = nullptr;
  std::vector<classlib::TField*> modified_blobs_;
};

}  // namespace dbc
