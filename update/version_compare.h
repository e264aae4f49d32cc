// Comparing the installed version text with the published one, component by component, and
// the one-line texts that tell the outcome.
#pragma once

#include <string>

namespace update {

// Outcomes of a version comparison and of the web check built on it.
inline constexpr int kVersionFailed = -1;
inline constexpr int kVersionSame = 0;
inline constexpr int kVersionNewerPublished = 1;
inline constexpr int kVersionNewerInstalled = 2;

}  // namespace update

// Components are cut at each '.' outside double quotes and read as decimal numbers (leading
// digits; none read as 0); 1.2 equals 1.2.0 and 1.10 is newer than 1.9. Returns one of the
// outcomes above; the message is set for every outcome but the same version. A component that
// reads as -1 is badly formed.
int KV_CompareVersionStrings(const std::string& program_name, const std::string& installed,
                             const std::string& published, std::string& message);
