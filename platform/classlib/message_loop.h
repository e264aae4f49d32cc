// The GUI thread's message loop: messages posted from any thread, calls synchronised from a
// worker onto the loop's thread, and timers. Only ProcessMessages and Run dispatch, and only on
// the loop's thread (the thread that made the loop). Timers count on the process tick clock
// (os::TickCountMs), so a virtual clock drives them under test.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace classlib {

// A toolkit's event loop that the message loop lives inside: Run waits in it, ProcessMessages
// lets it dispatch its own pending events first, and it is woken when messages are posted, timers
// change or Terminate is asked, so ProcessMessages runs in time.
class LoopHost {
 public:
  virtual ~LoopHost() = default;
  // Any thread: messages were posted, timers changed or the loop is to end.
  virtual void Wake() = 0;
  // Loop thread: dispatches the host's pending events once, without waiting.
  virtual void ProcessHostEvents() = 0;
  // Loop thread: dispatches host events until one arrives, a Wake, or max_ms pass.
  virtual void WaitForEvents(std::uint32_t max_ms) = 0;
  // Loop thread: the descriptor becoming readable ends a wait from now on (watched true) or no
  // more (false). Hosts that do not say so are woken within the loop's idle poll instead.
  virtual void WatchDescriptor(int fd, bool watched) {
    (void)fd;
    (void)watched;
  }
  // Whether WatchDescriptor makes a readable descriptor end the host's wait. Only then may an
  // idle loop sleep until its next timer, however far off.
  virtual bool WakesOnDescriptors() const { return false; }
};

class MessageLoop {
 public:
  using Message = std::function<void()>;
  using TimerId = std::uint32_t;

  MessageLoop();
  // Messages still queued are dropped; a worker waiting in Synchronize is released.
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Any thread: queues the message for the loop's thread, in order of posting.
  void Post(Message message);

  // Any thread: runs the call on the loop's thread and waits until it has run; on the loop's
  // thread it runs at once. False when the loop was destroyed before running it.
  bool Synchronize(const Message& call);

  // Loop thread: dispatches the messages queued so far and the timers that are due, each once.
  // True when anything was dispatched.
  bool ProcessMessages();

  // Loop thread: dispatches until Terminate, sleeping while there is nothing to do.
  void Run();
  // Loop thread: dispatches what is due; when nothing was, first waits until a message is
  // posted or a timer falls due. For loops nested in a call that must not return yet.
  void HandleMessage();
  // Any thread: makes Run return after the current message. Until Run returns, nothing more
  // is dispatched (no timer fires after a quit request).
  void Terminate();
  // Any thread: a quit request waits for Run to return.
  bool Terminated() const;

  // Any thread: whether posted messages wait to be dispatched.
  bool HasPendingMessages() const;

  bool IsLoopThread() const { return std::this_thread::get_id() == loop_thread_; }

  // Loop thread, before any other thread posts: the host to wait in (null for none). The host
  // must outlive its installation.
  void SetHost(LoopHost* host);

  // Loop thread: milliseconds until the next timer is due, at most max_ms.
  std::uint32_t MsUntilNextTimer(std::uint32_t max_ms) const;

  // Loop thread: calls callback every interval_ms (at least 1) from now on, until KillTimer.
  TimerId SetTimer(std::uint32_t interval_ms, Message callback);
  void KillTimer(TimerId id);

  // Loop thread: calls on_readable on every pass that finds the descriptor readable, until
  // UnwatchDescriptor; it must read what made it readable. One watch per descriptor.
  // has_buffered_input, when given, is asked on every pass and before the loop sleeps; it
  // tells of input a library has already read off the descriptor into a buffer of its own
  // (as Xlib queues the events that arrive before a reply): such input counts as readable, and
  // the loop does not sleep while it waits.
  void WatchDescriptor(int fd, Message on_readable,
                       std::function<bool()> has_buffered_input = nullptr);
  void UnwatchDescriptor(int fd);

  // Loop thread: what a message, timer or descriptor callback throws goes to the handler, and
  // the loop goes on, as the application object shows an error and carries on. Without a
  // handler the exception leaves the dispatching call.
  void SetExceptionHandler(std::function<void(const std::exception&)> handler);

 private:
  struct Timer {
    std::uint32_t interval_ms;
    std::uint32_t last_fired_ms;
    std::shared_ptr<Message> callback;  // shared with a dispatch under way, so it can be killed
  };

  struct Watch {
    std::shared_ptr<Message> on_readable;  // shared with a dispatch under way
    std::function<bool()> has_buffered_input;
  };

  bool DispatchDueTimers();
  bool DispatchReadableDescriptors();
  bool AnyBufferedInput() const;
  // How long an idle pass may sleep: until the next timer, within a cap that depends on
  // whether anything but the host's wake-ups can end the wait in time.
  std::uint32_t IdleWaitMs() const;
  void Dispatch(const Message& message);
  void WakeHost();

  const std::thread::id loop_thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Message> queue_;
  bool terminated_ = false;
  // Timers live on the loop's thread only.
  std::map<TimerId, Timer> timers_;
  TimerId next_timer_id_ = 1;
  // Watched descriptors live on the loop's thread only.
  std::map<int, Watch> watched_;
  std::atomic<LoopHost*> host_{nullptr};
  std::function<void(const std::exception&)> exception_handler_;
};

// The program's one GUI message loop, made by the first call (on the GUI thread).
MessageLoop& MainLoop();

}  // namespace classlib
