// One remote request of a session's directory, table or cursor operation, as a scope: taking the
// request lock (connecting and logging in first when needed), writing the items, executing and
// checking the reply, reading the reply's items, and leaving the lock however it ends.
//   TRemoteCall call(session, REQUEST_TABLEEXISTS);
//   call.Write(directory.RemoteHandle).WriteString(name);
//   const bool exists = call.Execute().ReadValue<bool>();
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "dbengine/core/engine/data_session.h"

namespace dbe {

class TRemoteCall {
 public:
  // Answers one server callback of the reply (the session names its kind) and receives the next
  // reply (TDataSession::SendCallbackResponse or TDataSession::ReceiveReply); false for a kind it
  // does not know.
  using TCallbackHandler = std::function<bool(TDataSession& session, std::uint16_t kind)>;

  TRemoteCall(TDataSession& session, TRequestCode code);
  ~TRemoteCall();
  TRemoteCall(const TRemoteCall&) = delete;
  TRemoteCall& operator=(const TRemoteCall&) = delete;

  template <typename Value>
  TRemoteCall& Write(Value value) {
    session_.WriteRequestValue(value);
    return *this;
  }
  TRemoteCall& WriteString(std::string_view text) {
    session_.WriteRequestString(text);
    return *this;
  }
  TRemoteCall& WriteData(std::span<const std::uint8_t> bytes) {
    session_.WriteRequestData(bytes);
    return *this;
  }
  // Packs, sends, answers callbacks through the handler (11285 for a callback nobody answers)
  // and raises the error the reply carries.
  TReplyReader& Execute(const TCallbackHandler& handler = {});
  TDataSession& Session() const { return session_; }

 private:
  TDataSession& session_;
};

}  // namespace dbe
