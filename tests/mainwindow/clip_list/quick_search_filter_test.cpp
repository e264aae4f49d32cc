// The quick search box's text as the clip table's condition: terms, negation, lower case and
// quoting.
#include "mainwindow/clip_list/quick_search_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mainwindow {
namespace {

// The five-field condition of one term whose literal is q.
std::string Term(const std::string& q) {
  // The caller passes q with its quotes and percent signs, so each case spells out the whole SQL
  // literal. The outer parentheses hold the five ORs together when AND or NOT stands in front.
  return "(Lower(ClipText) LIKE " + q + " OR Lower(Title) LIKE " + q +
         " OR Lower(Application) LIKE " + q + " OR Lower(Description) LIKE " + q +
         " OR Lower(UserKeywords) LIKE " + q + ")";
}

TEST(QuickSearchFilterTest, TermsBecomeFiveFieldConditions) {
  // Blanks split terms, which is why the quote case is written with underscores: its text has to
  // stay one term. A tab does not split; the literal closes before it and reopens after it, giving
  // 'a'+#9+'b'.
  const struct {
    const char* name;
    std::string text;
    std::string condition;
  } cases[] = {
      {"one term", "ab", Term("'%ab%'")},
      {"a term and a negated one", "ab -cd", Term("'%ab%'") + " AND NOT " + Term("'%cd%'")},
      {"upper case is lowered", "AB", Term("'%ab%'")},
      {"accented capitals are lowered", "\xC9T\xC9", Term("'%\xE9t\xE9%'")},
      {"runs of blanks make no empty terms", "  ab    cd  ", Term("'%ab%'") + " AND " +
                                                                 Term("'%cd%'")},
      {"a lone minus searches for itself", "-", Term("'%-%'")},
      {"a minus inside a term is literal", "x-y", Term("'%x-y%'")},
      {"a double minus negates a minus", "--", "NOT " + Term("'%-%'")},
      {"a quote is doubled", "it's", Term("'%it''s%'")},
      {"quotes cannot close the literal", "a')_OR_(1=1", Term("'%a'')_or_(1=1%'")},
      {"a percent sign stays inside the pattern", "50%", Term("'%50%%'")},
      {"a tab inside a term leaves the literal as a code", "a\tb", Term("'%a'+#9+'b%'")},
      {"nothing to search", "   ", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BuildQuickSearchCondition(row.text), row.condition);
  }
}

// The older term ab is part of abc, so whatever matches abc also matched ab. Negated terms run the
// other way: -c shuts out all that -cd did and more, while going from -c to -cd lets a text with a
// plain c back in.
TEST(QuickSearchFilterTest, ANarrowerSearchIsToldFromItsTerms) {
  const struct {
    const char* name;
    std::string older;
    std::string newer;
    bool narrows;
  } cases[] = {
      {"a letter typed after a term", "ab", "abc", true},
      {"a letter typed before a term", "bc", "abc", true},
      {"a term added", "ab", "ab cd", true},
      {"a negated term added", "ab", "ab -cd", true},
      {"a negated term shortened", "ab -cd", "ab -c", true},
      {"from nothing", "", "ab", true},
      {"the same text in other case and spacing", "Ab  cd", "cd ab", true},
      {"a letter deleted", "abc", "ab", false},
      {"a negated term grown", "ab -c", "ab -cd", false},
      {"a term removed", "ab cd", "ab", false},
      {"a term made negated", "ab", "-ab", false},
      {"a negated term made wanted", "x -ab", "x ab", false},
      {"a lone minus is a wanted term", "-", "-a", false},
      {"wildcards are parts like any letter", "a_", "a_c", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The older text goes first and the order matters: ab to abc narrows, abc to ab does not.
    EXPECT_EQ(QuickSearchNarrows(row.older, row.newer), row.narrows);
  }
}

TEST(QuickSearchFilterTest, TermsKeepTheirOrderAndNegation) {
  // The minus followed by a blank is a term of its own and does not negate the x after it.
  const std::vector<QuickSearchTerm> terms = ParseQuickSearchTerms(" AB -Cd - x");
  // The loop below indexes expected by the number of parsed terms, so a wrong count has to end the
  // test here.
  ASSERT_EQ(terms.size(), 4u);
  const std::pair<std::string, bool> expected[] = {{"ab", false}, {"cd", true}, {"-", false},
                                                   {"x", false}};
  for (std::size_t i = 0; i < terms.size(); ++i) {
    EXPECT_EQ(terms[i].text, expected[i].first);
    EXPECT_EQ(terms[i].negated, expected[i].second);
  }
}

}  // namespace
}  // namespace mainwindow
