// The grid's own filter: which records a condition lets through, which texts it refuses, and
// how a column's filter-by-value choice edits the condition.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "grid_filter_fuzz.h"
#include "memory_data_set.h"
#include "platform/classlib/field.h"
#include "platform/classlib/grid_filter.h"
#include "support/mutated_inputs.h"

namespace classlib {
namespace {

using classlib_test::MemoryDataSet;

// An empty optional leaves the field unset, which keeps NULL apart from an empty title or a zero
// size.
struct FilterRow {
  std::optional<std::string> title;
  std::optional<std::int32_t> size;
};

class GridFilterTest : public ::testing::Test {
 protected:
  // The expected lists below count these rows from 1: record 3 has no title, record 4 no size, and
  // record 5 an empty title.
  void SetUp() override {
    const std::vector<FilterRow> rows = {{"beta", 10}, {"Alpha", 9}, {std::nullopt, 100},
                                         {"it's", std::nullopt}, {"", 2}};
    data_set_.Open();
    for (const FilterRow& row : rows) {
      data_set_.Append();
      if (row.title) data_set_.FieldByName("Title").SetAsString(*row.title);
      if (row.size) data_set_.FieldByName("Size").SetAsInteger(*row.size);
      data_set_.Post();
    }
  }

  // The record numbers (1-based) the filter lets through.
  std::vector<int> Passing(const std::string& text) {
    TGridFilter filter(text);
    // The filter is bound once and then reads whichever record is current, so moving the dataset
    // is enough to test the next one.
    filter.Bind(data_set_);
    std::vector<int> passing;
    data_set_.First();
    for (int number = 1; !data_set_.Eof(); ++number, data_set_.Next()) {
      if (filter.Matches()) passing.push_back(number);
    }
    return passing;
  }

  MemoryDataSet data_set_{{{"Title", ftString, 20}, {"Size", ftInteger}}};
};

TEST_F(GridFilterTest, LetsThroughTheRecordsTheConditionHolds) {
  // A comparison with a blank field is simply false, and NOT turns it into true: record 4 has no
  // size, so it fails both Size > 9 and Size != 10 but passes NOT (Title IS NULL OR Size < 10).
  // Compared as text, 10 and 100 would come before 9, and the first row would let nothing through.
  const struct {
    const char* text;
    std::vector<int> passing;
  } rows[] = {
      // Numbers by value (9 < 10 < 100), texts without letter case.
      {"Size > 9", {1, 3}},
      {"size >= 9 and SIZE <> 100", {1, 2}},
      {"Title = 'ALPHA'", {2}},
      {"Title < 'b'", {2}},
      {"Title = 'it''s'", {4}},
      {"Title LIKE '%ET_'", {1}},
      {"Title LIKE 'a%' OR Size = 2", {2, 5}},
      // NULL and the empty text are both blank.
      {"Title IS NULL", {3, 5}},
      {"Title IS NOT NULL", {1, 2, 4}},
      {"NOT (Title IS NULL OR Size < 10)", {1, 4}},
      {"Size != 10", {2, 3, 5}},
      // A field the dataset lacks is blank.
      {"Colour IS NULL", {1, 2, 3, 4, 5}},
      {"Colour = 'red'", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Passing(row.text), row.passing);
  }
}

TEST_F(GridFilterTest, RefusesTextsItCannotRead) {
  // The texts break in different places: an open quote, a missing value or field, a dangling AND,
  // an open or surplus parenthesis, IS without NULL, LIKE with a number, and an unknown operator.
  const char* broken[] = {"Title = 'open", "Title =", "= 3", "Size > 3 AND", "(Size > 3",
                          "Title IS 3", "Title LIKE 3", "Size ~ 3", "Size > 3)"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    EXPECT_THROW(TGridFilter{text}, EGridFilterError);
  }
  // Deep nesting is refused rather than followed.
  EXPECT_THROW(TGridFilter(std::string(10000, '(') + "Size > 3" + std::string(10000, ')')),
               EGridFilterError);
  std::string nots;
  // A chain of NOT nests just as deeply without a single parenthesis, so the depth limit has to
  // cover it as well.
  for (int i = 0; i < 10000; ++i) nots += "NOT ";
  EXPECT_THROW(TGridFilter(nots + "Size > 3"), EGridFilterError);
}

// The edit takes out the old condition of the column and adds the new one at the end, joined with
// AND. That is why replacing Title moves it behind Size in the third row.
TEST(GridColumnFilterTest, AChoiceReplacesOnlyItsColumnsCondition) {
  using TKind = TColumnFilterChoice::TKind;
  // Field names match without letter case, so "title" frees Title. A condition that names two
  // fields belongs to neither column and stays in its parentheses. The chosen value is always
  // written as quoted text, so 3 becomes '3', and a quote inside it is doubled.
  const struct {
    const char* name;
    std::string filter, field;
    TColumnFilterChoice choice;
    std::string result;
  } rows[] = {
      {"first choice", "", "Title", {TKind::Value, "it's"}, "Title = 'it''s'"},
      {"another column joins", "Title = 'a'", "Size", {TKind::Blanks, ""}, "Title = 'a' AND Size IS NULL"},
      {"same column replaced", "Title = 'a' AND Size IS NULL", "Title", {TKind::NonBlanks, ""},
       "Size IS NULL AND Title IS NOT NULL"},
      {"all frees the column", "Title = 'a' AND Size > 3", "title", {TKind::All, ""}, "Size > 3"},
      {"last one freed", "Title = 'a'", "Title", {TKind::All, ""}, ""},
      {"a condition of two fields stays", "(Title = 'a' OR Size = 3)", "Title", {TKind::Value, "b"},
       "(Title = 'a' OR Size = 3) AND Title = 'b'"},
      {"an unreadable filter is replaced", "Title = 'open", "Size", {TKind::Value, "3"}, "Size = '3'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string result = FilterWithColumnChoice(row.filter, row.field, row.choice);
    EXPECT_EQ(result, row.result);
    // The edited filter reads back and names the choice again.
    if (row.choice.Kind != TKind::All) {
      EXPECT_EQ(ColumnChoiceIn(result, row.field), row.choice);
      // The result is already in the filter's own spelling, so reading it and writing it again
      // changes nothing.
      EXPECT_EQ(TGridFilter(result).Text(), result);
    } else {
      // A freed column has no choice left to show, even while conditions on other columns remain.
      EXPECT_EQ(ColumnChoiceIn(result, row.field), std::nullopt);
    }
  }
}

// The fuzz step over a few filters and their random mutations.
TEST(GridFilterFuzz, StepHoldsOnMutatedSeeds) {
  std::vector<std::vector<std::uint8_t>> seeds;
  // Between them the seeds hold a doubled quote, a negative fraction, NOT without parentheses,
  // both wildcards and needless parentheses, so mutations start close to each of these forms.
  for (const std::string text : {"Title = 'it''s' AND (Size > -3.5 OR NOT Kind IS NULL)",
                                 "Title LIKE '%a_b%' OR Size <> 4", "((a = 1))"}) {
    seeds.emplace_back(text.begin(), text.end());
  }
  // The result is -1 when the step held for all the mutations; anything else points to one that
  // broke it.
  EXPECT_EQ(testing_support::FirstFailingMutation(seeds, 2000, 20261214,
                                                  testing::FuzzGridFilterOnce),
            -1);
}

}  // namespace
}  // namespace classlib
