/*
 * Wraps getenv, setenv and unsetenv, converting names and values to UTF-8 on the way in and values
 * back to Windows-1252 on the way out.
 */
#include "environment.h"

#include <cstdlib>

#include "code_page.h"

namespace os {

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(Cp1252ToUtf8(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8ToCp1252Lossless(value);
}

bool SetEnvironmentVariable(const std::string& name, const std::string& value) {
  // The 1 replaces a value already set.
  return setenv(Cp1252ToUtf8(name).c_str(), Cp1252ToUtf8(value).c_str(), 1) == 0;
}

bool UnsetEnvironmentVariable(const std::string& name) {
  return unsetenv(Cp1252ToUtf8(name).c_str()) == 0;
}

}  // namespace os
