#include "util/kv_error_text.h"

#include "platform/os/last_error.h"

std::string KV_GetLastErrorText(const char* operation) {
  // Read before anything else can overwrite it.
  const int code = os::LastErrorCode();
  if (code == 0) return std::string();
  std::string text = operation != nullptr ? operation : "";
  text += " failed with error ";
  text += std::to_string(code);
  text += ": ";
  text += os::ErrorMessage(code);
  // The system's message texts end with a line break, and callers rely on it.
  text += "\r\n";
  return text;
}
