// The dataset framework's data sources and data links: a data source connects one dataset to
// any number of links (controls, master-detail followers) and raises its own state and data
// change events; a link turns the dataset's data events into its virtual notices.
// Both sides hold plain pointers and detach themselves when either goes. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/classlib/component.h"
#include "platform/classlib/data_set_types.h"

namespace classlib {

class TDataSet;
class TDataLink;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return data_set_; }
  // "Circular data links are not allowed" when the dataset already follows this source.
  void SetDataSet(TDataSet* data_set);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool AutoEdit = true;
  // The dataset's state; dsInactive without a dataset or while disabled.
  TDataSetState State() const { return state_; }
  const std::vector<TDataLink*>& DataLinks() const { return data_links_; }
  // Puts the dataset into edit mode when AutoEdit is on and it is browsing.
  void Edit();

  // The state changed.
  std::function<void(TDataSource&)> OnStateChange;
  // The current record or the field (nullptr: the whole record) changed.
  std::function<void(TDataSource&, TField*)> OnDataChange;
  // The dataset is about to post: links and handlers write their pending values.
  std::function<void(TDataSource&)> OnUpdateData;

  // Called by the dataset.
  void DataEvent(TDataEvent event, TDataEventInfo info);

 private:
  friend class TDataSet;
  friend class TDataLink;
  void UpdateState();
  void NotifyLinks(TDataEvent event, TDataEventInfo info);

  TDataSet* data_set_ = nullptr;
  bool enabled_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> data_links_;
};

class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return data_source_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  // The source is enabled and its dataset open.
  bool Active() const { return active_; }
  // The dataset is in edit or insert mode (and the link is not read-only).
  bool Editing() const { return editing_; }
  bool ReadOnly = false;
  // Puts the dataset into edit mode through the source; true when it then edits.
  bool Edit();

 protected:
  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void UpdateData() {}
  virtual void FocusControl(TField*) {}

 private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, TDataEventInfo info);
  void UpdateState();

  TDataSource* data_source_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool updating_ = false;
};

}  // namespace classlib
