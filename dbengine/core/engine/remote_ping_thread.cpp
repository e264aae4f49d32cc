#include "dbengine/core/engine/remote_ping_thread.h"

#include "dbengine/core/engine/data_session.h"

namespace dbe {

TPingThread::TPingThread(TDataSession& session)
    : session_(session), thread_([this] { Execute(); }) {}

TPingThread::~TPingThread() {
  terminated_ = true;
  SignalEvent(event_);
  thread_.join();
}

void TPingThread::Execute() {
  for (;;) {
    if (WaitForEvent(event_, -1) != TWaitResult::kSignalled || terminated_) return;
    // No exception may leave the thread: a failed ping is noticed by the next request.
    try {
      session_.SendPing();
    } catch (...) {
    }
  }
}

}  // namespace dbe
