/*
 * Carries a dataset's records between the class library and an engine cursor. Opening creates the
 * cursor, fills the field definitions from it and computes the buffer layout; from then on
 * GetRecord fills buffers that field access, bookmarks and RecNo read without going back to the
 * table. The three layout values (record_size_, rec_info_offset_, key_size_) are shared by nearly
 * all buffer code, so they must be recomputed whenever the active index changes.
 * GetActiveRecordBuffer picks the buffer for the dataset's state, and old_value_buffer_ keeps the
 * record as it was before an edit, insert or delete. Closing runs the other way and drops each
 * pointer into the cursor's filters.
 */
#include "dbengine/components/engine_data_set.h"

#include <algorithm>
#include <cstring>

#include "dbengine/components/blob_stream.h"
#include "dbengine/components/engine_settings.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/field_def_conversion.h"
#include "platform/classlib/field_kinds.h"
#include "platform/classlib/message_text.h"

namespace dbc {

using classlib::TRecordBuffer;

void TLEDRABaseDataSet::BeginReadBatch() {
  if (dbe::TDataCursor* cursor = Cursor()) cursor->BeginReadBatch();
}

void TLEDRABaseDataSet::EndReadBatch() {
  // A cursor opened since has no batch to end: its count stays at zero.
  if (dbe::TDataCursor* cursor = Cursor()) cursor->EndReadBatch();
}

void TLEDRABaseDataSet::AddFieldDesc(std::int32_t field_no, const std::string& name,
                                     classlib::TFieldType type, std::int32_t size, bool required,
                                     const std::string& /*default_value*/,
                                     const std::string& /*min_value*/,
                                     const std::string& /*max_value*/,
                                     const std::string& /*description*/,
                                     dbe::TFieldCharCase /*char_case*/,
                                     std::uint8_t /*compression*/) {
  // A field type without a counterpart gets no definition, so the dataset simply does not show
  // that field.
  if (type == classlib::ftUnknown) return;
  FieldDefs().BeginUpdate();
  classlib::TFieldDef& def = FieldDefs().AddFieldDef(name, type, size,
                                                     required && type != classlib::ftAutoInc);
  // The engine's own number is stored, not the position in the list: GetFieldData and SetFieldData
  // hand FieldNo straight to the cursor, and skipped fields would otherwise shift all later ones.
  def.SetFieldNo(field_no);
  FieldDefs().EndUpdate();
}

TLEDRADataSet::TLEDRADataSet(classlib::TComponent* owner) : TLEDRABaseDataSet(owner) {}

// Defined here because the header only forward-declares TDataCursor, and destroying the unique_ptr
// that holds it needs the complete type.
TLEDRADataSet::~TLEDRADataSet() = default;

// A missing handler and a handler that leaves the action alone give the same result, false; the
// caller cannot tell them apart. The delta is not passed on to the handler.
bool TLEDRADataSet::PSUpdateRecord(classlib::TUpdateKind kind, classlib::TDataSet& /*delta*/) {
  if (!OnUpdateRecord) return false;
  classlib::TUpdateAction action = classlib::uaFail;
  OnUpdateRecord(*this, kind, action);
  return action == classlib::uaApplied;
}

void TLEDRADataSet::PSReset() {
  IProviderSupport::PSReset();
  // A closed dataset has only the interface's own state to reset; Refresh and First need a cursor.
  if (!Active()) return;
  Refresh();
  First();
}

classlib::EUpdateError TLEDRADataSet::PSGetUpdateException(const std::exception& error,
                                                           const classlib::EUpdateError* prev) {
  // Only engine errors carry an engine code; everything else takes the interface's default
  // conversion. The code of the previous error is chained in, or 0 when there was none.
  const auto* engine_error = dynamic_cast<const dbe::ELEDRAEngineError*>(&error);
  if (engine_error == nullptr) return IProviderSupport::PSGetUpdateException(error, prev);
  return classlib::EUpdateError(engine_error->Message(), {},
                                static_cast<int>(engine_error->ErrorCode()),
                                prev != nullptr ? prev->ErrorCode() : 0);
}

// --- Opening and closing ---------------------------------------------------------------------

void TLEDRADataSet::OpenCursor() {
  // The cursor must be in place before the base class continues: with a null cursor_,
  // InternalInitFieldDefs leaves the dataset without fields and InternalOpen returns at once.
  cursor_ = CreateCursor();
  if (cursor_ == nullptr) classlib::DatabaseError("Error creating table handle");
  TLEDRABaseDataSet::OpenCursor();
}

void TLEDRADataSet::CloseCursor() {
  // Reverse order of opening: the base class finishes while the cursor still exists, then the
  // virtual DestroyCursor closes it, and only then is the object freed.
  TLEDRABaseDataSet::CloseCursor();
  if (cursor_ != nullptr) DestroyCursor();
  cursor_.reset();
}

void TLEDRADataSet::DestroyCursor() {
  if (cursor_ != nullptr) cursor_->CloseCursor(true);
}

void TLEDRABaseDataSet::ClearFieldDescs() { FieldDefs().Clear(); }

void TLEDRABaseDataSet::LoadFieldDescs(dbe::TDataCursor& cursor) {
  ClearFieldDescs();
  // Engine field numbers start at 1, so the count itself is the last valid number.
  for (std::int32_t number = 1; number <= cursor.GetFieldCount(); ++number) {
    const dbe::TFieldDescriptor& descriptor = cursor.GetFieldDesc(number);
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
    AddFieldDesc(field_no, name, type, size, required, default_value, min_value, max_value,
                 description, char_case, compression);
  }
}

void TLEDRADataSet::InternalInitFieldDefs() {
  if (cursor_ == nullptr) {
    ClearFieldDescs();
    return;
  }
  LoadFieldDescs(*cursor_);
}

// Derives the offsets from the open cursor. With a record image of 100 bytes, 11 bytes of
// calculated fields and an 8-byte key, rec_info_offset_ is 111: the record number lies at 111 to
// 114, the flag at 115 and the bookmark at 116 to 123. The key size belongs to the active index,
// so buffers laid out under another index do not fit afterwards.
void TLEDRADataSet::UpdateBufferLayout() {
  record_size_ = static_cast<std::size_t>(cursor_->GetRecordSize());
  rec_info_offset_ = record_size_ + static_cast<std::size_t>(CalcFieldsSize());
  key_size_ = static_cast<std::size_t>(cursor_->GetKeySize());
}

void TLEDRADataSet::InternalOpen() {
  if (cursor_ == nullptr) return;
  // The layout comes first, since GetRecordSize, and with it the size of old_value_buffer_, is
  // computed from it.
  UpdateBufferLayout();
  can_modify_ = !cursor_->ReadOnly;
  GetIndexInfo();
  old_value_buffer_.assign(static_cast<std::size_t>(GetRecordSize()), 0);
  // The key buffers must exist before the next step, because a range is applied from the values
  // they hold.
  AllocKeyBuffers();
  SetupIndexAndRange();
  // The descendant may just have made another index active. If its key is 20 bytes instead of 8,
  // each record buffer grows by 12, so the layout and old_value_buffer_ are set up again.
  UpdateBufferLayout();
  old_value_buffer_.assign(static_cast<std::size_t>(GetRecordSize()), 0);
  // Filters go in before the cursor is placed, so that the first read already passes through them.
  if (Filtered()) ActivateFilters();
  cursor_->SetToBegin();
}

void TLEDRADataSet::InternalClose() {
  // These pointers are only forgotten, not freed: the filters belong to the cursor.
  expression_filter_ = nullptr;
  callback_filter_ = nullptr;
  // The engine filters go with the cursor; what was saved of them too.
  saved_filters_.Expression = nullptr;
  saved_filters_.Callback = nullptr;
  find_filters_ = false;
  old_value_buffer_.clear();
  for (TKeyBuffer& key : key_buffers_) key = {};
  // It points into key_buffers_, whose contents were just emptied; a null pointer makes
  // GetActiveRecordBuffer return no buffer in dsSetKey.
  key_buffer_ = nullptr;
  index_field_numbers_.clear();
  can_modify_ = false;
}

void TLEDRADataSet::DoBeforeClose() {
  // Unposted changes are discarded on closing, not saved, and an unfinished key edit is dropped.
  // This has to happen while the cursor is still open, as InternalCancel works through it.
  if (State() == classlib::dsEdit || State() == classlib::dsInsert ||
      State() == classlib::dsSetKey) {
    Cancel();
  }
  TLEDRABaseDataSet::DoBeforeClose();
}

int TLEDRADataSet::GetRecordSize() const {
  // The 5 is the record number (4 bytes) plus the bookmark flag (1 byte). An offset of 111 and an
  // 8-byte key give 124.
  return static_cast<int>(rec_info_offset_ + 5 + key_size_);
}

// --- Record buffers --------------------------------------------------------------------------

TRecordBuffer TLEDRADataSet::GetActiveRecordBuffer() {
  // An empty result means that there is nothing to address: GetFieldData then reports NULL, and
  // SetFieldData raises the not-editing error.
  switch (State()) {
    case classlib::dsSetKey:
      if (key_buffer_ != nullptr) return key_buffer_->Record;
      return {};
    case classlib::dsOldValue: return old_value_buffer_;
    case classlib::dsFilter:
      if (!filter_buffer_.empty()) return filter_buffer_;
      return TLEDRABaseDataSet::RecordBufferForState();
    case classlib::dsCurValue:
    case classlib::dsInternalCalc:
    case classlib::dsOpening:
      return {};
    default:
      // The base class is named explicitly, here and for dsFilter, because RecordBufferForState is
      // overridden in this class to call GetActiveRecordBuffer; an unqualified call would recurse
      // without end.
      return TLEDRABaseDataSet::RecordBufferForState();
  }
}

bool TLEDRADataSet::GetFieldData(const classlib::TField& field, std::span<std::uint8_t> buffer) {
  if (field.IsCalculated()) return GetCalcFieldData(field, buffer);
  TRecordBuffer record = GetActiveRecordBuffer();
  // Numbers below 1 do not name an engine field, so the cursor must not be asked about them.
  if (record.empty() || cursor_ == nullptr || field.FieldNo() < 1) return false;
  // The engine copies a whole value; a caller that only asks for the NULL state (BLOB fields)
  // gets it through the scratch buffer.
  const auto width = static_cast<std::size_t>(cursor_->GetFieldDesc(field.FieldNo()).PhysicalSize);
  if (buffer.size() >= width) {
    // GetField returns true for NULL, while this method returns true for a value, hence the
    // negation.
    return !cursor_->GetField(field.FieldNo(), RecordPart(record), buffer);
  }
  // At least one byte is kept, so the scratch buffer is not empty even for a field of width 0.
  field_scratch_.assign(std::max<std::size_t>(width, 1), 0);
  const bool is_null = cursor_->GetField(field.FieldNo(), RecordPart(record), field_scratch_);
  // Only as many leading bytes as the caller has room for are copied. An empty buffer gets none
  // and learns just the NULL state from the result.
  if (!is_null && !buffer.empty()) std::memcpy(buffer.data(), field_scratch_.data(), buffer.size());
  return !is_null;
}

void TLEDRADataSet::SetFieldData(classlib::TField& field,
                                 std::optional<std::span<const std::uint8_t>> value) {
  // A key edit accepts only fields of the active index. In natural order there are no index
  // fields, so any field with a non-negative number may be set.
  if (State() == classlib::dsSetKey &&
      (field.FieldNo() < 0 || (IndexFieldCount() > 0 && !IsIndexField(field)))) {
    classlib::DatabaseError("Field '%s' is not in the current index", {field.DisplayName()});
  }
  if (field.IsCalculated()) {
    SetCalcFieldData(field, value);
    return;
  }
  // While calculated fields are being computed, only those may be written; they have already
  // returned above, so this is a stored field.
  if (State() == classlib::dsCalcFields) classlib::DatabaseError(NotEditingMessage());
  TRecordBuffer record = GetActiveRecordBuffer();
  if (record.empty()) classlib::DatabaseError(NotEditingMessage());
  // No value means NULL and goes to the cursor as it is, as does a value that fills the field's
  // whole width.
  if (!value || value->size() >= static_cast<std::size_t>(
                                     cursor_->GetFieldDesc(field.FieldNo()).PhysicalSize)) {
    cursor_->PutField(field.FieldNo(), RecordPart(record), value);
    return;
  }
  // Shorter native values (a string cut to its size) are padded to the engine's width.
  std::vector<std::uint8_t> padded(
      static_cast<std::size_t>(cursor_->GetFieldDesc(field.FieldNo()).PhysicalSize), 0);
  // A 5-byte value for an 11-byte field is followed by six zero bytes, so nothing undefined
  // reaches the record.
  std::memcpy(padded.data(), value->data(), value->size());
  cursor_->PutField(field.FieldNo(), RecordPart(record),
                    std::span<const std::uint8_t>(padded));
}

// Moves or re-reads the cursor as the mode says and completes the buffer only on success: flag,
// calculated fields and bookmark are written for code 0 alone. Reaching either end is a normal
// result, not an error, whatever do_check says.
classlib::TGetResult TLEDRADataSet::GetRecord(TRecordBuffer buffer, classlib::TGetMode mode,
                                              bool do_check) {
  if (cursor_ == nullptr) return classlib::grError;
  std::span<std::uint8_t> record = RecordPart(buffer);
  dbe::TErrorCode code = 0;
  try {
    switch (mode) {
      case classlib::gmCurrent: code = cursor_->GetCurrentRecord(record, false); break;
      case classlib::gmNext: code = cursor_->GetNextRecord(record); break;
      case classlib::gmPrior: code = cursor_->GetPriorRecord(record); break;
    }
  } catch (const classlib::EDatabaseError& error) {
    // Without do_check the caller wants a result instead of an exception, so the error is turned
    // into its code and ends up as grError below.
    if (do_check) throw;
    code = dbe::TDataEngine::GetErrorCode(error);
  }
  const std::int32_t record_number = cursor_->GetRecordNumber();
  // Copied bytewise because the offset follows from the record size and need not be aligned for an
  // int32.
  std::memcpy(buffer.data() + rec_info_offset_, &record_number, 4);
  switch (code) {
    case 0:
      buffer[rec_info_offset_ + 4] = classlib::bfCurrent;
      GetCalcFields(buffer);
      // This key is what InternalSetToRecord later uses to bring the cursor back to the record.
      cursor_->GetBookmark(buffer.subspan(rec_info_offset_ + 5, key_size_));
      return classlib::grOK;
    case dbe::TDataCursor::kAtBeginning: return classlib::grBOF;
    case dbe::TDataCursor::kAtEnd: return classlib::grEOF;
    default:
      if (do_check) cursor_->RaiseError(code);
      return classlib::grError;
  }
}

void TLEDRADataSet::InternalFirst() { cursor_->SetToBegin(); }
void TLEDRADataSet::InternalLast() { cursor_->SetToEnd(); }

void TLEDRADataSet::InternalInitRecord(TRecordBuffer buffer) {
  cursor_->InitRecord(RecordPart(buffer));
}

void TLEDRADataSet::InitRecord(TRecordBuffer buffer) {
  TLEDRABaseDataSet::InitRecord(buffer);
  // A new record has no number or bookmark yet; number 0 agrees with what RecNo reports during an
  // insert.
  std::memset(buffer.data() + rec_info_offset_, 0, 4);
  buffer[rec_info_offset_ + 4] = classlib::bfInserted;
}

void TLEDRADataSet::ClearCalcFields(TRecordBuffer buffer) {
  // Zeroing the area also clears each field's flag byte, so every calculated field reads as NULL
  // until it is set again.
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(record_size_),
            buffer.begin() + static_cast<std::ptrdiff_t>(rec_info_offset_), 0);
}

// A calculated field keeps a flag byte (set: has a value) and its value in the calculated area.
bool TLEDRADataSet::GetCalcFieldData(const classlib::TField& field,
                                     std::span<std::uint8_t> buffer) {
  switch (State()) {
    case classlib::dsBrowse: case classlib::dsEdit: case classlib::dsInsert:
    case classlib::dsCalcFields: case classlib::dsBlockRead:
      break;
    default:
      return true;
  }
  TRecordBuffer record = GetActiveRecordBuffer();
  if (record.empty()) return false;
  // Offset counts from the start of the calculated area. With a 100-byte record image and an
  // offset of 6, the flag byte is at 106 and the value starts at 107.
  const std::size_t start = record_size_ + static_cast<std::size_t>(field.Offset());
  if (record[start] == 0) return false;
  const std::size_t size = std::min(buffer.size(), static_cast<std::size_t>(field.DataSize()));
  std::memcpy(buffer.data(), record.data() + start + 1, size);
  return true;
}

void TLEDRADataSet::SetCalcFieldData(const classlib::TField& field,
                                     std::optional<std::span<const std::uint8_t>> value) {
  TRecordBuffer record = GetActiveRecordBuffer();
  if (record.empty()) classlib::DatabaseError(NotEditingMessage());
  const std::size_t start = record_size_ + static_cast<std::size_t>(field.Offset());
  const auto size = static_cast<std::size_t>(field.DataSize());
  record[start] = value ? 1 : 0;
  // The whole value is zeroed first, so a shorter new value or NULL leaves no bytes of the old one
  // behind.
  std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(start + 1), size, 0);
  if (value) std::memcpy(record.data() + start + 1, value->data(), std::min(size, value->size()));
}

void TLEDRADataSet::DoOnNewRecord() {
  TRecordBuffer active = ActiveBuffer();
  if (CopyOnAppend && !active.empty()) {
    // The clone is taken from the cursor's current record, so the cursor must first be brought to
    // the dataset's position.
    UpdateCursorPos();
    cursor_->CloneCurrentRecord(RecordPart(active));
    // The old values of a copied record are the copied ones, otherwise zeros. old_value_buffer_
    // must be as long as the active buffer, since the whole buffer is copied, not just the record
    // image.
    std::copy(active.begin(), active.end(), old_value_buffer_.begin());
  } else {
    std::fill(old_value_buffer_.begin(), old_value_buffer_.end(), 0);
  }
  TLEDRABaseDataSet::DoOnNewRecord();
}

void TLEDRADataSet::InternalEdit() {
  TRecordBuffer active = ActiveBuffer();
  // The record is read again so that the edit starts from the table's present contents, not from
  // what was fetched earlier. The old values are taken from this fresh image, before any field
  // changes.
  const dbe::TErrorCode code = cursor_->GetCurrentRecord(RecordPart(active), true);
  std::copy(active.begin(), active.end(), old_value_buffer_.begin());
  if (code != 0) cursor_->RaiseError(code);
}

void TLEDRADataSet::InternalPost() {
  std::span<std::uint8_t> record = RecordPart(ActiveBuffer());
  if (State() == classlib::dsEdit) {
    // Every state other than dsEdit is posted as a new record. If the cursor throws, the loop
    // below is not reached and the BLOB fields stay marked as modified.
    cursor_->ModifyRecord(record, true, true, false);
  } else {
    cursor_->AppendRecord(record, true, true, false, false, false);
  }
  for (classlib::TField* field : Fields()) {
    if (auto* blob = dynamic_cast<classlib::TBlobField*>(field)) blob->Modified = false;
  }
}

void TLEDRADataSet::InternalCancel() {
  if (cursor_ == nullptr) return;
  // Only an edit was begun on the cursor, by InternalEdit; an insert has nothing there to cancel.
  // BLOBs attached to the buffer are released in both cases.
  if (State() == classlib::dsEdit) cursor_->CancelRecord();
  cursor_->FreeRecordBlobs(RecordPart(ActiveBuffer()));
  for (classlib::TField* field : Fields()) {
    if (auto* blob = dynamic_cast<classlib::TBlobField*>(field)) blob->Modified = false;
  }
}

void TLEDRADataSet::DoBeforeDelete() {
  TRecordBuffer active = ActiveBuffer();
  // Saved before the base class goes on, so the old values are available throughout the deletion.
  std::copy(active.begin(), active.end(), old_value_buffer_.begin());
  TLEDRABaseDataSet::DoBeforeDelete();
}

void TLEDRADataSet::InternalDelete() {
  // Releases the buffer's BLOBs and clears their modified marks before the record itself goes.
  InternalCancel();
  cursor_->DeleteRecord(RecordPart(ActiveBuffer()), true);
}

void TLEDRADataSet::InternalRefresh() { cursor_->Refresh(); }

// --- Positions and bookmarks -----------------------------------------------------------------

void TLEDRADataSet::InternalSetToRecord(TRecordBuffer buffer) {
  // Relies on the key that GetRecord stored in this buffer under the same index.
  cursor_->SetToBookmark(buffer.subspan(rec_info_offset_ + 5, key_size_), false);
}

void TLEDRADataSet::InternalGotoBookmark(const classlib::TBookmark& bookmark) {
  cursor_->SetToBookmark(bookmark, false);
}

classlib::TBookmark TLEDRADataSet::GetBookmarkData(TRecordBuffer buffer) {
  const auto start = buffer.begin() + static_cast<std::ptrdiff_t>(rec_info_offset_ + 5);
  return classlib::TBookmark(start, start + static_cast<std::ptrdiff_t>(key_size_));
}

classlib::TBookmarkFlag TLEDRADataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<classlib::TBookmarkFlag>(buffer[rec_info_offset_ + 4]);
}

void TLEDRADataSet::SetBookmarkFlag(TRecordBuffer buffer, classlib::TBookmarkFlag flag) {
  buffer[rec_info_offset_ + 4] = flag;
}

bool TLEDRADataSet::BookmarkValid(const classlib::TBookmark& bookmark) {
  // A bookmark is a key of the index it was taken under; one of another length cannot belong to
  // the active index.
  if (cursor_ == nullptr || bookmark.size() != key_size_) return false;
  // The check really moves the cursor, so the dataset must be told that the cursor no longer
  // stands on its current record.
  CursorPosChanged();
  return cursor_->SetToBookmark(bookmark, false);
}

int TLEDRADataSet::CompareBookmarks(const classlib::TBookmark& a, const classlib::TBookmark& b) {
  // Empty bookmarks equal each other and sort after all others: a key against an empty one gives
  // -1, the reverse 1.
  if (a.empty() && b.empty()) return 0;
  if (b.empty()) return -1;
  if (a.empty()) return 1;
  if (cursor_ == nullptr) return 0;
  const int result = cursor_->CompareBookmarks(a, b);
  return result == 2 ? 0 : result;
}

int TLEDRADataSet::RecordCount() {
  CheckActive();
  if (cursor_ == nullptr) return 0;
  const TLEDRAEngineInstance* settings = GetLEDRAEngineInstance();
  // The setting matters only while the dataset is Filtered. With it off, the table's count is
  // returned; GetExactRecordCount ignores the setting.
  if (settings != nullptr && !settings->FilterRecordCounts() && Filtered()) {
    return cursor_->GetTableRecordCount();
  }
  return cursor_->GetRecordCount();
}

int TLEDRADataSet::GetExactRecordCount() {
  CheckActive();
  return cursor_ == nullptr ? 0 : cursor_->GetRecordCount();
}

int TLEDRADataSet::RecNo() {
  CheckActive();
  TRecordBuffer active = ActiveBuffer();
  // The number comes from the active buffer, where GetRecord put it, so no cursor access is
  // needed.
  if (IsEmpty() || State() == classlib::dsInsert) return 0;
  std::int32_t number;
  std::memcpy(&number, active.data() + rec_info_offset_, 4);
  return number;
}

void TLEDRADataSet::SetRecNo(int number) {
  CheckBrowseMode();
  // Going to the current number does nothing, so no scroll events fire.
  if (number == RecNo()) return;
  DoBeforeScroll();
  cursor_->SetToRecordNumber(number);
  // The cursor alone has moved so far; the dataset's buffers are refilled around its new position
  // before the after-scroll event.
  Resync(classlib::rmCenter);
  DoAfterScroll();
}

void TLEDRADataSet::FlushBuffers() {
  CheckActive();
  if (cursor_ == nullptr) return;
  // The cursor's own buffers are written out only under exclusive use; the operating system's
  // buffers are flushed in either case.
  if (cursor_->Exclusive) cursor_->FlushBuffers(true, false, true, true, true);
  cursor_->FlushOSBuffers();
}

std::unique_ptr<classlib::TStream> TLEDRADataSet::CreateBlobStream(classlib::TField& field,
                                                                   classlib::TBlobStreamMode mode) {
  return std::make_unique<TLEDRABlobStream>(field, mode);
}

}  // namespace dbc
