// The dataset framework's connection: a component that connects to a data store, with the
// before/after connect and disconnect events, the datasets that use it, and the loading rule
// (Connected read from a form takes effect in Loaded). GUI thread only.
#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "platform/classlib/component.h"

namespace classlib {

class TDataSet;

class TCustomConnection : public TComponent {
 public:
  explicit TCustomConnection(TComponent* owner = nullptr) : TComponent(owner) {}
  ~TCustomConnection() override;

  bool Connected() { return GetConnected(); }
  // While loading only remembered; else connects or disconnects with the events, nothing when
  // the state already matches.
  void SetConnected(bool on);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  void Loaded() override;

  // The datasets that work through this connection, in registration order.
  const std::vector<TDataSet*>& DataSets() const { return data_sets_; }
  int DataSetCount() const { return static_cast<int>(data_sets_.size()); }
  void RegisterClient(TDataSet& data_set);
  void UnregisterClient(TDataSet& data_set);

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  // An exception of Loaded in the designer; without a handler it is dropped.
  std::function<void(const std::exception&)> OnHandleException;

 protected:
  virtual void DoConnect() {}
  virtual void DoDisconnect() {}
  virtual bool GetConnected() { return false; }
  bool StreamedConnected() const { return streamed_connected_; }

 private:
  void Fire(const TNotifyEvent& event) {
    if (event) event(*this);
  }

  bool streamed_connected_ = false;
  std::vector<TDataSet*> data_sets_;
};

}  // namespace classlib
