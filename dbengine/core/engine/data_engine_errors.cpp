// The error operations of TDataEngine.
#include <mutex>

#include "dbengine/core/base/error_table.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/remote/request_codes.h"

namespace dbe {

void TDataEngine::RaiseError(TErrorCode code, const TErrorNames& names) {
  // The context is shared by the engine's threads, so filling it and raising happen under one
  // lock; the guard releases it as the exception leaves.
  std::lock_guard lock(error_context_lock_);
  ClearErrorContext();
  // exchange(0) takes each pending code and clears it in one step, so a later error does not
  // report an old system or socket code again.
  SetErrorContext(code, static_cast<std::int32_t>(LastOSError.exchange(0)),
                  LastSocketError.exchange(0), names);
  RaiseEngineError(code);
}

std::string TDataEngine::GetErrorMessage(TErrorCode code) const {
  // Reads the shared context without locking; a caller that must keep another thread's RaiseError
  // from replacing it holds LockErrorContext around the call.
  return FormatErrorMessage(code, error_context_);
}

std::string TDataEngine::GetErrorName(TErrorCode code) {
  const TErrorTableEntry* entry = FindErrorEntry(code);
  // An unknown code gives an empty name, not an error.
  return entry == nullptr ? std::string() : std::string(entry->Name);
}

std::string TDataEngine::GetRequestName(std::uint16_t code) { return RequestCodeName(code); }

TErrorCode TDataEngine::GetErrorCode(const std::exception& error) {
  // The cast also matches classes derived from the engine error; an exception of another kind has
  // no engine code and gets the general one.
  if (const auto* engine_error = dynamic_cast<const ELEDRAEngineError*>(&error)) {
    return engine_error->ErrorCode();
  }
  return LEDRA_OSUNKNOWN;
}

void TDataEngine::LockErrorContext() { EnterSection(error_context_lock_); }

void TDataEngine::UnlockErrorContext() { LeaveSection(error_context_lock_); }

void TDataEngine::SetErrorContext(TErrorCode code, std::int32_t os_code, std::int32_t socket_code,
                                  const TErrorNames& names) {
  error_context_.ErrorCode = code;
  error_context_.ErrorOSCode = os_code;
  error_context_.ErrorSocketCode = socket_code;
  error_context_.Names = names;
}

void TDataEngine::ClearErrorContext() { error_context_ = TErrorContext{}; }

}  // namespace dbe
