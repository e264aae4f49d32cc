/*
 * Drives a connection between its two states, with the real work left to the virtual hooks.
 * SetConnected asks GetConnected first, so a descendant must report its true state there, and an
 * exception from an event or hook skips the steps after it.
 */
#include "platform/classlib/custom_connection.h"

#include <algorithm>

namespace classlib {

TCustomConnection::~TCustomConnection() { Destroying(); }

void TCustomConnection::SetConnected(bool on) {
  if (HasState(csLoading)) {
    streamed_connected_ = on;
    return;
  }
  if (on == GetConnected()) return;
  if (on) {
    Fire(BeforeConnect);
    DoConnect();
    Fire(AfterConnect);
  } else {
    Fire(BeforeDisconnect);
    DoDisconnect();
    Fire(AfterDisconnect);
  }
}

void TCustomConnection::Loaded() {
  TComponent::Loaded();
  if (!streamed_connected_) return;
  try {
    SetConnected(true);
  } catch (const std::exception& error) {
    // In the designer a failed connect does not abort the load; at run time it propagates.
    if (!HasState(csDesigning)) throw;
    if (OnHandleException) OnHandleException(error);
  }
}

void TCustomConnection::RegisterClient(TDataSet& data_set) {
  if (std::find(data_sets_.begin(), data_sets_.end(), &data_set) == data_sets_.end()) {
    data_sets_.push_back(&data_set);
  }
}

void TCustomConnection::UnregisterClient(TDataSet& data_set) {
  data_sets_.erase(std::remove(data_sets_.begin(), data_sets_.end(), &data_set), data_sets_.end());
}

}  // namespace classlib
