/*
 * Folds and compares text one Windows-1252 byte at a time; the order follows the upper-cased byte
 * values, not a dictionary.
 */
#include "platform/classlib/text_compare.h"

#include <algorithm>

#include "platform/os/code_page.h"

namespace classlib {

std::string AnsiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(os::Cp1252ToUpper(static_cast<unsigned char>(c)));
  return upper;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int ca = os::Cp1252ToUpper(static_cast<unsigned char>(a[i]));
    const int cb = os::Cp1252ToUpper(static_cast<unsigned char>(b[i]));
    // Callers should use the sign: "abc" against "ABD" gives 67 - 68 = -1.
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  // A text that begins the other sorts first.
  return a.size() < b.size() ? -1 : 1;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  // Different lengths settle it before any byte is compared.
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

}  // namespace classlib
