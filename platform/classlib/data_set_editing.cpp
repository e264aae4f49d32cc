// TDataSet: edit, insert, append, post, cancel and delete with their events and error
// handlers, and the field writes of an edit.
#include "platform/classlib/abort_exception.h"
#include "platform/classlib/data_set.h"
#include "platform/classlib/message_text.h"

namespace classlib {
namespace {

bool IsEditState(TDataSetState state) { return state == dsEdit || state == dsInsert; }

}  // namespace

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  if (IsEditState(state_)) {
    // The links write their values first, as that may set modified_; only then does the flag tell
    // whether to post or drop. An untouched insert therefore disappears.
    UpdateRecord();
    if (modified_) {
      Post();
    } else {
      Cancel();
    }
  } else if (state_ == dsSetKey) {
    Post();
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditState(state_) && state_ != dsSetKey) {
    DatabaseError(NotEditingMessage());
  }
  DataEvent(deUpdateRecord);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::CheckOperation(const std::function<void()>& operation,
                              const TDataSetErrorEvent& handler) {
  for (;;) {
    try {
      operation();
      return;
    } catch (EDatabaseError& error) {
      // Without a handler the error is raised again unchanged. An action other than daFail or
      // daAbort goes round the loop, so the operation must bear being repeated.
      TDataAction action = daFail;
      if (handler) handler(*this, error, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
    }
  }
}

void TDataSet::Edit() {
  if (IsEditState(state_)) return;
  // With no record to edit, the call turns into an insert, with the insert's events.
  if (!record_valid_) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeEdit);
  UpdateCursorPos();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::Insert() { BeginInsertAppend(false); }
void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  DoBeforeScroll();
  // Kept for Cancel and for a failing OnNewRecord, which both put this record back.
  saved_buffer_ = active_buffer_;
  saved_valid_ = record_valid_;
  if (append) {
    InternalLast();
    // InternalLast moved the position off the record in the buffer, so a later UpdateCursorPos
    // must go back.
    CursorPosChanged();
  } else {
    UpdateCursorPos();
  }
  InternalInsert();
  std::fill(active_buffer_.begin(), active_buffer_.end(), 0);
  InitRecord(active_buffer_);
  // InitRecord marked the buffer bfInserted; an append replaces that with bfEOF.
  SetBookmarkFlag(active_buffer_, append ? bfEOF : bfInserted);
  record_valid_ = true;
  bof_ = eof_ = false;
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    active_buffer_ = saved_buffer_;
    record_valid_ = saved_valid_;
    InternalCancel();
    SetState(dsBrowse);
    CursorPosChanged();
    UpdateCursorPos();
    Resync(0);
    throw;
  }
  // Initial values from OnNewRecord do not count as a modification, so CheckBrowseMode can cancel
  // a record the user never touched.
  modified_ = false;
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
  DoAfterScroll();
}

void TDataSet::CheckRequiredFields() {
  for (TField* field : fields_) {
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
        field->IsNull()) {
      DatabaseError("Field '%s' must have a value", {field->DisplayName()});
    }
  }
}

void TDataSet::Post() {
  UpdateRecord();
  if (state_ == dsSetKey) {
    SetState(dsBrowse);
    return;
  }
  DataEvent(deCheckBrowseMode);
  Fire(BeforePost);
  CheckOperation(
      [this] {
        // Checked inside the operation, so a missing value reaches OnPostError and a retry checks
        // again.
        CheckRequiredFields();
        InternalPost();
      },
      OnPostError);
  SetState(dsBrowse);
  // InternalPost left the position on the stored record, so no move back is due.
  cursor_moved_ = false;
  Resync(0);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ == dsSetKey) {
    SetState(dsBrowse);
    return;
  }
  if (!IsEditState(state_)) return;
  DataEvent(deCheckBrowseMode);
  Fire(BeforeCancel);
  const bool was_insert = state_ == dsInsert;
  InternalCancel();
  SetState(dsBrowse);
  // Only an insert replaced the buffer's record; a cancelled edit is undone by the Resync below,
  // which reads the stored record again.
  if (was_insert) {
    active_buffer_ = saved_buffer_;
    record_valid_ = saved_valid_;
    CursorPosChanged();
  }
  if (record_valid_) {
    UpdateCursorPos();
    Resync(0);
  } else {
    ReadFirst();
    DataEvent(deDataSetChange);
  }
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A new record is not stored yet, so deleting it means cancelling; a key being entered is
  // dropped likewise.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (!record_valid_) DatabaseError("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  DoBeforeDelete();
  DoBeforeScroll();
  UpdateCursorPos();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  SetState(dsBrowse);
  // The deleted record is gone, so there is nothing to move back to, and mode 0 does not demand
  // that Resync find it.
  cursor_moved_ = false;
  Resync(0);
  Fire(AfterDelete);
  DoAfterScroll();
}

void TDataSet::WriteFieldData(TField& field, std::optional<std::span<const std::uint8_t>> value) {
  switch (state_) {
    case dsEdit: case dsInsert: case dsSetKey: case dsFilter: case dsCalcFields: case dsNewValue:
      break;
    default:
      DatabaseError(NotEditingMessage());
  }
  // Read-only applies to edits only; key, filter and calculated-field writes pass.
  const bool user_edit = IsEditState(state_) || state_ == dsNewValue;
  if (user_edit && field.ReadOnly() && field.FieldKind() == fkData) {
    DatabaseError("Field '%s' cannot be modified", {field.DisplayName()});
  }
  SetFieldData(field, value);
  // Filter and calculated-field writes end here: they neither set modified_ nor raise the change
  // events.
  if (!user_edit && state_ != dsSetKey) return;
  modified_ = true;
  DataEvent(deFieldChange, {.field = &field});
  if (field.OnChange) field.OnChange(field);
}

}  // namespace classlib
