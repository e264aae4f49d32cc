// The class library's currency: a signed 64-bit count of ten-thousandths, so four decimals are
// exact.
#pragma once

#include <cstdint>

namespace classlib {

using Currency = std::int64_t;

inline constexpr std::int64_t kCurrencyScale = 10000;
inline constexpr int kCurrencyDecimals = 4;

}  // namespace classlib
