// The calling thread's last operating-system error, as Windows' GetLastError keeps it.
// Every platform call that fails leaves its errno value here.
#pragma once

#include <string>

namespace os {

int LastErrorCode();
void SetLastErrorCode(int code);

// The system's message text for an error code, without a line break.
std::string ErrorMessage(int code);

}  // namespace os
