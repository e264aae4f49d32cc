#include "file_mask.h"

#include <cstddef>

#include "code_page.h"

namespace os {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") mask = "*";
  // Greedy match with one backtrack point: the last '*' seen and the name position it took.
  // The name is stepped through by characters: an escaped one is one character of 5 bytes,
  // which '?' takes whole and '*' never ends inside.
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_name = n;
    } else if (m < mask.size() && mask[m] == '?') {
      ++m;
      n += Cp1252CharacterBytes(name, n);
    } else if (m < mask.size() && FoldAscii(mask[m]) == FoldAscii(name[n])) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      star_name += Cp1252CharacterBytes(name, star_name);
      n = star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace os
