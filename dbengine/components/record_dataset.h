// The record handed to trigger and record-error events: a dataset showing exactly one record,
// the engine's own buffer of the operation, through the class library's fields. It borrows the
// operation's cursor; in a before-trigger (or an error event) the record is in dsEdit and a
// field written goes straight into the engine's buffer, so the engine stores the new value.
// The values the record had before the operation are read with OldValue.
// The buffers are valid only while the engine's operation runs; between operations the record
// shows no values. GUI thread (the thread of the operation) only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbengine/components/engine_data_set.h"

namespace dbe {
struct TFieldDescriptor;
}

namespace dbc {

class TLEDRARecordDataSet final : public TLEDRABaseDataSet {
 public:
  TLEDRARecordDataSet();
  ~TLEDRARecordDataSet() override;

  dbe::TDataCursor* Cursor() const override { return cursor_view_; }
  classlib::TRecordBuffer GetActiveRecordBuffer() override;
  bool GetFieldData(const classlib::TField& field, std::span<std::uint8_t> buffer) override;
  int RecordCount() override { return 1; }
  int RecNo() override { return record_number_; }

  // The field's value before the operation (Null before an insert).
  classlib::TVariant OldValue(const std::string& field_name);

  // Points the dataset at the operation's cursor and buffers. table_fields: fields are
  // numbered as the table numbers them rather than as the cursor does.
  void Point(dbe::TDataCursor& cursor, std::int32_t record_number, std::span<std::uint8_t> record,
             std::span<const std::uint8_t> old_record, bool table_fields);
  // Forgets the engine's buffer once its operation is over.
  void DropRecord() { record_ = {}; }
  std::span<std::uint8_t> Record() const { return record_; }

 protected:
  bool IsCursorOpen() const override { return cursor_view_ != nullptr; }
  void InternalInitFieldDefs() override;
  void InternalOpen() override { position_ = 0; }
  void InternalClose() override {}
  void InternalFirst() override { position_ = 0; }
  void InternalLast() override { position_ = 2; }
  classlib::TGetResult GetRecord(classlib::TRecordBuffer buffer, classlib::TGetMode mode,
                                 bool do_check) override;
  // The framework's own buffers hold nothing: every field access reads the engine's buffer.
  int GetRecordSize() const override { return 1; }
  void InternalInitRecord(classlib::TRecordBuffer) override {}
  void InternalPost() override {}
  void InternalDelete() override {}
  void InternalSetToRecord(classlib::TRecordBuffer) override {}
  void InternalGotoBookmark(const classlib::TBookmark&) override {}
  classlib::TBookmark GetBookmarkData(classlib::TRecordBuffer) override { return {}; }
  classlib::TBookmarkFlag GetBookmarkFlag(classlib::TRecordBuffer) override {
    return classlib::TBookmarkFlag{};
  }
  void SetBookmarkFlag(classlib::TRecordBuffer, classlib::TBookmarkFlag) override {}
  void SetFieldData(classlib::TField& field,
                    std::optional<std::span<const std::uint8_t>> value) override;
  classlib::TRecordBuffer RecordBufferForState() override { return GetActiveRecordBuffer(); }

 private:
  const dbe::TFieldDescriptor& FieldDesc(std::int32_t field_no) const;
  bool ReadField(std::int32_t field_no, std::span<const std::uint8_t> record,
                 std::span<std::uint8_t> value) const;

  dbe::TDataCursor* cursor_view_ = nullptr;  // the operation's, borrowed
  bool table_fields_ = true;
  int position_ = 0;  // 0 before the record, 1 on it, 2 past it
  std::int32_t record_number_ = 0;
  std::span<std::uint8_t> record_;        // the engine's buffer of the operation
  std::vector<std::uint8_t> old_record_;  // a copy of the previous values
  std::vector<std::uint8_t> scratch_;
};

// What the trigger events receive: the record dataset of one cursor's operations, kept with
// the cursor and used again by its later operations.
class TLEDRARecord {
 public:
  TLEDRARecordDataSet& DataSet() { return data_set_; }

  // Shows the operation's record: opens the dataset, or reads the record again when it is
  // open on the same table already.
  void Load(dbe::TDataCursor& cursor, std::int32_t record_number, std::span<std::uint8_t> record,
            std::span<const std::uint8_t> old_record, bool table_fields);
  // dsEdit: field writes reach the engine's buffer.
  void BeginEdit();
  // Posts a modified edit, else cancels it; nothing outside dsEdit.
  void EndEdit();
  bool IsEditing() const;

 private:
  TLEDRARecordDataSet data_set_;
  std::string loaded_table_;
};

}  // namespace dbc
