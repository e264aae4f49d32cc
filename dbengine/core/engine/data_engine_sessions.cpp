// The session list of TDataEngine.
#include <algorithm>
#include <mutex>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {

TDataSession* TDataEngine::CreateSession() {
  std::lock_guard lock(session_list_lock_);
  // The list owns the session; the caller's pointer is good until FreeSession or FreeAllSessions.
  sessions_.push_back(std::make_unique<TDataSession>(*this));
  return sessions_.back().get();
}

void TDataEngine::FreeSession(TDataSession* session) {
  std::lock_guard lock(session_list_lock_);
  // Only addresses are compared, so a null or unknown pointer is never followed and ends the call
  // quietly.
  const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                               [session](const auto& entry) { return entry.get() == session; });
  if (it == sessions_.end()) return;
  // This destroys the session, including its disconnect, while the list is still locked.
  sessions_.erase(it);
}

void TDataEngine::FreeAllSessions() {
  std::lock_guard lock(session_list_lock_);
  while (!sessions_.empty()) sessions_.pop_back();
}

std::int32_t TDataEngine::SessionCount() {
  std::lock_guard lock(session_list_lock_);
  return static_cast<std::int32_t>(sessions_.size());
}

// Each call needs a matching UnlockSessions, or other threads can no longer create or free
// sessions.
void TDataEngine::LockSessions() { EnterSection(session_list_lock_); }

void TDataEngine::UnlockSessions() { LeaveSection(session_list_lock_); }

}  // namespace dbe
