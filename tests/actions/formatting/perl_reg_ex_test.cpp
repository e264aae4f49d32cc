/*
 * Checks replacing with TPerlRegEx. Options, pattern, replacement and subject are set as fields,
 * ReplaceAll does the work, and the result is read back from Subject, which it overwrites. Bad
 * patterns and matches that run too long are reported as ERegExError.
 */
#include "actions/formatting/perl_reg_ex.h"

#include <gtest/gtest.h>

namespace formatting {
namespace {

std::string ReplaceWith(const RegExOptions& options, const std::string& pattern, const std::string& replacement,
                        const std::string& subject) {
  TPerlRegEx regex;
  regex.Options = options;
  regex.RegEx = pattern;
  regex.Replacement = replacement;
  regex.Subject = subject;
  regex.ReplaceAll();
  return regex.Subject;
}

TEST(PerlRegExTest, Replacements) {
  // The flags go by position. The two sets swap the second and third: per_line lets ^ and $ match
  // at every CR LF line, whole lets the dot run across line ends.
  const RegExOptions per_line{false, true, false, true};
  const RegExOptions whole{false, false, true, true};
  // On ab, x* matches empty before a, before b and at the end, hence three dashes. With only one
  // group, \10 is read as group 1 followed by a literal 0, giving a0.
  const struct {
    const char* name;
    RegExOptions options;
    std::string pattern;
    std::string replacement;
    std::string subject;
    std::string out;
  } rows[] = {
      {"extended ignores blanks", per_line, "a b", "X", "ab a b", "X a b"},
      {"anchors per CR LF line", per_line, "^(\\w+)$", "[\\1]", "ab\r\ncd", "[ab]\r\n[cd]"},
      {"whole match", per_line, "b+", "<\\0>", "abbc", "a<bb>c"},
      {"dot stops at line end", per_line, "a.*", "X", "abc\r\nabc", "X\r\nX"},
      {"single line dot crosses", whole, "a.*", "X", "abc\r\nabc", "X"},
      {"caseless", {true, true, false, true}, "A", "-", "aA", "--"},
      {"empty matches", per_line, "x*", "-", "ab", "-a-b-"},
      {"unset group is empty", per_line, "(a)|(b)", "\\2", "ab", "b"},
      {"two digit group only when present", per_line, "(a)", "\\10", "a", "a0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReplaceWith(row.options, row.pattern, row.replacement, row.subject), row.out);
  }
}

TEST(PerlRegExTest, NoMatchLeavesSubjectAndSaysSo) {
  TPerlRegEx regex;
  regex.RegEx = "z";
  regex.Subject = "abc";
  EXPECT_FALSE(regex.ReplaceAll());
  EXPECT_EQ(regex.Subject, "abc");
}

TEST(PerlRegExTest, InvalidPatternAndRunawayMatchThrow) {
  TPerlRegEx invalid;
  // The pattern is set outside EXPECT_THROW, so the error has to come from ReplaceAll.
  invalid.RegEx = "(a";
  invalid.Subject = "a";
  EXPECT_THROW(invalid.ReplaceAll(), ERegExError);
  TPerlRegEx runaway;
  // The nested repeats can split forty letters in about 2^39 ways, and the final b defeats each of
  // them, so only a match limit ends the search.
  runaway.RegEx = "(a+)+$";
  runaway.Subject = std::string(40, 'a') + "b";
  try {
    runaway.ReplaceAll();
    FAIL() << "no limit error";
  } catch (const ERegExError& error) {
    EXPECT_NE(std::string(error.what()).find("limit"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace formatting
