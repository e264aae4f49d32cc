// The built-in phonetic rule sets: source -> replacement, and how many source characters the
// replacement stands for (the rest of the source is context that is looked at, not consumed).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace spell {

struct PhoneticRule {
  std::string source;
  std::string replacement;
  int consumed;
};

// The rules of a primary language (the low byte of an LCID): 9 English, 25 Russian (Windows
// code page 1251), 12 French, anything else the general set.
const std::vector<PhoneticRule>& PhoneticRulesOf(int primary_language);

}  // namespace spell
