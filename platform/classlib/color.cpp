#include "color.h"

namespace classlib {
namespace {

constexpr std::uint32_t kSystemColorTag = 0xFF000000u;

struct SystemColor {
  std::uint32_t index;
  std::uint32_t rgb;  // in TColor's byte order: blue, green, red from the high byte down
};

constexpr std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}

// The classic desktop's standard scheme, for every system colour a style or a picker names.
constexpr SystemColor kSystemColors[] = {
    {0, Rgb(0xC8, 0xC8, 0xC8)},   // scroll bar
    {1, Rgb(0x00, 0x00, 0x00)},   // background
    {2, Rgb(0x99, 0xB4, 0xD1)},   // active caption
    {3, Rgb(0xBF, 0xCD, 0xDB)},   // inactive caption
    {4, Rgb(0xF0, 0xF0, 0xF0)},   // menu
    {5, Rgb(0xFF, 0xFF, 0xFF)},   // window
    {6, Rgb(0x64, 0x64, 0x64)},   // window frame
    {7, Rgb(0x00, 0x00, 0x00)},   // menu text
    {8, Rgb(0x00, 0x00, 0x00)},   // window text
    {9, Rgb(0x00, 0x00, 0x00)},   // caption text
    {10, Rgb(0xB4, 0xB4, 0xB4)},  // active border
    {11, Rgb(0xF4, 0xF7, 0xFC)},  // inactive border
    {12, Rgb(0xAB, 0xAB, 0xAB)},  // application workspace
    {13, Rgb(0x33, 0x99, 0xFF)},  // highlight
    {14, Rgb(0xFF, 0xFF, 0xFF)},  // highlight text
    {15, Rgb(0xF0, 0xF0, 0xF0)},  // button face
    {16, Rgb(0xA0, 0xA0, 0xA0)},  // button shadow
    {17, Rgb(0x6D, 0x6D, 0x6D)},  // grey text
    {18, Rgb(0x00, 0x00, 0x00)},  // button text
    {19, Rgb(0x43, 0x4E, 0x54)},  // inactive caption text
    {20, Rgb(0xFF, 0xFF, 0xFF)},  // button highlight
    {21, Rgb(0x69, 0x69, 0x69)},  // 3D dark shadow
    {22, Rgb(0xE3, 0xE3, 0xE3)},  // 3D light
    {23, Rgb(0x00, 0x00, 0x00)},  // info text
    {24, Rgb(0xFF, 0xFF, 0xE1)},  // info background
    {26, Rgb(0x00, 0x66, 0xCC)},  // hot light
    {27, Rgb(0xB9, 0xD1, 0xEA)},  // gradient active caption
    {28, Rgb(0xD7, 0xE4, 0xF2)},  // gradient inactive caption
    {29, Rgb(0x33, 0x99, 0xFF)},  // menu highlight
    {30, Rgb(0xF0, 0xF0, 0xF0)},  // menu bar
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
