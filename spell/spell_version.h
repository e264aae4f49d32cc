// The version text the spelling units report as the engine's published Version.
#pragma once

#include <string>

namespace spell {

inline std::string OrtoVersion() { return "4.10.2063 Pro"; }

}  // namespace spell
