/*
 * Carries one request over a session: construction locks the session and begins the request,
 * Execute sends it and answers callbacks until another reply code comes, and destruction unlocks.
 */
#include "dbengine/core/engine/remote_call.h"

#include "dbengine/core/engine/data_engine.h"

namespace dbe {

TRemoteCall::TRemoteCall(TDataSession& session, TRequestCode code) : session_(session) {
  session_.Lock();
  try {
    session_.EnsureRemoteSession();
    session_.SetRequestCode(code);
    session_.BeginRequest();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the lock is released here.
    session_.Unlock();
    throw;
  }
}

TRemoteCall::~TRemoteCall() { session_.Unlock(); }

TReplyReader& TRemoteCall::Execute(const TCallbackHandler& handler) {
  session_.PackRequest();
  session_.ExecuteRequest();
  while (session_.GetReplyCode() == LEDRA_REMOTECALLBACK) {
    if (!handler || !handler(session_, session_.CallbackKind())) {
      session_.DataEngine().RaiseError(LEDRA_REMOTECALLBACKERR,
                                       {.RemoteHost = session_.GetRemoteHostName()});
    }
  }
  session_.CheckReplyError();
  return session_.Reply();
}

}  // namespace dbe
