/*
 * Replaces, byte by byte, the characters a file name should not hold, each variant with its own
 * set. Two variants then trim the result, and the two that can leave dots check for a name of dots
 * alone as their last step.
 */
#include "util/kv_safe_filename.h"

#include <string_view>

#include "util/kv_text.h"

namespace {

// Without the unsigned cast, bytes from 128 up could be negative and count as controls, which
// would destroy UTF-8 letters.
bool IsLowControl(char c) { return static_cast<unsigned char>(c) <= 13; }

bool IsIn(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

std::string NotOnlyDots(std::string name) {
  if (!name.empty() && name.find_first_not_of('.') == std::string::npos) {
    name.assign(name.size(), '_');
  }
  return name;
}

}  // namespace

std::string KV_SafeFilename(std::string text, bool blankToUnderscore, char separatorReplacement) {
  for (char& c : text) {
    if (IsLowControl(c) || IsIn("\"<>=?*|;[]^", c) || (blankToUnderscore && c == ' ')) {
      c = '_';
    } else if (c == '\\' || c == '/') {
      c = separatorReplacement;
    }
  }
  // Checked after the loop because separatorReplacement may itself be a dot.
  return NotOnlyDots(std::move(text));
}

std::string Kvb_SafeFilename(const std::string& text, bool blankToUnderscore) {
  std::string safe = text;
  for (char& c : safe) {
    if (IsLowControl(c) || IsIn("\"\\*./:<>?|", c) || (blankToUnderscore && c == ' ')) c = '_';
  }
  return util::TrimSpaceAndControls(safe);
}

std::string Kvb_SafeFilenameKeepDots(const std::string& text, bool blankToUnderscore) {
  std::string safe = text;
  for (char& c : safe) {
    if (IsLowControl(c) || IsIn("\"*:<>?|", c) || (blankToUnderscore && c == ' ')) {
      c = '_';
    } else if (c == '\\' || c == '/') {
      c = '-';
    }
  }
  // Trimming comes first, since it can leave a name of dots alone.
  return NotOnlyDots(util::TrimSpaceAndControls(safe));
}
