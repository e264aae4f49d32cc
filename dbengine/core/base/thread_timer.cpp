#include "dbengine/core/base/thread_timer.h"

namespace dbe {

TTimerThread::TTimerThread(TThreadTimer& timer, std::int32_t interval_ms)
    : timer_(timer), interval_ms_(interval_ms) {}

void TTimerThread::Start() {
  // The new thread waits for thread_ to be set: its handler may stop the timer at once.
  std::lock_guard<std::mutex> starting(start_mutex_);
  thread_ = std::thread([self = shared_from_this()] {
    { std::lock_guard<std::mutex> started(self->start_mutex_); }
    self->Execute();
  });
}

void TTimerThread::Execute() {
  // A signal, or a failed wait, ends the loop; only a time-out fires the timer.
  // No exception leaves the thread: one from the handler ends the loop as well.
  try {
    while (WaitForEvent(event_, interval_ms_) == TWaitResult::kTimeout) timer_.DoTimer();
  } catch (...) {
  }
}

void TTimerThread::StopThread() {
  SignalEvent(event_);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // the handler stopped its own timer; the loop ends after it returns
  } else {
    thread_.join();
  }
}

TThreadTimer::~TThreadTimer() {
  enabled_ = false;
  UpdateTimer();
}

void TThreadTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TThreadTimer::SetInterval(std::int32_t interval_ms) {
  if (interval_ms == interval_ms_) return;
  interval_ms_ = interval_ms;
  UpdateTimer();
}

void TThreadTimer::SetOnTimer(TTimerEvent on_timer) {
  {
    std::lock_guard<std::mutex> lock(on_timer_mutex_);
    on_timer_ = std::move(on_timer);
  }
  UpdateTimer();
}

void TThreadTimer::UpdateTimer() {
  StopThread();
  bool has_handler = false;
  {
    std::lock_guard<std::mutex> lock(on_timer_mutex_);
    has_handler = static_cast<bool>(on_timer_);
  }
  if (interval_ms_ == 0 || !enabled_ || !has_handler) return;
  thread_ = std::make_shared<TTimerThread>(*this, interval_ms_);
  thread_->Start();
}

void TThreadTimer::StopThread() {
  if (thread_ == nullptr) return;
  std::shared_ptr<TTimerThread> stopping = std::move(thread_);
  stopping->StopThread();
}

void TThreadTimer::DoTimer() {
  TTimerEvent handler;
  {
    std::lock_guard<std::mutex> lock(on_timer_mutex_);
    handler = on_timer_;
  }
  // Nothing of this timer is touched after the call: the handler may free it.
  if (handler) handler(*this);
}

}  // namespace dbe
