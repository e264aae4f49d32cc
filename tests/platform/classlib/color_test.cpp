#include "platform/classlib/color.h"

#include <gtest/gtest.h>

namespace classlib {
namespace {

TEST(ColorTest, PlainColoursKeepTheirBytesAndSystemColoursFollowTheClassicScheme) {
  const struct {
    TColor color;
    std::uint32_t rgb;  // TColor's order: red in the low byte
  } cases[] = {
      {static_cast<TColor>(0x00123456), 0x123456},
      {clBtnShadow, 0xA0A0A0},
      {clMenuHighlight, 0xFF9933},  // red 0x33, green 0x99, blue 0xFF
      {static_cast<TColor>(0xFF000018), 0xE1FFFF},  // info background
      {static_cast<TColor>(0xFF000019), 0},         // no such system colour
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(row.color));
    EXPECT_EQ(ColorToRGB(row.color), row.rgb);
  }
}

}  // namespace
}  // namespace classlib
