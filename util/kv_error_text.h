// The text of the last operating-system error, for messages and the log.
#pragma once

#include <string>

// Empty when the last error code is 0; otherwise
// "<operation> failed with error <code>: <system message>\r\n".
std::string KV_GetLastErrorText(const char* operation);
