/*
 * Scores how different two texts are, byte by byte. A two-row table gives the plain distance, then
 * a second pass over both texts lowers it for neighbours that changed places. Texts over the
 * length limit skip both steps.
 */
#include "edit_distance.h"

#include <algorithm>
#include <vector>

namespace spell {
namespace {

constexpr std::size_t kLongestText = 254;

unsigned char FoldAsciiLetter(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Before each pass of the outer loop, previous[j] is the distance from the first i - 1 bytes of a
// to the first j bytes of b. The swap makes the finished row previous, so the result is there even
// when a is empty.
int Levenshtein(std::string_view a, std::string_view b) {
  std::vector<int> previous(b.size() + 1);
  std::vector<int> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      if (FoldAsciiLetter(a[i - 1]) == FoldAsciiLetter(b[j - 1])) {
        current[j] = previous[j - 1];
      } else {
        current[j] = 1 + std::min({current[j - 1], previous[j], previous[j - 1]});
      }
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace

int EditDistance(std::string_view a, std::string_view b) {
  if (a.size() > kLongestText || b.size() > kLongestText) {
    return static_cast<int>(std::max(a.size(), b.size()));
  }
  int result = Levenshtein(a, b);
  const std::size_t shorter = std::min(a.size(), b.size());
  // Positions count from 1 here as in the rule: c compares A[c], A[c-1] with B[c-1], B[c].
  for (std::size_t c = 2; c <= shorter; ++c) {
    const char a_here = a[c - 1];
    const char a_before = a[c - 2];
    // "abcd" and "abdc" start at 2 and drop to 1 at c = 4. Equal neighbours are no swap, and the
    // result never falls below 0.
    if (a_here == b[c - 2] && a_before == b[c - 1] && a_here != a_before && result > 0) {
      --result;
      ++c;
    }
  }
  return result;
}

}  // namespace spell
