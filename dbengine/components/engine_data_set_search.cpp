// TLEDRADataSet: filters applied through the cursor, Locate and Lookup answered by the cursor,
// and the field change of a BLOB stream.
#include <algorithm>
#include <cstring>
#include <utility>

#include "dbengine/components/engine_data_set.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/filters/cursor_filters.h"
#include "platform/classlib/field_kinds.h"
#include "platform/classlib/message_text.h"

namespace dbc {

using classlib::TRecordBuffer;

// Rows are filtered by up to two engine filters, one from the filter text and one calling
// OnFilterRecord, whose handles the dataset installs and drops through the cursor's
// TCursorFilters. The property setters replace a handle while filtering is live and then go to the
// first record; FindRecord borrows the same filters for one search. SaveAndClearFilters parks the
// handles with the key buffers until RestoreFilters. Locate and Lookup share LocateRecord, which
// builds a record of search values and lets the cursor find the match. A BLOB stream's change is
// reported as a modification of its field.
void TLEDRADataSet::MarkBlobModified(classlib::TField& field) {
  SetModified(true);
  DataEvent(classlib::deFieldChange, {.field = &field});
}

// --- Filters ---------------------------------------------------------------------------------

dbe::TFilter* TLEDRADataSet::CreateExpressionFilter(const std::string& text,
                                                    classlib::TFilterOptions options) {
  // Null stands for "no filter": InstallFilter then just drops the old one.
  if (cursor_ == nullptr || text.empty()) return nullptr;
  dbe::TCursorFilters& filters = dbe::TCursorFilters::Of(*cursor_);
  // A dataset's filter is set again and again over the same rows (a search as it is typed).
  filters.KeepValues = true;
  return &filters.AddFilter(
      nullptr, text, nullptr, nullptr, false, true,
      (options & classlib::foCaseInsensitive) != 0, (options & classlib::foNoPartialCompare) != 0);
}

dbe::TFilter* TLEDRADataSet::CreateCallbackFilter() {
  if (cursor_ == nullptr || !OnFilterRecord()) return nullptr;
  // The dataset passes itself as user data and the thunk casts it back, so this filter must not be
  // run after the dataset is gone.
  return &dbe::TCursorFilters::Of(*cursor_).AddFilter(this, {}, nullptr, &FilterRecordThunk,
                                                      true, true, false, false);
}

bool TLEDRADataSet::FilterRecordThunk(void* user_data, std::int32_t record_size,
                                      const std::uint8_t* record, std::int32_t) {
  auto* self = static_cast<TLEDRADataSet*>(user_data);
  // The handler reads the candidate through the fields in the filter state; the engine's
  // buffer is copied so that the dataset never writes into it.
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(self->GetRecordSize()), 0);
  // The shorter of the two sizes is copied. If the engine's record has 40 bytes and the dataset's
  // 56, the last 16 stay zero.
  std::memcpy(copy.data(), record,
              std::min<std::size_t>(static_cast<std::size_t>(record_size), copy.size()));
  const classlib::TDataSetState saved = self->SetTempState(classlib::dsFilter, copy);
  self->filter_buffer_ = copy;
  bool accept = true;
  try {
    self->OnFilterRecord()(*self, accept);
  } catch (const std::exception& error) {
    if (self->OnHandleException) self->OnHandleException(error);
  }
  self->filter_buffer_ = {};
  self->RestoreState(saved);
  return accept;
}

void TLEDRADataSet::InstallFilter(dbe::TFilter*& handle, dbe::TFilter* filter) {
  // The cast gives null when the cursor has no hooks or hooks of another type; there is then no
  // old filter to drop.
  dbe::TCursorFilters* filters = cursor_ == nullptr
                                     ? nullptr
                                     : dynamic_cast<dbe::TCursorFilters*>(cursor_->FilterHooks());
  if (FiltersInUse()) CursorPosChanged();
  if (handle != nullptr && filters != nullptr) filters->DropFilter(handle);
  handle = filter;
  // Activation depends on FiltersInUse, so callers must set their flag before they install. The
  // new filter already exists when this method is entered, so an error in creating it leaves the
  // old one in place.
  if (handle != nullptr && FiltersInUse()) dbe::TCursorFilters::Of(*cursor_).ActivateFilter(handle);
}

void TLEDRADataSet::ActivateFilters() {
  if (cursor_ == nullptr) return;
  InstallFilter(expression_filter_, CreateExpressionFilter(Filter(), FilterOptions()));
  InstallFilter(callback_filter_, CreateCallbackFilter());
}

void TLEDRADataSet::DeactivateFilters() {
  if (cursor_ == nullptr) return;
  auto* filters = dynamic_cast<dbe::TCursorFilters*>(cursor_->FilterHooks());
  if (filters == nullptr) return;
  // The filters are switched off, but the handles are kept. A later ActivateFilters builds new
  // filters, and InstallFilter drops these.
  if (callback_filter_ != nullptr) filters->DeactivateFilter(callback_filter_);
  if (expression_filter_ != nullptr) filters->DeactivateFilter(expression_filter_);
}

void TLEDRADataSet::SetFiltered(bool on) {
  if (!Active()) {
    TLEDRABaseDataSet::SetFiltered(on);
    return;
  }
  CheckBrowseMode();
  if (on != Filtered()) {
    // The property is set before ActivateFilters because InstallFilter looks at FiltersInUse to
    // decide whether to activate.
    TLEDRABaseDataSet::SetFiltered(on);
    if (on) {
      ActivateFilters();
    } else {
      DeactivateFilters();
    }
  }
  // An open dataset goes to the first record even when the value did not change.
  First();
}

void TLEDRADataSet::SetFilterText(const std::string& text) {
  const bool live = Active() && Filtered();
  if (live) {
    CheckBrowseMode();
    // The filter is built from the new text before the property takes it, so a text the engine
    // refuses with an exception leaves both the old text and the old filter standing.
    if (text != Filter()) InstallFilter(expression_filter_, CreateExpressionFilter(text, FilterOptions()));
  }
  TLEDRABaseDataSet::SetFilterText(text);
  if (live) First();
}

void TLEDRADataSet::NarrowFilterText(const std::string& text) {
  // There must be a live expression filter to replace and a new, non-empty text; otherwise the
  // ordinary setter does the work.
  if (!Active() || !Filtered() || expression_filter_ == nullptr || text.empty() ||
      text == Filter()) {
    return SetFilterText(text);
  }
  CheckBrowseMode();
  // Created before the old handle is given up, so a failure here changes nothing.
  dbe::TFilter* added = CreateExpressionFilter(text, FilterOptions());
  CursorPosChanged();
  dbe::TFilter* old = std::exchange(expression_filter_, added);
  // The old filter is handed over for replacement in one step, where InstallFilter would drop it
  // and then activate the new one.
  dbe::TCursorFilters::Of(*cursor_).ReplaceFilter(old, *added, true);
  TLEDRABaseDataSet::SetFilterText(text);
  First();
}

void TLEDRADataSet::SetFilterOptions(classlib::TFilterOptions options) {
  const bool live = Active() && Filtered();
  if (live) {
    CheckBrowseMode();
    if (options != FilterOptions()) {
      InstallFilter(expression_filter_, CreateExpressionFilter(Filter(), options));
    }
  }
  TLEDRABaseDataSet::SetFilterOptions(options);
  if (live) First();
}

void TLEDRADataSet::SetOnFilterRecord(classlib::TFilterRecordEvent handler) {
  if (!Active() || !Filtered()) {
    // On a closed or unfiltered dataset the handler is just stored; its filter is created when
    // ActivateFilters runs.
    TLEDRABaseDataSet::SetOnFilterRecord(std::move(handler));
    return;
  }
  CheckBrowseMode();
  // The order is the reverse of SetFilterText: CreateCallbackFilter reads the handler from the
  // property, so the property has to be set first. A null handler creates no filter, and the old
  // one is dropped.
  TLEDRABaseDataSet::SetOnFilterRecord(std::move(handler));
  InstallFilter(callback_filter_, CreateCallbackFilter());
  First();
}

void TLEDRADataSet::SetFindFilters(bool on) {
  if (!Active()) return;
  CheckBrowseMode();
  if (on == find_filters_) return;
  // Set before ActivateFilters, for the same reason as the Filtered property in SetFiltered.
  find_filters_ = on;
  if (on) {
    ActivateFilters();
  } else {
    DeactivateFilters();
  }
}

// --- Searching -------------------------------------------------------------------------------

bool TLEDRADataSet::FindRecord(bool restart, bool go_forward) {
  CheckBrowseMode();
  DoBeforeScroll();
  // Switching the cursor's filters moves it to the start: they come on before the cursor is
  // put back on the current record, and the found record is marked before they go off.
  if (!Filtered()) SetFindFilters(true);
  CursorPosChanged();
  dbe::TErrorCode code = 0;
  // Holds the bookmark of the match, so that the record can be found again once the filters are
  // off.
  std::vector<std::uint8_t> found(key_size_, 0);
  try {
    if (go_forward) {
      // A restart searches from one end of the table; otherwise the search leaves from the current
      // record and steps at least one record away from it.
      if (restart) {
        cursor_->SetToBegin();
      } else {
        UpdateCursorPos();
      }
      code = cursor_->GetNextRecord();
    } else {
      if (restart) {
        cursor_->SetToEnd();
      } else {
        UpdateCursorPos();
      }
      code = cursor_->GetPriorRecord();
    }
    if (code == 0) cursor_->GetBookmark(found);
  } catch (...) {
    // This does nothing when Filtered was already on, because find_filters_ was then not set by
    // this search.
    SetFindFilters(false);
    CursorPosChanged();
    throw;
  }
  SetFindFilters(false);
  CursorPosChanged();
  // Any code other than 0 counts as no match, and DoAfterScroll is not called.
  if (code != 0) return false;
  try {
    cursor_->SetToBookmark(found, false);
    Resync(classlib::rmExact | classlib::rmCenter);
  } catch (const dbe::ELEDRAEngineError& error) {
    // If the record can no longer be reached through its bookmark, the search reports no match;
    // other engine errors go on to the caller.
    if (error.ErrorCode() != dbe::LEDRA_NOCURRREC) throw;
    return false;
  }
  DoAfterScroll();
  return true;
}

// --- Saving and restoring the filter state ---------------------------------------------------

void TLEDRADataSet::SaveAndClearFilters() {
  // The engine filters stay on the cursor, switched off, so that restoring needs no new ones.
  DeactivateFilters();
  // There is one saved set, so each save needs its restore before the next save.
  saved_filters_.Filtered = Filtered();
  saved_filters_.FindFilters = find_filters_;
  saved_filters_.Text = Filter();
  saved_filters_.Options = FilterOptions();
  // Taking the handles out keeps later setters from dropping the parked filters.
  saved_filters_.Expression = std::exchange(expression_filter_, nullptr);
  saved_filters_.Callback = std::exchange(callback_filter_, nullptr);
  find_filters_ = false;
  // The base setters are called on purpose: the overrides in this class would install filters and
  // move to the first record.
  TLEDRABaseDataSet::SetFiltered(false);
  TLEDRABaseDataSet::SetFilterText({});
  TLEDRABaseDataSet::SetFilterOptions(0);
  for (std::size_t i = 0; i < key_buffers_.size(); ++i) {
    saved_filters_.KeyBuffers[i] = std::exchange(key_buffers_[i], TKeyBuffer{});
    // The emptied buffer keeps the length of its record, since key building and field access
    // expect a full record.
    key_buffers_[i].Record.assign(saved_filters_.KeyBuffers[i].Record.size(), 0);
  }
  if (Active()) CursorPosChanged();
}

void TLEDRADataSet::RestoreFilters() {
  expression_filter_ = saved_filters_.Expression;
  callback_filter_ = saved_filters_.Callback;
  find_filters_ = saved_filters_.FindFilters;
  TLEDRABaseDataSet::SetFilterText(saved_filters_.Text);
  TLEDRABaseDataSet::SetFilterOptions(saved_filters_.Options);
  TLEDRABaseDataSet::SetFiltered(saved_filters_.Filtered);
  saved_filters_.Expression = nullptr;
  saved_filters_.Callback = nullptr;
  for (std::size_t i = 0; i < key_buffers_.size(); ++i) {
    key_buffers_[i] = saved_filters_.KeyBuffers[i];
  }
  // Emptied current-range buffers make the range differ, so it is applied again.
  for (TKeyIndex index : {kiCurRangeStart, kiCurRangeEnd}) {
    key_buffers_[index] = TKeyBuffer{};
    key_buffers_[index].Record.assign(record_size_, 0);
  }
  // Checked after the flags have been restored, so that parked filters are activated exactly when
  // the restored state uses them.
  if (cursor_ != nullptr && FiltersInUse()) {
    dbe::TCursorFilters& filters = dbe::TCursorFilters::Of(*cursor_);
    if (expression_filter_ != nullptr) filters.ActivateFilter(expression_filter_);
    if (callback_filter_ != nullptr) filters.ActivateFilter(callback_filter_);
  }
  if (Active()) CursorPosChanged();
  ApplyKeyRange();
}

void TLEDRADataSet::ClearFiltersAndRanges() {
  // Filtering goes off first, so the setters below take their inactive path and do not each
  // install a filter and move to the first record.
  SetFiltered(false);
  SetFindFilters(false);
  SetOnFilterRecord(nullptr);
  SetFilterText({});
  SetFilterOptions(0);
  ResetKeyRange();
}

// --- Locate and Lookup -----------------------------------------------------------------------

bool TLEDRADataSet::LocateRecord(const std::string& key_fields,
                                 const classlib::TVariant& key_values,
                                 classlib::TLocateOptions options, TRecordBuffer found) {
  CheckBrowseMode();
  CursorPosChanged();
  const std::vector<classlib::TField*> fields = GetFieldList(key_fields);
  // Up to 128 fields are accepted.
  if (fields.size() > 128) classlib::DatabaseError("Too many fields for locate");
  if (fields.empty()) classlib::DatabaseError("No fields specified for locate");
  std::vector<std::uint8_t> values(static_cast<std::size_t>(GetRecordSize()), 0);
  cursor_->ClearRecordBuffer(RecordPart(values));
  // In this state the field writes below land in the values record instead of the current row. The
  // catch block and the normal exit both have to undo it.
  const classlib::TDataSetState saved = SetTempState(classlib::dsFilter, values);
  filter_buffer_ = values;
  std::vector<std::uint16_t> numbers;
  bool result = false;
  try {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      classlib::TField& field = *fields[i];
      if (field.IsBlob()) {
        classlib::DatabaseError("Blob field '%s' not allowed in locate or lookup",
                                {field.DisplayName()});
      }
      // An array supplies one value per field by position, so (7, 12) goes to the first and second
      // field, and at() throws if it is too short. A single value is used for every field listed.
      const classlib::TVariant value =
          key_values.IsArray() ? key_values.Elements().at(i) : key_values;
      field.SetValue(value);
      // The cursor is asked for its own number of the field by name; the dataset's field number is
      // not used for the search.
      const std::optional<dbe::TFieldDescriptor> source = cursor_->GetSourceField(field.FieldName());
      if (!source) classlib::DatabaseError("Field '%s' not found", {field.FieldName()});
      numbers.push_back(source->FieldNumber);
    }
    std::int32_t partial_length = 0;
    classlib::TField& last = *fields.back();
    // The length applies to the last field and counts the bytes of its text: "Sm" gives 2. Without
    // loPartialKey, or for a last field of another type, it stays 0.
    if ((options & classlib::loPartialKey) != 0 && last.DataType() == classlib::ftString) {
      partial_length = static_cast<std::int32_t>(last.AsString().size());
    }
    result = cursor_->Locate(static_cast<std::int32_t>(numbers.size()), numbers,
                             RecordPart(values), (options & classlib::loCaseInsensitive) != 0,
                             partial_length, RecordPart(found));
  } catch (...) {
    filter_buffer_ = {};
    RestoreState(saved);
    throw;
  }
  filter_buffer_ = {};
  RestoreState(saved);
  return result;
}

bool TLEDRADataSet::Locate(const std::string& key_fields, const classlib::TVariant& key_values,
                           classlib::TLocateOptions options) {
  DoBeforeScroll();
  std::vector<std::uint8_t> found(static_cast<std::size_t>(GetRecordSize()), 0);
  // The found record is not used here: Resync reloads the rows around the cursor's new position.
  // When there is no match, DoBeforeScroll has run but DoAfterScroll does not.
  if (!LocateRecord(key_fields, key_values, options, found)) return false;
  Resync(classlib::rmExact | classlib::rmCenter);
  DoAfterScroll();
  return true;
}

classlib::TVariant TLEDRADataSet::Lookup(const std::string& key_fields,
                                         const classlib::TVariant& key_values,
                                         const std::string& result_fields) {
  std::vector<std::uint8_t> found(static_cast<std::size_t>(GetRecordSize()), 0);
  // No Resync follows, so the dataset's current row stays as it was. Options of 0 ask for a
  // case-sensitive match on whole values.
  if (!LocateRecord(key_fields, key_values, 0, found)) return classlib::TVariant::Null();
  const std::vector<classlib::TField*> results = GetFieldList(result_fields);
  // Calculated fields are filled into the found record first, so that they can be among the
  // results.
  GetCalcFields(found);
  std::vector<classlib::TVariant> values;
  const classlib::TDataSetState saved = SetTempState(classlib::dsCalcFields, found);
  try {
    for (classlib::TField* field : results) values.push_back(field->Value());
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  // One result field gives its bare value; otherwise the values come back as an array in the order
  // of result_fields.
  if (values.size() == 1) return values.front();
  return classlib::TVariant(std::move(values));
}

}  // namespace dbc
