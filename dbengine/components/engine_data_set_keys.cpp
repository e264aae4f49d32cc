// TLEDRADataSet: the key buffers through which ranges are edited and applied, the active
// index's fields, and the index switch.
#include <algorithm>
#include <cstring>

#include "dbengine/components/engine_data_set.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "platform/classlib/message_text.h"

namespace dbc {

// Ranges are edited as key buffers, each a record image with a field count and a Modified flag.
// SetKeyBuffer opens one in the dsSetKey state, and Post or Cancel closes it through
// PostKeyBuffer, which keeps the edit or puts the saved copy back. ApplyKeyRange turns the start
// and end buffers into engine keys and remembers the applied pair in the current-range buffers, so
// that an unchanged pair is not sent again. The field numbers loaded by GetIndexInfo tie key
// positions to dataset fields and have to be reloaded whenever the index changes.
void TLEDRADataSet::InitKeyBuffer(TKeyBuffer& key) {
  key.Modified = false;
  key.FieldCount = 0;
  key.Record.assign(record_size_, 0);
  if (cursor_ != nullptr) cursor_->ClearRecordBuffer(key.Record);
}

void TLEDRADataSet::AllocKeyBuffers() {
  for (TKeyBuffer& key : key_buffers_) InitKeyBuffer(key);
  // A null pointer means that no key is being edited; KeyFieldCount then answers 0 and
  // SetKeyFieldCount raises an error.
  key_buffer_ = nullptr;
}

void TLEDRADataSet::GetIndexInfo() {
  index_field_numbers_.clear();
  // In natural order there is no index to describe, so the list stays empty and IsIndexField is
  // false for every field.
  if (cursor_ == nullptr || cursor_->InNaturalOrder()) return;
  const dbe::TIndexDescriptor& index = cursor_->GetIndexDesc(cursor_->ActiveIndex());
  // Just the first FieldCount entries of the descriptor's number list belong to the index.
  index_field_numbers_.assign(index.FieldNumbers.begin(),
                              index.FieldNumbers.begin() + index.FieldCount);
}

bool TLEDRADataSet::IsIndexField(const classlib::TField& field) const {
  // This must come before the cast to 16 bits: a field number of -1 would turn into 65535 and
  // could match an entry.
  if (field.FieldNo() <= 0) return false;
  return std::find(index_field_numbers_.begin(), index_field_numbers_.end(),
                   static_cast<std::uint16_t>(field.FieldNo())) != index_field_numbers_.end();
}

classlib::TField& TLEDRADataSet::GetIndexField(int index) {
  if (index < 0 || index >= IndexFieldCount()) {
    classlib::DatabaseError("Field index out of range");
  }
  const std::uint16_t number = index_field_numbers_[static_cast<std::size_t>(index)];
  for (classlib::TField* field : Fields()) {
    if (field->FieldNo() == number) return *field;
  }
  // No dataset field carries this number, so the rest finds a name for the error message. It stays
  // empty if the number fits none of the cases.
  std::string name;
  if (number == dbe::kRecordIDFieldNumber) {
    name = "RecordID";
  } else if (number == dbe::kRecordHashFieldNumber) {
    name = "RecordHash";
  } else if (number >= 1 && number <= FieldDefs().Count()) {
    // Field numbers start at 1 and FieldDefs at 0, so number 3 reads FieldDefs()[2].
    name = FieldDefs()[number - 1].Name();
  }
  classlib::DatabaseError("Cannot access index field '%s'", {name});
}

// --- Key editing ---------------------------------------------------------------------------

void TLEDRADataSet::SetKeyBuffer(TKeyIndex index, bool clear) {
  CheckBrowseMode();
  key_buffer_ = &key_buffers_[index];
  // The copy is taken before the optional clear, so a cancel brings back the contents from before
  // the call, not the emptied buffer.
  key_buffers_[kiSave] = *key_buffer_;
  if (clear) InitKeyBuffer(*key_buffer_);
  SetState(classlib::dsSetKey);
  // While a key is edited, the dataset's modified flag stands for the buffer's own: it is loaded
  // here and written back by PostKeyBuffer on commit.
  SetModified(key_buffer_->Modified);
  DataEvent(classlib::deDataSetChange);
}

void TLEDRADataSet::PostKeyBuffer(bool commit) {
  DataEvent(classlib::deCheckBrowseMode);
  if (key_buffer_ != nullptr) {
    if (commit) {
      key_buffer_->Modified = Modified();
    } else {
      *key_buffer_ = key_buffers_[kiSave];
    }
  }
  key_buffer_ = nullptr;
  SetState(classlib::dsBrowse);
  DataEvent(classlib::deDataSetChange);
}

void TLEDRADataSet::SetKeyFieldCount(int count) {
  if (State() != classlib::dsSetKey || key_buffer_ == nullptr) {
    classlib::DatabaseError("Dataset is not in insert, edit or setkey mode");
  }
  // With two index fields, a count of 5 becomes 2 and a count of -1 becomes 0.
  key_buffer_->FieldCount = std::clamp(count, 0, IndexFieldCount());
}

int TLEDRADataSet::KeyFieldCount() const {
  return key_buffer_ == nullptr ? 0 : key_buffer_->FieldCount;
}

void TLEDRADataSet::Post() {
  if (State() != classlib::dsSetKey) {
    TLEDRABaseDataSet::Post();
    return;
  }
  // Pending field input has to arrive while key_buffer_ is still set, and before PostKeyBuffer
  // reads the modified flag.
  UpdateRecord();
  PostKeyBuffer(true);
}

void TLEDRADataSet::Cancel() {
  if (State() != classlib::dsSetKey) {
    TLEDRABaseDataSet::Cancel();
    return;
  }
  PostKeyBuffer(false);
}

// --- Ranges --------------------------------------------------------------------------------

bool TLEDRADataSet::ApplyKeyRange() {
  if (cursor_ == nullptr) return false;
  const TKeyBuffer& start = key_buffers_[kiRangeStart];
  const TKeyBuffer& end = key_buffers_[kiRangeEnd];
  // False means that the cursor was left alone, not that something failed.
  if (start == key_buffers_[kiCurRangeStart] && end == key_buffers_[kiCurRangeEnd]) return false;
  const auto key_size = static_cast<std::size_t>(cursor_->GetKeySize());
  std::vector<std::uint8_t> start_key;
  std::vector<std::uint8_t> end_key;
  // An unmodified side passes an empty key vector to SetRange; a modified one passes a key of
  // GetKeySize bytes.
  if (start.Modified) {
    start_key.assign(key_size, 0);
    cursor_->BuildKey(start.Record, start_key);
  }
  if (end.Modified) {
    end_key.assign(key_size, 0);
    cursor_->BuildKey(end.Record, end_key);
  }
  cursor_->SetRange(true, start_key, start.FieldCount, end_key, end.FieldCount);
  // Recorded after SetRange has returned, so if it throws, the pairs still differ and the next
  // call tries again.
  key_buffers_[kiCurRangeStart] = start;
  key_buffers_[kiCurRangeEnd] = end;
  return true;
}

bool TLEDRADataSet::ResetKeyRange() {
  if (cursor_ == nullptr) return false;
  std::vector<std::uint8_t> start;
  std::vector<std::uint8_t> end;
  // Without a range on the cursor the key buffers keep whatever was edited into them.
  if (!cursor_->GetRangeKeys(start, end)) return false;
  cursor_->ResetRange();
  for (TKeyIndex index : {kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd}) {
    InitKeyBuffer(key_buffers_[index]);
  }
  return true;
}

void TLEDRADataSet::SetLinkRanges(const std::vector<classlib::TField*>& master_fields) {
  TKeyBuffer& start = key_buffers_[kiRangeStart];
  InitKeyBuffer(start);
  TKeyBuffer* const previous = key_buffer_;
  // Field writes are directed into the range start by pointing key_buffer_ at it under a temporary
  // dsSetKey state. Pointer, state and modified flag are all put back on both ways out.
  key_buffer_ = &start;
  const classlib::TDataSetState saved = SetTempState(classlib::dsSetKey);
  const bool was_modified = Modified();
  try {
    for (std::size_t i = 0; i < master_fields.size(); ++i) {
      // Master field i fills index field i, so the order of the master fields must follow the
      // index. More master fields than index fields end in the range error of GetIndexField.
      GetIndexField(static_cast<int>(i)).SetValue(master_fields[i]->Value());
    }
  } catch (...) {
    RestoreState(saved);
    key_buffer_ = previous;
    SetModified(was_modified);
    throw;
  }
  RestoreState(saved);
  key_buffer_ = previous;
  SetModified(was_modified);
  start.Modified = true;
  start.FieldCount = static_cast<std::int32_t>(master_fields.size());
  // Equal ends select the rows that match the master values: masters 7 and 12 give both ends the
  // key (7, 12) with a field count of 2. The range takes effect at the next ApplyKeyRange.
  key_buffers_[kiRangeEnd] = start;
}

// --- The index switch ----------------------------------------------------------------------

void TLEDRADataSet::SwitchToIndex(const std::string& name) {
  // The key buffers were filled for the old index, so the range goes before the name changes. The
  // cursor must exist here, although ResetKeyRange itself accepts a null one.
  ResetKeyRange();
  UpdateCursorPos();
  cursor_->SetIndexName(name);
  // From here until GetIndexInfo refills the list, no field counts as an index field.
  index_field_numbers_.clear();
  UpdateBufferLayout();
  old_value_buffer_.assign(static_cast<std::size_t>(GetRecordSize()), 0);
  RecordSizeChanged();
  GetIndexInfo();
}

}  // namespace dbc
