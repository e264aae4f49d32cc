/*
 * Shows the single record of a running engine operation as a one-row dataset whose fields read and
 * write the engine's own buffer. TLEDRARecord::Load hands the cursor and buffers to Point, then
 * opens the dataset or moves it to its first row again. Field reads pick the current or the copied
 * previous record by dataset state, and field writes land in the engine's buffer at once. Point
 * has to run before Open, because the field definitions are built from the cursor it stores.
 */
#include "dbengine/components/record_dataset.h"

#include <algorithm>
#include <cstring>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/field_def_conversion.h"

namespace dbc {

using classlib::TRecordBuffer;

TLEDRARecordDataSet::TLEDRARecordDataSet() : TLEDRABaseDataSet(nullptr) {}

// Closing here, not in the base destructor, lets the virtual calls made by Close still reach this
// class's overrides.
TLEDRARecordDataSet::~TLEDRARecordDataSet() {
  Destroying();
  Close();
}

// The current record is borrowed as a span so that writes reach the engine, while the previous
// values are copied and stay readable whatever happens to the caller's buffer. An empty
// old_record, as before an insert, makes OldValue give Null.
void TLEDRARecordDataSet::Point(dbe::TDataCursor& cursor, std::int32_t record_number,
                                std::span<std::uint8_t> record,
                                std::span<const std::uint8_t> old_record, bool table_fields) {
  cursor_view_ = &cursor;
  record_number_ = record_number;
  record_ = record;
  old_record_.assign(old_record.begin(), old_record.end());
  table_fields_ = table_fields;
}

// The dataset state alone selects the buffer: OldValue switches to dsOldValue for one read, and
// GetFieldData then gets the previous values without knowing about it.
TRecordBuffer TLEDRARecordDataSet::GetActiveRecordBuffer() {
  if (State() == classlib::dsOldValue) return old_record_;
  return record_;
}

void TLEDRARecordDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  if (cursor_view_ == nullptr) return;
  std::vector<dbe::TFieldDescriptor> fields;
  if (table_fields_) {
    const std::span<const dbe::TFieldDescriptor> table = cursor_view_->GetTableFieldDescs();
    fields.assign(table.begin(), table.end());
  } else {
    for (std::int32_t number = 1; number <= cursor_view_->GetFieldCount(); ++number) {
      fields.push_back(cursor_view_->GetFieldDesc(number));
    }
  }
  for (const dbe::TFieldDescriptor& descriptor : fields) {
    // Hidden descriptors get no field, but the others keep the number from their descriptor, so
    // field numbers may have gaps and must not be taken as list positions.
    if (descriptor.Hidden) continue;
    std::int32_t field_no = 0;
    std::string name, default_value, min_value, max_value, description;
    classlib::TFieldType type = classlib::ftUnknown;
    std::uint16_t size = 0;
    bool required = false;
    dbe::TFieldCharCase char_case = dbe::fcNoChange;
    std::uint8_t compression = 0;
    dbe::FieldDescriptorToFieldDef(descriptor, field_no, name, type, size, required, default_value,
                                   min_value, max_value, description, char_case, compression);
    // The engine checks its own constraints when it writes the record: a before-trigger's edit
    // must not fail on a value the engine has yet to fill in (an auto-increment, a default).
    AddFieldDesc(field_no, name, type, size, false, default_value, min_value, max_value,
                 description, char_case, compression);
  }
}

// Walks three places: 0 before the record, 1 on it, 2 past it. After an open, gmNext goes from 0
// to 1 and gives grOK, the next one goes to 2 and gives grEOF, and gmPrior from there returns to 1
// with grOK. The clamps keep repeated calls from leaving 0 to 2.
classlib::TGetResult TLEDRARecordDataSet::GetRecord(TRecordBuffer, classlib::TGetMode mode,
                                                    bool) {
  if (cursor_view_ == nullptr) return classlib::grError;
  switch (mode) {
    case classlib::gmCurrent:
      if (position_ == 1) return classlib::grOK;
      return position_ > 1 ? classlib::grEOF : classlib::grBOF;
    case classlib::gmNext:
      position_ = std::min(position_ + 1, 2);
      return position_ < 2 ? classlib::grOK : classlib::grEOF;
    case classlib::gmPrior:
      position_ = std::max(position_ - 1, 0);
      return position_ < 1 ? classlib::grBOF : classlib::grOK;
  }
  return classlib::grError;
}

const dbe::TFieldDescriptor& TLEDRARecordDataSet::FieldDesc(std::int32_t field_no) const {
  return table_fields_ ? cursor_view_->GetTableFieldDesc(field_no)
                       : cursor_view_->GetFieldDesc(field_no);
}

bool TLEDRARecordDataSet::ReadField(std::int32_t field_no, std::span<const std::uint8_t> record,
                                    std::span<std::uint8_t> value) const {
  return table_fields_ ? cursor_view_->GetTableField(field_no, record, value)
                       : cursor_view_->GetField(field_no, record, value);
}

bool TLEDRARecordDataSet::GetFieldData(const classlib::TField& field,
                                       std::span<std::uint8_t> buffer) {
  // An empty buffer reads as NULL. That covers the time after DropRecord and the previous values
  // of an insert.
  const TRecordBuffer record = GetActiveRecordBuffer();
  if (record.empty() || cursor_view_ == nullptr || field.FieldNo() < 1) return false;
  const auto width = static_cast<std::size_t>(FieldDesc(field.FieldNo()).PhysicalSize);
  if (buffer.size() >= width) return !ReadField(field.FieldNo(), record, buffer);
  // A caller that asks only for the NULL state (or a shorter value) reads through scratch.
  scratch_.assign(std::max<std::size_t>(width, 1), 0);
  // ReadField returns true for NULL, the opposite of this method's result, hence the negations.
  const bool is_null = ReadField(field.FieldNo(), record, scratch_);
  if (!is_null) std::memcpy(buffer.data(), scratch_.data(), buffer.size());
  return !is_null;
}

// Writes count only in the edit, insert and set-key states; in others, dsOldValue included, the
// call returns without touching the buffer. A value without content is passed on as it is and
// stands for NULL.
void TLEDRARecordDataSet::SetFieldData(classlib::TField& field,
                                       std::optional<std::span<const std::uint8_t>> value) {
  switch (State()) {
    case classlib::dsEdit: case classlib::dsInsert: case classlib::dsSetKey: break;
    default: return;
  }
  if (record_.empty() || cursor_view_ == nullptr || field.FieldNo() < 1) return;
  const auto width = static_cast<std::size_t>(FieldDesc(field.FieldNo()).PhysicalSize);
  // Declared outside the block because value may point into it until the cursor has taken the
  // bytes.
  std::vector<std::uint8_t> padded;
  if (value && value->size() < width) {
    // Shorter native values (a string cut to its size) are padded to the engine's width.
    padded.assign(width, 0);
    std::memcpy(padded.data(), value->data(), value->size());
    value = std::span<const std::uint8_t>(padded);
  }
  if (table_fields_) {
    cursor_view_->PutTableField(field.FieldNo(), record_, value);
  } else {
    cursor_view_->PutField(field.FieldNo(), record_, value, false, false);
  }
}

// The field is looked up before the state changes, so an unknown name leaves the state alone. Both
// exits restore it; otherwise later reads would keep showing the previous values.
classlib::TVariant TLEDRARecordDataSet::OldValue(const std::string& field_name) {
  classlib::TField& field = FieldByName(field_name);
  const classlib::TDataSetState saved = SetTempState(classlib::dsOldValue);
  try {
    classlib::TVariant value = field.Value();
    RestoreState(saved);
    return value;
  } catch (...) {
    RestoreState(saved);
    throw;
  }
}

// --- The record object -------------------------------------------------------------------------

void TLEDRARecord::Load(dbe::TDataCursor& cursor, std::int32_t record_number,
                        std::span<std::uint8_t> record, std::span<const std::uint8_t> old_record,
                        bool table_fields) {
  // A cursor may be opened on another table between two operations: its fields are new.
  const bool same_table = data_set_.Active() && data_set_.Cursor() == &cursor &&
                          loaded_table_ == cursor.TableName();
  // Closing comes before Point, while the dataset still refers to the cursor its fields were built
  // from.
  if (data_set_.Active() && !same_table) data_set_.Close();
  data_set_.Point(cursor, record_number, record, old_record, table_fields);
  loaded_table_ = cursor.TableName();
  if (data_set_.Active()) {
    data_set_.First();
  } else {
    data_set_.Open();
  }
}

void TLEDRARecord::BeginEdit() { data_set_.Edit(); }

// The new values are already in the engine's buffer, and InternalPost is empty, so this only ends
// the edit state. Calling it without an edit does nothing.
void TLEDRARecord::EndEdit() {
  if (!IsEditing()) return;
  if (data_set_.Modified()) {
    data_set_.Post();
  } else {
    data_set_.Cancel();
  }
}

bool TLEDRARecord::IsEditing() const { return data_set_.State() == classlib::dsEdit; }

}  // namespace dbc
