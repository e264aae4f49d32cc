// Expansion of "%NAME%" references to environment variables in a text, as the system's own
// environment expansion does it for paths kept in settings.
#pragma once

#include <string>

namespace os {

// Every "%NAME%" whose variable is set becomes its value (names compare exactly). A reference
// to an unset variable stays as it is, and its closing '%' may open the next reference, so
// "%UNSET%HOME%" keeps "%UNSET" and expands "%HOME%". Values are not expanded again.
std::string ExpandEnvironmentStrings(const std::string& text);

}  // namespace os
