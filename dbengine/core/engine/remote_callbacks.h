// The callbacks of a remote session and the trace record it hands to its trace callback. Each
// callback gets the user data it was installed with; an empty callback is not called.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/remote/request_codes.h"

namespace dbe {

// Kinds of trace records.
enum class TRemoteTraceEvent : std::uint8_t {
  Connect = 0,
  Reconnect = 1,
  Disconnect = 2,
  Request = 3,
  Reply = 4,
};

// Fields that do not apply to an event kind are zero or empty.
struct TRemoteTraceRecord {
  double DateTime = 0;  // the class library's date-time value
  TRemoteTraceEvent EventType = TRemoteTraceEvent::Connect;
  std::uint32_t Duration = 0;  // milliseconds, a tick-count difference
  bool RemoteEncryption = false;
  std::uint8_t RemoteCompression = 0;
  std::string RemoteHost;     // up to 255 characters, as are the other texts
  std::string RemoteAddress;
  std::int32_t RemotePort = 0;
  std::string RemoteService;
  std::string RemoteUser;
  TRequestCode RequestCode = 0;
  std::string RequestName;
  std::int32_t RequestLength = 0;
  std::uint16_t ReplyCode = 0;
  std::string ReplyErrorName;
  std::int32_t ReplyLength = 0;
};

// true: try these names; false: give up.
using TRemoteLoginCallback = bool(void* user_data, std::string& user_name, std::string& password);
// stay_connected starts false.
using TRemoteTimeoutCallback = void(void* user_data, bool& stay_connected);
using TRemoteProgressCallback = void(void* user_data, std::int32_t bytes, std::int32_t percent);
using TRemoteTraceCallback = void(void* user_data, const TRemoteTraceRecord& record);
// keep_going starts true; stop_asking makes the next reconnect abort without asking.
using TRemoteReconnectCallback = void(void* user_data, bool& keep_going, bool& stop_asking);
using TProcedureProgressCallback = void(void* user_data, const std::string& status,
                                        std::int32_t percent, bool& abort);

}  // namespace dbe
