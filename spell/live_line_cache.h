// The checked state of one line of a watched text: the text as last checked, the misspelled
// words in it as column ranges, and whether it must be checked again.
#pragma once

#include <string>
#include <vector>

namespace spell {

struct TSpellingError {
  int first_column = 0;  // within the line, 0-based
  int end_column = 0;    // the column after the word's last character
  bool operator==(const TSpellingError&) const = default;
};

struct TLineCache {
  std::string text;
  std::vector<TSpellingError> errors;
  bool dirty = true;
};

}  // namespace spell
