// TPerlRegEx: find and replace-all with a Perl-style regular expression over 8-bit text
// (PCRE2, no UTF). Lines end at CR, LF or CR LF. Matching is bounded by a match limit and a
// depth limit (a stack limit when compiled to machine code), so a pattern that backtracks without end fails with an error instead of
// freezing the program. Replacement texts use \0 for the whole match and \1 onward for groups.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace formatting {

// An invalid pattern, or a match that hit a limit; what() is the message for the user.
class ERegExError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RegExOptions {
  bool caseless = false;
  bool multi_line = false;   // ^ and $ at every line break
  bool single_line = false;  // the dot matches line breaks
  bool extended = false;     // blanks in the pattern ignored, # starts a comment
};

class TPerlRegEx {
 public:
  // Backtracking steps and nested backtracking depth one match may take.
  static constexpr std::uint32_t kMatchLimit = 10'000'000;
  static constexpr std::uint32_t kDepthLimit = 100'000;

  RegExOptions Options;
  std::string RegEx;
  std::string Replacement;
  std::string Subject;

  // Replaces every match in Subject; true when there was at least one. Throws ERegExError.
  bool ReplaceAll();
};

}  // namespace formatting
