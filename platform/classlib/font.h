// A font as forms and controls describe it: face name, size in points, pitch, style and
// colour. A plain value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/color.h"

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// TFontStyles: a set of these bits.
enum TFontStyle : std::uint8_t {
  fsBold = 1 << 0,
  fsItalic = 1 << 1,
  fsUnderline = 1 << 2,
  fsStrikeOut = 1 << 3,
};
using TFontStyles = std::uint8_t;

struct TFont {
  std::string Name = "Tahoma";
  std::int32_t Size = 8;
  TFontPitch Pitch = fpDefault;
  TFontStyles Style = 0;
  TColor Color = clWindowText;

  friend bool operator==(const TFont&, const TFont&) = default;
};
