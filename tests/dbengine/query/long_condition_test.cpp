// Conditions of many terms: long OR and AND chains run like short ones, in SELECT and DELETE,
// whether or not one of their operands computes.
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

class LongConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.CreateTable("t", {{"id", classlib::ftInteger}, {"sm", classlib::ftSmallint}},
                    {{"", {1}, true}}, {{"1", "5"}, {"2", "7"}, {"3", "9"}, {"4", "11"}});
  }
  QueryDatabase db_;
};

// "first op term op ... op last", count terms, those between a comparison of q + "id" that
// selects no row for OR and every row for AND.
std::string Chain(const std::string& op, int count, const std::string& first,
                  const std::string& last, const std::string& q = "") {
  std::string text = first;
  for (int i = 1; i < count - 1; ++i) {
    text += " " + op + " " + q + "id " + (op == "OR" ? "= " : "<> ") + std::to_string(1000 + i);
  }
  return text + " " + op + " " + last;
}

TEST_F(LongConditionTest, OrChainOfManyThousandTerms) {
  struct Case {
    const char* name;
    std::string condition;
    Rows expected;
  } const cases[] = {
      {"plain", Chain("OR", 65000, "id = 2", "id = 4"), {{"2"}, {"4"}}},
      {"computing operand last", Chain("OR", 65000, "id = 3", "ABS(sm) = 5"), {{"1"}, {"3"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(db_.Select("SELECT id FROM t WHERE " + row.condition), row.expected);
  }
}

TEST_F(LongConditionTest, AndChainPastTheCursorsFilterCount) {
  for (const int count : {65, 300}) {
    SCOPED_TRACE(count);
    const std::string condition = Chain("AND", count, "sm > 5", "id < 4");
    EXPECT_EQ(db_.Select("SELECT id FROM t WHERE " + condition), (Rows{{"2"}, {"3"}}));
    EXPECT_EQ(db_.Select("SELECT a.id FROM t a, t b WHERE b.id = a.id AND " +
                         Chain("AND", count, "a.sm > 5", "a.id < 4", "a.")),
              (Rows{{"2"}, {"3"}}));
  }
  EXPECT_EQ(db_.Change("DELETE FROM t WHERE " + Chain("AND", 65, "sm > 5", "id < 4")), 2);
  EXPECT_EQ(db_.Select("SELECT id FROM t"), (Rows{{"1"}, {"4"}}));
}

}  // namespace
}  // namespace dbe::testing
