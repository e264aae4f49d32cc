#include "last_error.h"

#include <cerrno>
#include <cstring>

#include "code_page.h"

namespace os {

int LastErrorCode() { return errno; }

void SetLastErrorCode(int code) { errno = code; }

std::string ErrorMessage(int code) {
  char buffer[256] = {};
  // The GNU variant returns a pointer that may or may not be the buffer.
  const char* message = strerror_r(code, buffer, sizeof buffer);
  return Utf8ToCp1252(message);
}

}  // namespace os
