// Random byte strings of the kinds Linux hands the program as names and values, for the
// round-trip tests of the code page escape.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

namespace testing_support {

// A random outside text: valid UTF-8 of every length, stray and cut bytes, U+0081 and runs of
// escape digits, so escapes meet every kind of neighbour.
inline std::string RandomOutsideText(std::mt19937& random) {
  static const std::string kPieces[] = {"\xC2\x81", "00T0", "nvun", "Z", "/", ".", "\xC3",
                                        "\xE2\x82", "\x81", "\xF0\x9F\x98\x80", "\xED\xA0\x80"};
  std::uniform_int_distribution<int> kind(0, 4);
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> byte(1, 255);
  std::uniform_int_distribution<std::uint32_t> code_point(0x80, 0x10FFFF);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    switch (kind(random)) {
      case 0:
      case 1:
        text += static_cast<char>(byte(random));
        break;
      case 2: {
        const std::uint32_t cp = code_point(random);
        if (cp >= 0xD800 && cp <= 0xDFFF) break;
        // Encoded by hand so that the test does not lean on the code under test.
        if (cp < 0x800) {
          text += static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
          text += static_cast<char>(0xE0 | (cp >> 12));
          text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
          text += static_cast<char>(0xF0 | (cp >> 18));
          text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
          text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        text += static_cast<char>(0x80 | (cp & 0x3F));
        break;
      }
      default:
        text += kPieces[piece(random)];
        break;
    }
  }
  return text;
}

}  // namespace testing_support
