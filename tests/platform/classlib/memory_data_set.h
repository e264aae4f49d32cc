// A dataset over rows kept in memory, for the framework's tests: each record buffer holds, per
// field, a null flag byte and the field's native value, then the row id (the bookmark) and the
// bookmark flag. InternalPost can be told to fail a number of times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/data_set.h"
#include "platform/classlib/data_source.h"

namespace classlib_test {

struct FieldSpec {
  std::string name;
  classlib::TFieldType type;
  int size = 0;
  bool required = false;
};

class MemoryDataSet : public classlib::TDataSet {
 public:
  explicit MemoryDataSet(std::vector<FieldSpec> specs, classlib::TComponent* owner = nullptr);
  ~MemoryDataSet() override;

  // Followed master source: "Circular data links are not allowed" for a loop.
  void SetMasterSource(classlib::TDataSource* source);
  classlib::TDataSource* GetDataSource() const override { return master_; }

  int RecordCount() override;
  int RecNo() override;
  // Moves to the record of that number (1-based), as a view's rows ask.
  void SetRecNo(int number) override;
  bool BookmarkValid(const classlib::TBookmark& bookmark) override;

  bool GetFieldData(const classlib::TField& field, std::span<std::uint8_t> buffer) override;

  bool read_only = false;
  // The next this many posts raise EDatabaseError "Post failed".
  int failing_posts = 0;
  int post_attempts = 0;
  std::size_t RowCount() const { return rows_.size(); }

 protected:
  bool IsCursorOpen() const override { return open_; }
  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override { position_ = -1; }
  void InternalLast() override { position_ = static_cast<int>(rows_.size()); }
  classlib::TGetResult GetRecord(classlib::TRecordBuffer buffer, classlib::TGetMode mode,
                                 bool do_check) override;
  int GetRecordSize() const override { return record_size_ + 5; }
  void InternalInitRecord(classlib::TRecordBuffer buffer) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalSetToRecord(classlib::TRecordBuffer buffer) override;
  void InternalGotoBookmark(const classlib::TBookmark& bookmark) override;
  classlib::TBookmark GetBookmarkData(classlib::TRecordBuffer buffer) override;
  classlib::TBookmarkFlag GetBookmarkFlag(classlib::TRecordBuffer buffer) override;
  void SetBookmarkFlag(classlib::TRecordBuffer buffer, classlib::TBookmarkFlag flag) override;
  void SetFieldData(classlib::TField& field,
                    std::optional<std::span<const std::uint8_t>> value) override;
  bool GetCanModify() const override { return !read_only; }

 private:
  struct Row {
    std::int32_t id;
    std::vector<std::uint8_t> data;
  };
  int FieldOffset(int field_no) const { return offsets_.at(static_cast<std::size_t>(field_no - 1)); }
  int IndexOfId(std::int32_t id) const;
  std::int32_t BufferId(classlib::TRecordBuffer buffer) const;

  std::vector<FieldSpec> specs_;
  std::vector<int> offsets_;
  int record_size_ = 0;
  std::vector<Row> rows_;
  int position_ = -1;
  std::int32_t next_id_ = 1;
  bool open_ = false;
  classlib::TDataSource* master_ = nullptr;
};

}  // namespace classlib_test
