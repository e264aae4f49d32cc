// Null-terminated text in a value buffer: reading it without running past the buffer, and
// writing it with its terminator only where both fit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace dbe {

// The characters before the first zero byte, or the whole buffer when it holds none.
inline std::string_view ValueText(std::span<const std::uint8_t> buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
  return {reinterpret_cast<const char*>(buffer.data()),
          static_cast<std::size_t>(end - buffer.begin())};
}

// Throws std::out_of_range, writing nothing, when the text and its terminator do not fit.
inline void WriteValueText(std::string_view text, std::span<std::uint8_t> buffer) {
  if (text.size() >= buffer.size()) throw std::out_of_range("value buffer too short for text");
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
}

}  // namespace dbe
