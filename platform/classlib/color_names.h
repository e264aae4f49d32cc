// The class library's colour names ("clWindow", "clRed") as streams write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/classlib/color.h"

namespace classlib {

// The name of a colour the library names, nothing for any other.
std::optional<std::string_view> ColorToIdent(TColor color);
// The colour of a name, compared without letter case; nothing for an unknown name.
std::optional<TColor> IdentToColor(std::string_view name);

}  // namespace classlib
