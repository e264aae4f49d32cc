// A rectangle in desktop pixels; right and bottom lie just outside it. A plain value.
#pragma once

#include <cstdint>

namespace classlib {

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// a * b / c rounded half away from zero, in 64 bits; -1 when c is 0, as the system's MulDiv.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace classlib
