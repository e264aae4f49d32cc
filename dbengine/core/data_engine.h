// The one engine object of the process: engine-wide settings, sessions, file registries, locales,
// hooks and the error context of the error being raised. Reached through Engine().
// Thread safety: the error context is written only under the error-context lock; the pending
// operating-system and socket errors are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include "dbengine/core/critical_section.h"
#include "dbengine/core/error_codes.h"
#include "dbengine/core/error_context.h"

namespace dbe {

class TDataEngine {
 public:
  TDataEngine() = default;
  ~TDataEngine() = default;
  TDataEngine(const TDataEngine&) = delete;
  TDataEngine& operator=(const TDataEngine&) = delete;

  // Engine code of the last operating-system failure (unsigned 16-bit held in 32 bits) and the
  // last socket error of a remote session; the next RaiseError takes both over and clears them.
  std::atomic<std::uint32_t> LastOSError{0};
  std::atomic<std::int32_t> LastSocketError{0};

  // LastOSError := the engine code of the calling thread's last operating-system error; returns
  // it. The file objects call it when an operating-system call fails and return the code negated.
  TErrorCode SetLastOSError();

  // Stores the code and names with the pending operating-system and socket errors as the error
  // context, clears the pending errors and raises ELEDRAEngineError, all under the error-context
  // lock, which is released as the exception leaves.
  // Requires: this is the process's engine (the exception reads its context back).
  [[noreturn]] void RaiseError(TErrorCode code, const TErrorNames& names = {});

  // The code's message filled from the current context, at most 254 characters. Reads the
  // context without the lock.
  std::string GetErrorMessage(TErrorCode code) const;

  // The code's symbolic name; empty for a code without one.
  static std::string GetErrorName(TErrorCode code);

  // The code an engine exception carries; LEDRA_OSUNKNOWN for every other exception.
  static TErrorCode GetErrorCode(const std::exception& error);

  // The error-context lock may be entered again by its holder, so a holder may raise.
  void LockErrorContext();
  void UnlockErrorContext();

  void SetErrorContext(TErrorCode code, std::int32_t os_code, std::int32_t socket_code,
                       const TErrorNames& names);
  void ClearErrorContext();
  const TErrorContext& ErrorContext() const { return error_context_; }

 private:
  TCriticalSection error_context_lock_;
  TErrorContext error_context_;
};

}  // namespace dbe
