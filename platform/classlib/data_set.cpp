/*
 * Opens and closes a dataset, manages its fields and state, and passes its events to the attached
 * data sources. SetActive leads to DoOpen, where OpenCursor refreshes the definitions, creates
 * default fields if there are none, binds them and opens the storage; ReadFirst follows once the
 * buffers are sized. DoClose announces the inactive state and then undoes these steps in reverse.
 * Field access depends on the current state, which RecordBufferForState maps to a buffer, so a
 * temporary state must be paired with RestoreState even when an exception passes.
 */
#include "platform/classlib/data_set.h"

#include <algorithm>

#include "platform/classlib/data_source.h"
#include "platform/classlib/field_kinds.h"
#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace classlib {

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {
  field_defs_.OnUpdate = [this] { InternalInitFieldDefs(); };
}

TDataSet::~TDataSet() {
  Destroying();
  // A copy is walked, so a source that leaves data_sources_ during UpdateState cannot invalidate
  // the loop.
  const std::vector<TDataSource*> sources = data_sources_;
  for (TDataSource* source : sources) {
    source->data_set_ = nullptr;
    source->UpdateState();
  }
  // Fields can outlive the dataset, so their back pointers are cut before the owned ones are
  // destroyed.
  for (TField* field : fields_) field->data_set_ = nullptr;
  fields_.clear();
  owned_fields_.clear();
}

// --- Opening and closing ---------------------------------------------------------------------

void TDataSet::SetActive(bool active) {
  if (HasState(csLoading)) {
    streamed_active_ = active;
    return;
  }
  if (active == Active()) return;
  if (active) {
    Fire(BeforeOpen);
    DoOpen();
    Fire(AfterOpen);
    if (record_valid_) DoAfterScroll();
  } else {
    // Close events are silent during destruction, though the cursor and buffers are still
    // released.
    if (!HasState(csDestroying)) DoBeforeClose();
    DoClose();
    if (!HasState(csDestroying)) Fire(AfterClose);
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (!streamed_active_) return;
  // Cleared before opening, so a repeated Loaded does not open again.
  streamed_active_ = false;
  try {
    SetActive(true);
  } catch (const std::exception& error) {
    if (!HasState(csDesigning)) throw;
    if (OnHandleException) OnHandleException(error);
  }
}

void TDataSet::DoOpen() {
  state_ = dsOpening;
  try {
    OpenCursor();
  } catch (...) {
    state_ = dsInactive;
    // OpenCursor may fail halfway; CloseCursor copes because it calls InternalClose only for an
    // open cursor.
    CloseCursor();
    throw;
  }
  // Sized only now, since a record's size may include the calculated area that BindFields
  // measured.
  const auto size = static_cast<std::size_t>(GetRecordSize());
  active_buffer_.assign(size, 0);
  temp_buffer_.assign(size, 0);
  state_ = dsInactive;
  SetState(dsBrowse);
  ReadFirst();
  DataEvent(deDataSetChange);
}

void TDataSet::DoClose() {
  // Announced first, while the fields and cursor still exist.
  SetState(dsInactive);
  CloseCursor();
  ClearBuffers();
}

void TDataSet::OpenCursor() {
  field_defs_.SetUpdated(false);
  // Definitions must be current before fields are created from them and bound to their numbers.
  field_defs_.Update();
  if (fields_.empty()) CreateFields();
  BindFields(true);
  InternalOpen();
}

void TDataSet::CloseCursor() {
  if (IsCursorOpen()) InternalClose();
  BindFields(false);
  // Default fields are made anew at each opening; fields added from outside stay, only unbound.
  if (default_fields_) DestroyFields();
}

void TDataSet::RecordSizeChanged() {
  const auto size = static_cast<std::size_t>(GetRecordSize());
  active_buffer_.assign(size, 0);
  temp_buffer_.assign(size, 0);
  saved_buffer_.clear();
  ClearBuffers();
}

void TDataSet::ClearBuffers() {
  record_valid_ = false;
  bof_ = eof_ = true;
  cursor_moved_ = false;
  saved_valid_ = false;
}

void TDataSet::SetState(TDataSetState state) {
  if (state == state_) return;
  state_ = state;
  // A change of state starts with no pending modification; the early return above keeps the flag
  // when the state is the same.
  modified_ = false;
  DataEvent(deUpdateState);
}

TDataSetState TDataSet::SetTempState(TDataSetState state, TRecordBuffer buffer) {
  const TDataSetState saved = state_;
  state_ = state;
  temp_state_buffer_ = buffer;
  return saved;
}

void TDataSet::RestoreState(TDataSetState saved) {
  state_ = saved;
  temp_state_buffer_ = {};
}

// Cases without a current record get an empty span, and the edit states use the active buffer
// directly. States outside the list, such as dsCalcFields, use the buffer handed to SetTempState,
// which is empty if none was given.
TRecordBuffer TDataSet::RecordBufferForState() {
  switch (state_) {
    case dsInactive:
    case dsOpening:
    case dsCurValue:
    case dsInternalCalc:
      return {};
    case dsBrowse:
    case dsBlockRead:
      return record_valid_ ? TRecordBuffer(active_buffer_) : TRecordBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      return active_buffer_;
    default:
      return temp_state_buffer_;
  }
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
}

// --- Fields ----------------------------------------------------------------------------------

TField* TDataSet::FindField(const std::string& name) const {
  for (TField* field : fields_) {
    if (os::Cp1252SameText(field->FieldName(), name)) return field;
  }
  return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseError("Field '%s' not found", {name});
  return *field;
}

std::vector<std::string> SplitFieldNames(const std::string& names) {
  std::vector<std::string> list;
  std::size_t start = 0;
  // For "Title;Index", 11 characters long, start goes 0, 6, 12, and 12 ends the loop.
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    if (end > start) list.push_back(names.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

std::vector<TField*> TDataSet::GetFieldList(const std::string& names) const {
  std::vector<TField*> list;
  for (const std::string& name : SplitFieldNames(names)) list.push_back(&FieldByName(name));
  return list;
}

void TDataSet::AddField(TField& field) {
  if (std::find(fields_.begin(), fields_.end(), &field) == fields_.end()) {
    fields_.push_back(&field);
  }
}

void TDataSet::RemoveField(TField& field) {
  fields_.erase(std::remove(fields_.begin(), fields_.end(), &field), fields_.end());
}

void TDataSet::CreateFields() {
  for (int i = 0; i < field_defs_.Count(); ++i) {
    const TFieldDef& def = field_defs_[i];
    std::unique_ptr<TField> field = CreateFieldForType(def.DataType());
    if (field == nullptr) DatabaseError("Field '%s' is of an unknown type", {def.Name()});
    field->SetFieldName(def.Name());
    field->SetSize(def.Size());
    field->SetRequired(def.Required());
    field->data_set_ = this;
    fields_.push_back(field.get());
    // owned_fields_ holds the field's lifetime, while fields_ keeps the plain pointer in
    // definition order.
    owned_fields_.push_back(std::move(field));
  }
  default_fields_ = true;
}

void TDataSet::DestroyFields() {
  owned_fields_.clear();  // each field leaves fields_ as it goes
  default_fields_ = false;
}

void TDataSet::BindFields(bool binding) {
  calc_fields_size_ = 0;
  for (TField* field : fields_) {
    if (field->IsCalculated()) {
      field->offset_ = binding ? calc_fields_size_ : 0;
      // One flag byte is added per field: value sizes 4 and 8 give offsets 0 and 5 and a total of
      // 14.
      if (binding) calc_fields_size_ += 1 + std::max(field->DataSize(), 0);
      continue;
    }
    if (field->FieldKind() != fkData) continue;
    if (!binding) {
      field->SetFieldNo(0);
      continue;
    }
    const TFieldDef* def = field_defs_.FindDef(field->FieldName());
    if (def == nullptr) DatabaseError("Field '%s' not found", {field->FieldName()});
    field->SetFieldNo(def->FieldNo());
  }
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calc_fields_size_ == 0) return;
  const TDataSetState saved = SetTempState(dsCalcFields, buffer);
  try {
    // ClearCalcFields runs first, so an override can drop values the handler would not set again.
    ClearCalcFields(buffer);
    Fire(OnCalcFields);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField& field, TBlobStreamMode) {
  DatabaseError("Field '%s' has no BLOB stream in this dataset", {field.DisplayName()});
}

// --- Data sources ----------------------------------------------------------------------------

void TDataSet::AddDataSource(TDataSource& source) {
  if (std::find(data_sources_.begin(), data_sources_.end(), &source) == data_sources_.end()) {
    data_sources_.push_back(&source);
  }
}

void TDataSet::RemoveDataSource(TDataSource& source) {
  data_sources_.erase(std::remove(data_sources_.begin(), data_sources_.end(), &source),
                      data_sources_.end());
}

void TDataSet::GetDetailLinkFields(std::vector<TField*>& master, std::vector<TField*>& detail) {
  master.clear();
  detail.clear();
}

TVariant TDataSet::GetStateFieldValue(TDataSetState state, const TField& field) {
  const TDataSetState saved = SetTempState(state);
  try {
    // The value is taken while the temporary state is in force; neither switch sends an event.
    TVariant value = field.Value();
    RestoreState(saved);
    return value;
  } catch (...) {
    RestoreState(saved);
    throw;
  }
}

bool TDataSet::IsLinkedTo(const TDataSource* source) const {
  // Bounded by the number of links a chain can hold; a loop found elsewhere ends the walk.
  for (int guard = 0; source != nullptr && guard < 10000; ++guard) {
    const TDataSet* data_set = source->DataSet();
    if (data_set == nullptr) return false;
    if (data_set == this) return true;
    source = data_set->GetDataSource();
  }
  return false;
}

void TDataSet::DataEvent(TDataEvent event, TDataEventInfo info) {
  if (disable_count_ > 0) {
    // Held-back events are not queued; this one flag stands for all of them.
    disabled_changes_ = true;
    return;
  }
  const std::vector<TDataSource*> sources = data_sources_;
  for (TDataSource* source : sources) source->DataEvent(event, info);
}

void TDataSet::DisableControls() {
  if (disable_count_++ == 0) {
    // Only the outermost call records the state that EnableControls compares with.
    disabled_state_ = state_;
    disabled_changes_ = false;
  }
}

void TDataSet::EnableControls() {
  // A call without a matching DisableControls does nothing, and inner calls only count down. The
  // outermost one sends at most two events, the state first; a dataset closed meanwhile sends just
  // deUpdateState, as there is no record to show.
  if (disable_count_ == 0 || --disable_count_ > 0) return;
  if (disabled_state_ != state_) DataEvent(deUpdateState);
  if (disabled_changes_ && state_ != dsInactive) DataEvent(deDataSetChange);
  disabled_changes_ = false;
}

}  // namespace classlib
