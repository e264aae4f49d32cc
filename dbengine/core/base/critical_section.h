// A critical section of the engine: a lock that the thread holding it may enter again, as the
// engine's nested calls expect. Construction and destruction stand for its creation and
// disposal; std::lock_guard<TCriticalSection> enters and leaves it.
#pragma once

#include <mutex>

namespace dbe {

class TCriticalSection {
 public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// For code that cannot hold a guard across its calls: every EnterSection needs one LeaveSection.
inline void EnterSection(TCriticalSection& section) { section.lock(); }
inline void LeaveSection(TCriticalSection& section) { section.unlock(); }

}  // namespace dbe
