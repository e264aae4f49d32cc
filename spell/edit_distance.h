// The edit distance that ranks spelling suggestions: Levenshtein with the letters a-z folded to
// upper case, capped for long texts, with a bonus for swapped neighbours.
#pragma once

#include <string_view>

namespace spell {

// When either text is longer than 254 characters, the greater length. Otherwise the
// Levenshtein distance (only a-z are case-folded), less one for each pair of swapped adjacent
// letters found position by position (a found swap skips the next position).
int EditDistance(std::string_view a, std::string_view b);

}  // namespace spell
