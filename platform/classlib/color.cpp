#include "color.h"

namespace classlib {
namespace {

constexpr std::uint32_t kSystemColorTag = 0xFF000000u;

struct SystemColor {
  std::uint32_t index;
  std::uint32_t rgb;
};

// The classic desktop's values of the system colours the program uses.
constexpr SystemColor kSystemColors[] = {
    {0x05, 0xFFFFFF},  // window
    {0x08, 0x000000},  // window text
    {0x0F, 0xF0F0F0},  // button face
};

}  // namespace

std::uint32_t ColorToRGB(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  if ((value & 0xFF000000u) != kSystemColorTag) return value & 0x00FFFFFFu;
  for (const SystemColor& system : kSystemColors) {
    if (system.index == (value & 0xFFu)) return system.rgb;
  }
  return 0;
}

}  // namespace classlib
