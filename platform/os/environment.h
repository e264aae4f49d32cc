// The process environment, in Windows-1252 text; values round-trip through the code page
// escape, so a path read from a variable names the same file.
#pragma once

#include <optional>
#include <string>

namespace os {

// Nothing when the variable is not set (an empty value is set).
std::optional<std::string> GetEnvironmentVariable(const std::string& name);
bool SetEnvironmentVariable(const std::string& name, const std::string& value);
bool UnsetEnvironmentVariable(const std::string& name);

}  // namespace os
