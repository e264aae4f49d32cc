#include "platform/classlib/message_loop.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/os/clock.h"

namespace classlib {
namespace {

// Run looks at the clock and the watched descriptors at least this often when nothing else
// would end its wait in time: a timer on a replaced clock still fires, and a descriptor is
// served without a host that wakes on it.
constexpr std::uint32_t kMaxIdleWaitMs = 50;
// With the real clock and a host that wakes on descriptors, an idle program sleeps until its
// next timer; this cap only bounds the wait a host is asked for.
constexpr std::uint32_t kMaxHostedIdleWaitMs = 60000;

// Shared by a waiting worker and the message that serves it. The message's last copy going away
// marks the call finished, whether it ran or was dropped with the loop.
struct SyncCall {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  bool ran = false;
};

class SyncTicket {
 public:
  explicit SyncTicket(std::shared_ptr<SyncCall> call) : call_(std::move(call)) {}
  ~SyncTicket() {
    std::lock_guard lock(call_->mutex);
    call_->done = true;
    call_->done_signal.notify_all();
  }
  SyncTicket(const SyncTicket&) = delete;
  SyncTicket& operator=(const SyncTicket&) = delete;

  void MarkRan() {
    std::lock_guard lock(call_->mutex);
    call_->ran = true;
  }

 private:
  std::shared_ptr<SyncCall> call_;
};

}  // namespace

MessageLoop::MessageLoop() : loop_thread_(std::this_thread::get_id()) {}

MessageLoop::~MessageLoop() {
  std::deque<Message> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
  }
  // Destroying the messages outside the lock releases any waiting worker.
}

void MessageLoop::Post(Message message) {
  // Woken under the lock: the loop may be destroyed the moment the message is seen, and its
  // destructor takes the lock first, so a worker never touches a destroyed loop.
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(message));
  wake_.notify_all();
  WakeHost();
}

void MessageLoop::WakeHost() {
  if (LoopHost* host = host_.load(); host != nullptr) host->Wake();
}

bool MessageLoop::Synchronize(const Message& call) {
  if (IsLoopThread()) {
    call();
    return true;
  }
  auto state = std::make_shared<SyncCall>();
  {
    auto ticket = std::make_shared<SyncTicket>(state);
    Post([ticket, &call] {
      call();
      ticket->MarkRan();
    });
  }
  std::unique_lock lock(state->mutex);
  state->done_signal.wait(lock, [&] { return state->done; });
  return state->ran;
}

bool MessageLoop::ProcessMessages() {
  if (LoopHost* host = host_.load(); host != nullptr) host->ProcessHostEvents();
  std::deque<Message> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  bool dispatched = !batch.empty();
  while (!batch.empty()) {
    if (Terminated()) {
      // A quit request ends dispatching: what is left waits for a later loop, in order.
      std::lock_guard lock(mutex_);
      queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
      return true;
    }
    Message message = std::move(batch.front());
    batch.pop_front();
    Dispatch(message);
  }
  if (!Terminated() && DispatchReadableDescriptors()) dispatched = true;
  if (!Terminated() && DispatchDueTimers()) dispatched = true;
  return dispatched;
}

void MessageLoop::Run() {
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (terminated_) {
        terminated_ = false;
        return;
      }
    }
    if (ProcessMessages()) continue;
    // Input a library buffered during this pass leaves its descriptor quiet: serve it first.
    if (AnyBufferedInput()) continue;
    const std::uint32_t wait_ms = IdleWaitMs();
    if (LoopHost* host = host_.load(); host != nullptr) {
      if (!HasPendingMessages()) host->WaitForEvents(wait_ms);
      continue;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(wait_ms),
                   [&] { return terminated_ || !queue_.empty(); });
  }
}

void MessageLoop::HandleMessage() {
  if (ProcessMessages()) return;
  if (AnyBufferedInput()) {
    ProcessMessages();
    return;
  }
  const std::uint32_t wait_ms = IdleWaitMs();
  if (LoopHost* host = host_.load(); host != nullptr) {
    if (!HasPendingMessages()) host->WaitForEvents(wait_ms);
  } else {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return !queue_.empty(); });
  }
  ProcessMessages();
}

bool MessageLoop::Terminated() const {
  std::lock_guard lock(mutex_);
  return terminated_;
}

bool MessageLoop::HasPendingMessages() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

void MessageLoop::Terminate() {
  std::lock_guard lock(mutex_);
  terminated_ = true;
  wake_.notify_all();
  WakeHost();
}

void MessageLoop::SetHost(LoopHost* host) {
  // Under the lock, so no worker still wakes a host that has just been taken away.
  std::lock_guard lock(mutex_);
  host_.store(host);
  if (host != nullptr) {
    for (const auto& [fd, watch] : watched_) host->WatchDescriptor(fd, true);
  }
}

MessageLoop::TimerId MessageLoop::SetTimer(std::uint32_t interval_ms, Message callback) {
  const TimerId id = next_timer_id_++;
  timers_[id] = Timer{std::max<std::uint32_t>(interval_ms, 1), os::TickCountMs(),
                      std::make_shared<Message>(std::move(callback))};
  WakeHost();
  return id;
}

void MessageLoop::KillTimer(TimerId id) { timers_.erase(id); }

void MessageLoop::WatchDescriptor(int fd, Message on_readable,
                                  std::function<bool()> has_buffered_input) {
  watched_[fd] = Watch{std::make_shared<Message>(std::move(on_readable)),
                       std::move(has_buffered_input)};
  if (LoopHost* host = host_.load(); host != nullptr) host->WatchDescriptor(fd, true);
}

void MessageLoop::UnwatchDescriptor(int fd) {
  if (watched_.erase(fd) == 0) return;
  if (LoopHost* host = host_.load(); host != nullptr) host->WatchDescriptor(fd, false);
}

bool MessageLoop::DispatchReadableDescriptors() {
  if (watched_.empty()) return false;
  std::vector<pollfd> descriptors;
  for (const auto& [fd, watch] : watched_) descriptors.push_back({fd, POLLIN, 0});
  if (poll(descriptors.data(), descriptors.size(), 0) < 0) return false;
  bool dispatched = false;
  for (const pollfd& descriptor : descriptors) {
    if (Terminated()) break;
    const auto found = watched_.find(descriptor.fd);
    if (found == watched_.end()) continue;  // unwatched by an earlier callback
    const bool readable = (descriptor.revents & (POLLIN | POLLHUP)) != 0;
    if (!readable && !(found->second.has_buffered_input && found->second.has_buffered_input())) {
      continue;
    }
    const std::shared_ptr<Message> callback = found->second.on_readable;
    Dispatch(*callback);
    dispatched = true;
  }
  return dispatched;
}

bool MessageLoop::AnyBufferedInput() const {
  for (const auto& [fd, watch] : watched_) {
    if (watch.has_buffered_input && watch.has_buffered_input()) return true;
  }
  return false;
}

std::uint32_t MessageLoop::IdleWaitMs() const {
  const LoopHost* host = host_.load();
  const bool woken_in_time = host != nullptr && host->WakesOnDescriptors() && os::IsSystemClock();
  return MsUntilNextTimer(woken_in_time ? kMaxHostedIdleWaitMs : kMaxIdleWaitMs);
}

std::uint32_t MessageLoop::MsUntilNextTimer(std::uint32_t max_ms) const {
  const std::uint32_t now = os::TickCountMs();
  std::uint32_t wait_ms = max_ms;
  for (const auto& [id, timer] : timers_) {
    const std::uint32_t elapsed = now - timer.last_fired_ms;
    wait_ms = std::min(wait_ms, elapsed >= timer.interval_ms ? 0 : timer.interval_ms - elapsed);
  }
  return wait_ms;
}

bool MessageLoop::DispatchDueTimers() {
  // Collected first: a callback may set or kill timers.
  std::vector<TimerId> due;
  const std::uint32_t now = os::TickCountMs();
  for (const auto& [id, timer] : timers_) {
    if (now - timer.last_fired_ms >= timer.interval_ms) due.push_back(id);
  }
  for (const TimerId id : due) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) continue;  // killed by an earlier callback
    found->second.last_fired_ms = now;
    const std::shared_ptr<Message> callback = found->second.callback;
    Dispatch(*callback);
  }
  return !due.empty();
}

void MessageLoop::SetExceptionHandler(std::function<void(const std::exception&)> handler) {
  exception_handler_ = std::move(handler);
}

void MessageLoop::Dispatch(const Message& message) {
  if (!exception_handler_) {
    message();
    return;
  }
  try {
    message();
  } catch (const std::exception& error) {
    exception_handler_(error);
  }
}

MessageLoop& MainLoop() {
  static MessageLoop loop;
  return loop;
}

}  // namespace classlib
