/*
 * Implements a dataset whose records live in a vector in memory. A record buffer holds the field
 * slots, then the row's 4-byte id, then one byte for the bookmark flag. The cursor position_ runs
 * from -1, before the first row, to the row count, after the last. Bookmarks and edits find their
 * row by id, so they still fit after other rows are inserted or deleted.
 */
#include "memory_data_set.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/field_kinds.h"
#include "platform/classlib/message_text.h"

namespace classlib_test {

using namespace classlib;

// Each field's slot is one byte that tells whether it has a value, followed by its data, so a
// 4-byte field takes 5 bytes. The probe field exists only to learn the data size for the type.
MemoryDataSet::MemoryDataSet(std::vector<FieldSpec> specs, TComponent* owner)
    : TDataSet(owner), specs_(std::move(specs)) {
  for (const FieldSpec& spec : specs_) {
    offsets_.push_back(record_size_);
    auto probe = CreateFieldForType(spec.type);
    probe->SetSize(spec.size);
    record_size_ += 1 + probe->DataSize();
  }
}

// Close has to run here: once the base destructor starts, virtual calls no longer reach this
// class's InternalClose.
MemoryDataSet::~MemoryDataSet() {
  Destroying();
  Close();
}

void MemoryDataSet::SetMasterSource(TDataSource* source) {
  if (source != nullptr && IsLinkedTo(source)) {
    DatabaseError("Circular data links are not allowed");
  }
  master_ = source;
}

void MemoryDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  for (const FieldSpec& spec : specs_) {
    FieldDefs().AddFieldDef(spec.name, spec.type, spec.size, spec.required);
  }
}

void MemoryDataSet::InternalOpen() {
  open_ = true;
  // Before the first row, so that the first gmNext reads row 0.
  position_ = -1;
}

// The rows stay, so opening again shows the same records.
void MemoryDataSet::InternalClose() { open_ = false; }

int MemoryDataSet::IndexOfId(std::int32_t id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

std::int32_t MemoryDataSet::BufferId(TRecordBuffer buffer) const {
  std::int32_t id;
  std::memcpy(&id, buffer.data() + record_size_, 4);
  return id;
}

// The position is clamped, so repeated steps past an end do not drift: with 3 rows, gmNext from 2
// gives 3 and grEOF, and a following gmPrior reads row 2 again.
TGetResult MemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  const int count = static_cast<int>(rows_.size());
  if (mode == gmNext) position_ = std::min(position_ + 1, count);
  if (mode == gmPrior) position_ = std::max(position_ - 1, -1);
  if (position_ < 0) return mode == gmCurrent ? grError : grBOF;
  if (position_ >= count) return mode == gmCurrent ? grError : grEOF;
  const Row& row = rows_[static_cast<std::size_t>(position_)];
  std::copy(row.data.begin(), row.data.end(), buffer.begin());
  std::memcpy(buffer.data() + record_size_, &row.id, 4);
  buffer[static_cast<std::size_t>(record_size_) + 4] = bfCurrent;
  return grOK;
}

// Zeroed value bytes make each field null.
void MemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  std::fill(buffer.begin(), buffer.end(), 0);
}

void MemoryDataSet::InternalPost() {
  // Counted before the forced failure, so failed attempts are included; such a failure comes
  // before the rows are touched.
  ++post_attempts;
  if (failing_posts > 0) {
    --failing_posts;
    DatabaseError("Post failed");
  }
  TRecordBuffer buffer = ActiveBuffer();
  std::vector<std::uint8_t> data(buffer.begin(), buffer.begin() + record_size_);
  if (State() == dsEdit) {
    // The row is found by the buffer's id, because position_ may have moved since it was read. An
    // unknown id gives -1, which at() rejects by throwing.
    const int index = IndexOfId(BufferId(buffer));
    rows_.at(static_cast<std::size_t>(index)).data = std::move(data);
    position_ = index;
    return;
  }
  const bool append = GetBookmarkFlag(buffer) == bfEOF;
  const int count = static_cast<int>(rows_.size());
  // The new row goes before the one at the cursor; the clamp turns -1 in an empty set into 0.
  const int at = append ? count : std::clamp(position_, 0, count);
  rows_.insert(rows_.begin() + at, Row{next_id_++, std::move(data)});
  position_ = at;
}

// Needs the cursor on a row. Afterwards position_ names the row that followed, or the row count if
// the last one went.
void MemoryDataSet::InternalDelete() {
  rows_.erase(rows_.begin() + position_);
}

void MemoryDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  position_ = IndexOfId(BufferId(buffer));
}

void MemoryDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  std::int32_t id;
  std::memcpy(&id, bookmark.data(), 4);
  const int index = IndexOfId(id);
  if (index < 0) DatabaseError("Record not found");
  position_ = index;
}

TBookmark MemoryDataSet::GetBookmarkData(TRecordBuffer buffer) {
  return TBookmark(buffer.begin() + record_size_, buffer.begin() + record_size_ + 4);
}

TBookmarkFlag MemoryDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(buffer[static_cast<std::size_t>(record_size_) + 4]);
}

void MemoryDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  buffer[static_cast<std::size_t>(record_size_) + 4] = flag;
}

bool MemoryDataSet::BookmarkValid(const TBookmark& bookmark) {
  // Checked first, because the copy below reads 4 bytes.
  if (bookmark.size() != 4) return false;
  std::int32_t id;
  std::memcpy(&id, bookmark.data(), 4);
  return IndexOfId(id) >= 0;
}

int MemoryDataSet::RecordCount() {
  CheckActive();
  return static_cast<int>(rows_.size());
}

int MemoryDataSet::RecNo() {
  CheckActive();
  if (IsEmpty() || State() == dsInsert) return -1;
  // Taken from the active buffer's id, since position_ follows the latest read; an id that is not
  // found gives 0.
  return IndexOfId(BufferId(ActiveBuffer())) + 1;
}

void MemoryDataSet::SetRecNo(int number) {
  CheckBrowseMode();
  if (number < 1 || number > static_cast<int>(rows_.size())) return;
  const int now = RecNo();
  if (now < 1) {
    First();
    MoveBy(number - 1);
  } else {
    // Moves by the difference: from record 2 to 5 is 3 steps.
    MoveBy(number - now);
  }
}

bool MemoryDataSet::GetFieldData(const TField& field, std::span<std::uint8_t> buffer) {
  TRecordBuffer record = RecordBufferForState();
  if (record.empty() || field.FieldNo() < 1) return false;
  const int offset = FieldOffset(field.FieldNo());
  // A zero value byte means null, and the caller's buffer is left untouched.
  if (record[static_cast<std::size_t>(offset)] == 0) return false;
  const auto size = std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(field.DataSize()));
  std::memcpy(buffer.data(), record.data() + offset + 1, size);
  return true;
}

void MemoryDataSet::SetFieldData(TField& field, std::optional<std::span<const std::uint8_t>> value) {
  TRecordBuffer record = RecordBufferForState();
  const int offset = FieldOffset(field.FieldNo());
  std::uint8_t* slot = record.data() + offset;
  // Clearing the whole slot makes it null and leaves no old bytes behind a shorter new value.
  std::fill(slot, slot + 1 + field.DataSize(), 0);
  if (!value) return;
  slot[0] = 1;
  std::memcpy(slot + 1, value->data(),
              std::min<std::size_t>(value->size(), static_cast<std::size_t>(field.DataSize())));
}

}  // namespace classlib_test
