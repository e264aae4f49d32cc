// The tEXt fields of a PNG file's bytes, read chunk by chunk by hand, as keyword -> text.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace testing_support {

inline std::map<std::string, std::string> PngTextFields(const std::string& png) {
  std::map<std::string, std::string> fields;
  std::size_t at = 8;  // past the signature
  while (at + 12 <= png.size()) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<std::uint8_t>(png[at + i]);
    const std::string type = png.substr(at + 4, 4);
    if (at + 12 + length > png.size()) break;
    if (type == "tEXt") {
      const std::string data = png.substr(at + 8, length);
      const std::size_t zero = data.find('\0');
      if (zero != std::string::npos) fields[data.substr(0, zero)] = data.substr(zero + 1);
    }
    at += 12 + length;
  }
  return fields;
}

}  // namespace testing_support
