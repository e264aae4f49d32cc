#include "wildcard.h"

#include "code_page.h"

namespace os {
namespace {

bool SameLetter(char a, char b) {
  return Cp1252ToUpper(static_cast<unsigned char>(a)) ==
         Cp1252ToUpper(static_cast<unsigned char>(b));
}

// Greedy scan that remembers only the latest '*': on a mismatch the star absorbs one more
// character and the scan resumes after it. Earlier stars never need revisiting, because a
// later star can absorb whatever an earlier one would have.
bool MatchStarAndQuestion(std::string_view name, std::string_view pattern) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t star = kNoStar;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != kNoStar) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  if (MatchStarAndQuestion(name, pattern)) return true;
  return pattern.ends_with(".*") &&
         MatchStarAndQuestion(name, pattern.substr(0, pattern.size() - 2));
}

}  // namespace os
