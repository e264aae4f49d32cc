// Colours as the class library gives them: 0x00BBGGRR for a plain colour, or a system colour
// (high byte 0xFF, low byte the system colour's number) that stands for the desktop's current
// choice.
#pragma once

#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
inline constexpr TColor clMenuHighlight = static_cast<TColor>(0xFF00001D);
// The tooltip's background.
inline constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018);
// Not colours but choices: no colour at all, and the control's own default.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

namespace classlib {

// The plain 0x00BBGGRR colour a colour stands for now; system colours take the classic
// desktop's values (button face 0xF0F0F0, window white, window text black).
std::uint32_t ColorToRGB(TColor color);

}  // namespace classlib
