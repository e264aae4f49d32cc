#include "util/kv_byte_size.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Fixed(const char* format, double value, const char* unit) {
  // Sizes reach the gigabyte step long before a double needs more digits than this; a larger
  // value is cut rather than overrunning the buffer.
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, value);
  if (length < 0) return unit;
  const auto kept = std::min(static_cast<std::size_t>(length), sizeof buffer - 1);
  return std::string(buffer, kept) + unit;
}

}  // namespace

std::string KV_FormatByteSize(double bytes, bool parenthesize) {
  constexpr double kKb = 1024.0;
  constexpr double kMb = kKb * 1024.0;
  constexpr double kGb = kMb * 1024.0;
  std::string text;
  if (bytes < 0) {
    text = ">2gb";
  } else if (bytes >= kGb) {
    text = Fixed("%.2f", bytes / kGb, "gb");
  } else if (bytes >= kMb) {
    text = Fixed("%.2f", bytes / kMb, "mb");
  } else if (bytes >= kKb) {
    text = Fixed("%.2f", bytes / kKb, "kb");
  } else {
    text = Fixed("%.0f", bytes, "b");
  }
  return parenthesize ? " (" + text + ")" : text;
}
