/*
 * Gives stream access to one BLOB of a dataset's active record by passing each read, write and cut
 * to the cursor with the field number and record buffer. The constructor opens the BLOB and sets
 * opened_; without it the data methods do nothing and report 0. Changes set modified_, which the
 * destructor turns into the field's Modified flag, and that flag decides whether the BLOB is freed
 * now or left open for the next stream.
 */
#include "dbengine/components/blob_stream.h"

#include <algorithm>
#include <limits>

#include "dbengine/components/engine_data_set.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "platform/classlib/field_kinds.h"
#include "platform/classlib/message_text.h"

namespace dbc {

// Negative values become 0 and larger ones stop at 2147483647, so 3000000000 does not wrap to a
// negative offset.
std::int32_t TLEDRABlobStream::Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

TLEDRABlobStream::TLEDRABlobStream(classlib::TField& field, classlib::TBlobStreamMode mode)
    : field_(dynamic_cast<classlib::TBlobField*>(&field)),
      data_set_(dynamic_cast<TLEDRADataSet*>(field.DataSet())),
      field_no_(field.FieldNo()) {
  if (field_ == nullptr || data_set_ == nullptr) {
    throw classlib::EDatabaseError("Invalid class typecast");
  }
  const classlib::TRecordBuffer buffer = data_set_->GetActiveRecordBuffer();
  // With no active record or cursor the stream stays unopened instead of throwing.
  if (buffer.empty() || data_set_->Cursor() == nullptr) return;
  record_ = buffer.first(static_cast<std::size_t>(data_set_->Cursor()->GetRecordSize()));
  const classlib::TDataSetState state = data_set_->State();
  const bool view_state = state == classlib::dsFilter || state == classlib::dsOldValue;
  // A field already marked Modified still has its BLOB open from an earlier writing stream, so the
  // checks and the opening are skipped. The filter and old-value states open it regardless, which
  // matches the destructor's test for freeing.
  if (view_state || !field_->Modified) {
    if (mode != classlib::bmRead) {
      if (field.ReadOnly()) {
        classlib::DatabaseError("Field '%s' cannot be modified", {field.DisplayName()});
      }
      if (state != classlib::dsEdit && state != classlib::dsInsert &&
          state != classlib::dsSetKey) {
        classlib::DatabaseError("Table is not in edit or insert mode");
      }
    }
    // A written BLOB is freed with the record's post or cancel.
    const bool writing = mode != classlib::bmRead;
    data_set_->Cursor()->OpenBlob(field_no_, record_,
                                  writing ? dbe::kBlobReadWrite : dbe::kBlobRead, false, writing);
  }
  opened_ = true;
  // The position is still 0 here, so this cuts the whole BLOB.
  if (mode == classlib::bmWrite) Truncate();
}

TLEDRABlobStream::~TLEDRABlobStream() {
  if (!opened_) return;
  try {
    // Must come before the test below, or a BLOB just written would be freed and its changes lost
    // before the post.
    if (modified_) field_->Modified = true;
    const classlib::TDataSetState state = data_set_->State();
    if (state == classlib::dsFilter || state == classlib::dsOldValue || !field_->Modified) {
      data_set_->Cursor()->FreeBlob(field_no_, record_, false);
    }
    if (modified_) data_set_->MarkBlobModified(*field_);
  } catch (const std::exception& error) {
    // An exception leaving a destructor would end the program, so it goes to the dataset's handler
    // if one is assigned.
    if (data_set_->OnHandleException) data_set_->OnHandleException(error);
  }
}

std::int64_t TLEDRABlobStream::Read(void* buffer, std::int64_t count) {
  // Seek may leave a negative position, at which nothing is read.
  if (!opened_ || count <= 0 || position_ < 0) return 0;
  const std::int32_t read = data_set_->Cursor()->GetBlob(field_no_, record_, Clamp32(position_),
                                                        buffer, Clamp32(count), false);
  position_ += read;
  return read;
}

std::int64_t TLEDRABlobStream::Write(const void* buffer, std::int64_t count) {
  if (!opened_ || count <= 0 || position_ < 0) return 0;
  data_set_->Cursor()->PutBlob(field_no_, record_, Clamp32(position_), buffer, Clamp32(count),
                               false);
  position_ += count;
  modified_ = true;
  return count;
}

std::int64_t TLEDRABlobStream::Seek(std::int64_t offset, classlib::TSeekOrigin origin) {
  switch (origin) {
    case classlib::soBeginning: position_ = offset; break;
    case classlib::soCurrent: position_ += offset; break;
    // For a BLOB of 100 bytes, an offset of -10 gives position 90.
    case classlib::soEnd: position_ = GetBlobSize() + offset; break;
  }
  return position_;
}

void TLEDRABlobStream::SetSize(std::int64_t size) {
  if (!opened_) return;
  const std::int64_t current = GetBlobSize();
  if (size == current) return;
  if (size > current) {
    const std::uint8_t zero = 0;
    // Growing writes one zero as the new last byte: for size 10 that is offset 9. The position
    // does not move.
    data_set_->Cursor()->PutBlob(field_no_, record_, Clamp32(size - 1), &zero, 1, false);
  } else {
    data_set_->Cursor()->TruncateBlob(field_no_, record_, Clamp32(size), false);
  }
  modified_ = true;
}

void TLEDRABlobStream::Truncate() {
  if (!opened_) return;
  data_set_->Cursor()->TruncateBlob(field_no_, record_, Clamp32(position_), false);
  modified_ = true;
}

std::int64_t TLEDRABlobStream::GetBlobSize() {
  if (!opened_) return 0;
  return data_set_->Cursor()->GetBlobSize(field_no_, record_, false);
}

}  // namespace dbc
