/*
 * Passes a dataset's state and data events through a source to its links, and keeps the pointers
 * between the three consistent. State travels by comparison: the source caches the dataset's
 * state, each link derives active and editing flags from the source's, and notices go out only on
 * a difference. Other events pass to the links first and then to the source's own handlers, and
 * are dropped while the source is inactive. Attaching or detaching at either level ends in
 * UpdateState, so both sides catch up at once.
 */
#include "platform/classlib/data_source.h"

#include <algorithm>

#include "platform/classlib/data_set.h"
#include "platform/classlib/message_text.h"

namespace classlib {

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  Destroying();
  // SetDataSource(nullptr) erases the link from data_links_, so the loop has to run over a copy.
  const std::vector<TDataLink*> links = data_links_;
  for (TDataLink* link : links) link->SetDataSource(nullptr);
  if (data_set_ != nullptr) data_set_->RemoveDataSource(*this);
}

void TDataSource::SetDataSet(TDataSet* data_set) {
  if (data_set == data_set_) return;
  // The circularity test comes before any pointer changes, so a refused dataset leaves the old
  // connection intact.
  if (data_set != nullptr && data_set->IsLinkedTo(this)) {
    DatabaseError("Circular data links are not allowed");
  }
  if (data_set_ != nullptr) data_set_->RemoveDataSource(*this);
  data_set_ = data_set;
  if (data_set_ != nullptr) data_set_->AddDataSource(*this);
  UpdateState();
}

void TDataSource::SetEnabled(bool on) {
  enabled_ = on;
  UpdateState();
}

void TDataSource::Edit() {
  if (AutoEdit && state_ == dsBrowse && data_set_ != nullptr) data_set_->Edit();
}

void TDataSource::UpdateState() {
  TDataSetState state = dsInactive;
  if (enabled_ && data_set_ != nullptr) state = data_set_->State();
  if (state != state_) {
    // The new state is stored before anyone is told, because the links read it back through
    // State() while handling the notice.
    state_ = state;
    NotifyLinks(deUpdateState, {});
    if (OnStateChange) OnStateChange(*this);
  }
}

void TDataSource::NotifyLinks(TDataEvent event, TDataEventInfo info) {
  const std::vector<TDataLink*> links = data_links_;
  for (TDataLink* link : links) {
    // A link's handler may detach or destroy other links. Looking each one up in the live list
    // keeps a link that has gone from being called; links added meanwhile miss this event.
    if (std::find(data_links_.begin(), data_links_.end(), link) != data_links_.end()) {
      link->DataEvent(event, info);
    }
  }
}

void TDataSource::DataEvent(TDataEvent event, TDataEventInfo info) {
  // Handled ahead of the inactive test below, since a state event is what brings the source out of
  // dsInactive.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (OnDataChange) OnDataChange(*this, info.field);
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default:
      break;
  }
}

// By now the derived part is destroyed, so the notices raised by detaching reach the empty
// versions in TDataLink, not a descendant's overrides.
TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == data_source_) return;
  if (data_source_ != nullptr) {
    auto& links = data_source_->data_links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  data_source_ = source;
  if (data_source_ != nullptr) data_source_->data_links_.push_back(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const {
  return data_source_ == nullptr ? nullptr : data_source_->DataSet();
}

bool TDataLink::Edit() {
  if (!ReadOnly && data_source_ != nullptr) data_source_->Edit();
  // The answer is the flag as UpdateState last computed it, so a read-only link or a dataset that
  // did not enter an edit state gives false.
  return editing_;
}

// ActiveChanged comes before EditingChanged, and both flags are stored before their notice, so an
// override sees the new value.
void TDataLink::UpdateState() {
  const TDataSetState state = data_source_ == nullptr ? dsInactive : data_source_->State();
  const bool active = state != dsInactive;
  if (active != active_) {
    active_ = active;
    ActiveChanged();
  }
  const bool editing = !ReadOnly && (state == dsEdit || state == dsInsert || state == dsSetKey);
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, TDataEventInfo info) {
  switch (event) {
    case deUpdateState: UpdateState(); break;
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(info.field);
      break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(info.distance); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord:
      // Writing a pending value can itself raise a field change. The flag keeps that from reaching
      // RecordChanged while the link is still writing, and it is cleared on failure too so later
      // changes get through.
      updating_ = true;
      try {
        UpdateData();
      } catch (...) {
        updating_ = false;
        throw;
      }
      updating_ = false;
      break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(info.field); break;
    default: break;
  }
}

}  // namespace classlib
