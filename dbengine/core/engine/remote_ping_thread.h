// The thread that sends a remote session's pings: it sleeps on an auto-reset event, and each
// signal sends one ping through the session (which takes the request lock itself). Destroying
// it ends the thread and waits for a ping in progress.
#pragma once

#include <atomic>
#include <thread>

#include "dbengine/core/base/engine_event.h"

namespace dbe {

class TDataSession;

class TPingThread {
 public:
  explicit TPingThread(TDataSession& session);
  ~TPingThread();
  TPingThread(const TPingThread&) = delete;
  TPingThread& operator=(const TPingThread&) = delete;

  // One ping as soon as the thread is free.
  void Signal() { SignalEvent(event_); }

 private:
  void Execute();

  TDataSession& session_;
  TEvent event_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

}  // namespace dbe
