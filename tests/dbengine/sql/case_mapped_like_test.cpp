// LIKE over LOWER or UPPER of a text column reads the column through the case map: each result
// must equal the plain LIKE over the text the case function itself returns.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/like_pattern.h"
#include "dbengine/sql/exp_token_codes.h"
#include "dbengine/sql/node_values.h"
#include "evaluator_fixture.h"

namespace dbe::testing {
namespace {

// The pattern as a literal, with "ESCAPE '!'" when it holds the escape character.
std::string QuotedLikePattern(const std::string& pattern) {
  const bool escaped = pattern.find('!') != std::string::npos;
  return "'" + pattern + "'" + (escaped ? " ESCAPE '!'" : "");
}

class CaseMappedLikeTest : public EvaluatorTest {
 protected:
  // The condition's value for a stored text, "TRUE", "FALSE" or "NULL".
  std::string Holds(const char* column, const std::string& stored, const std::string& condition) {
    record_.SetText(Field(column), stored);
    return Value(condition);
  }
};

struct MappedLikeCase {
  const char* text;
  const char* pattern;  // with ESCAPE '!' where it holds one
};

constexpr MappedLikeCase kMappedLikeCases[] = {
    {"Amber River", "%amber%"},
    {"AMBER", "%AMBER%"},
    {"R\xC9SUM\xC9 of the week", "%r\xE9sum\xE9%"},
    {"R\xC9SUM\xC9", "%\xC9%"},
    {"\x8A" "ALE", "\x9A" "ale"},
    {"\x9F" "es", "%\xFF" "E%"},
    {"a_b and a-b", "%a!_b%"},
    {"AxB", "%a!_b%"},
    {"50% OFF", "%0!% o%"},
    {"Amber", "a_ber"},
    {"Amber", "A%R"},
    {"Amber", "%"},
    {"", "%x%"},
    {"a longer clip text than sixteen bytes, which ends in EMBER", "%ember"},
};

TEST_F(CaseMappedLikeTest, EqualsLikeOverTheCaseFunctionsText) {
  for (const char* column : {"Name", "Notes"}) {
    for (const char* function : {"Lower", "Upper"}) {
      for (const MappedLikeCase& row : kMappedLikeCases) {
        if (std::string_view(column) == "Name" && std::string_view(row.text).size() > 20) continue;
        const std::string pattern = QuotedLikePattern(row.pattern);
        SCOPED_TRACE(std::string(function) + "(" + column + ") LIKE " + pattern + " over " +
                     row.text);
        record_.SetText(Field(column), row.text);
        const std::string mapped = Value(std::string(function) + "(" + column + ")");
        const std::string expected = Holds(column, mapped == "NULL" ? "" : mapped,
                                           std::string(column) + " LIKE " + pattern);
        EXPECT_EQ(Holds(column, row.text,
                        std::string(function) + "(" + column + ") LIKE " + pattern),
                  expected);
      }
    }
  }
}

TEST_F(CaseMappedLikeTest, NullTextMatchesNothing) {
  record_.SetNull(Field("Name"));
  EXPECT_EQ(Value("Lower(Name) LIKE '%'"), "FALSE");
  EXPECT_EQ(Value("Lower(Name) NOT LIKE '%'"), "TRUE");
}

// A case-insensitive LIKE (a filter's option) upper-cases both sides.
TEST_F(CaseMappedLikeTest, CaseInsensitiveLikeEqualsTheMatchOfBothSidesUpperCased) {
  for (const MappedLikeCase& row : kMappedLikeCases) {
    SCOPED_TRACE(std::string(row.text) + " LIKE " + row.pattern);
    record_.SetText(Field("Name"), row.text);
    if (std::string_view(row.text).size() > 20) continue;
    std::unique_ptr<TExpToken> tree = Verified("Name LIKE " + QuotedLikePattern(row.pattern));
    ASSERT_EQ(tree->Code, kCodeLike);
    tree->CaseInsensitive = 1;
    EvaluateExpression(*tree, &record_, nullptr, &TColumnRecord::FillColumn, 0);
    std::string text(row.text);
    std::string pattern(row.pattern);
    UpperCaseLocale(0, text);
    UpperCaseLocale(0, pattern);
    const bool escaped = pattern.find('!') != std::string::npos;
    EXPECT_EQ(ReadWord(*tree) != 0, MatchLikePattern(0, text, pattern, escaped ? '!' : '\0'));
  }
}

}  // namespace
}  // namespace dbe::testing
