// Random filters over titles of mixed letter case give the same view whether the optimizer
// answers what it can from indexes or every record is tested: UPPER and LOWER of a column,
// case-sensitive and case-insensitive comparisons, prefixes, ranges, lists and their
// combinations, through the plain and the case-insensitive title index.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "filter_fixture.h"

namespace dbe::testing {
namespace {

constexpr std::int32_t kRows = 200;

// Titles whose words come in lower, upper and mixed case, some with a byte that sorts between
// the upper- and the lower-case letters.
void MixTitleCase(std::vector<ClipRow>& rows, std::uint32_t seed) {
  std::mt19937 random(seed);
  for (ClipRow& row : rows) {
    for (char& c : row.title) {
      if (c != ' ' && random() % 3 == 0) c = static_cast<char>(c - 'a' + 'A');
    }
    if (random() % 6 == 0) row.title.insert(0, 1, random() % 2 == 0 ? '_' : '^');
  }
}

class OptimizerDifferentialTest : public ::testing::Test {
 protected:
  OptimizerDifferentialTest() {
    TDataCursor creator(table_.directory);
    creator.SetTableName("Mixed");
    creator.Exclusive = true;
    creator.CreateTable(clip_rows::Definition(40, 10), false, false);
    cursor_.Open("Mixed", true);
    std::vector<ClipRow> rows = clip_rows::MakeRows(kRows, 40, 10, 7);
    MixTitleCase(rows, 11);
    for (const ClipRow& row : rows) clip_rows::Append(cursor_, row);
  }

  TCursorFilters& Filters() { return TCursorFilters::Of(cursor_); }

  std::vector<std::int32_t> Shown(const std::string& text, bool case_insensitive,
                                  bool no_partial, bool optimize) {
    Filters().OptimizeFilters = optimize;
    TFilter& filter = Filters().AddFilter(nullptr, text, nullptr, nullptr, false, true,
                                          case_insensitive, no_partial);
    Filters().ActivateFilter(&filter);
    std::vector<std::int32_t> ids;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) ids.push_back(clip_rows::IdOf(cursor_, record));
    EXPECT_EQ(cursor_.GetRecordCount(), static_cast<std::int32_t>(ids.size()));
    Filters().DropFilter(&filter);
    return ids;
  }

  ClipTable table_{0};
  TDataCursor cursor_{table_.directory};
};

class FilterMaker {
 public:
  explicit FilterMaker(std::uint32_t seed) : random_(seed) {}

  std::string Make(int depth) {
    const unsigned choice = random_() % (depth > 0 ? 7 : 4);
    if (choice < 4) return Atom();
    if (choice == 4) return "NOT (" + Make(depth - 1) + ")";
    return "(" + Make(depth - 1) + (choice == 5 ? ") AND (" : ") OR (") + Make(depth - 1) + ")";
  }

 private:
  std::string Pick(std::initializer_list<const char*> items) {
    return *(items.begin() + random_() % items.size());
  }
  // A word or its start, in a random case, sometimes after one of the bytes between the cases.
  std::string Text() {
    std::string word = clip_rows::Words()[random_() % clip_rows::Words().size()];
    word = word.substr(0, 1 + random_() % word.size());
    const unsigned style = random_() % 4;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (style == 1 || (style == 2 && i == 0) || (style == 3 && random_() % 2 == 0)) {
        word[i] = static_cast<char>(word[i] - 'a' + 'A');
      }
    }
    if (random_() % 8 == 0) word.insert(0, 1, random_() % 2 == 0 ? '_' : '^');
    return word;
  }
  std::string Column() {
    return Pick({"Title", "UPPER(Title)", "LOWER(Title)", "UCASE(Title)", "LCASE(Title)"});
  }
  // A constant, or the same case function of one, which makes the comparison case-insensitive.
  std::string Constant(const std::string& column, const std::string& text) {
    const std::size_t paren = column.find('(');
    if (paren != std::string::npos && random_() % 3 == 0) {
      return column.substr(0, paren) + "('" + text + "')";
    }
    return "'" + text + "'";
  }

  std::string Atom() {
    const std::string column = Column();
    switch (random_() % 6) {
      case 0:
      case 1:
        return column + " " + Pick({"=", "<>", "<", ">", "<=", ">="}) + " " +
               Constant(column, Text());
      case 2:
        return column + " " + Pick({"=", "<>"}) + " '" + Text() + "*'";
      case 3:
        return column + Pick({" IN (", " NOT IN ("}) + Constant(column, Text()) + ", " +
               Constant(column, Text()) + ")";
      case 4: {
        std::string low = Text();
        std::string high = Text();
        if (high < low) std::swap(low, high);
        return column + Pick({" BETWEEN ", " NOT BETWEEN "}) + "'" + low + "' AND '" + high + "'";
      }
      default:
        return column + Pick({" LIKE '", " NOT LIKE '"}) + Text() + "%'";
    }
  }

  std::mt19937 random_;
};

TEST_F(OptimizerDifferentialTest, RandomFiltersShowTheSameRowsOptimizedOrNot) {
  FilterMaker maker(2024);
  const std::int32_t orders[] = {0, clip_rows::kByTitle, clip_rows::kByTitleCaseless};
  for (int i = 0; i < 90; ++i) {
    const std::string text = maker.Make(i % 3);
    const bool case_insensitive = i % 4 == 1;
    const bool no_partial = i % 5 == 2;
    SCOPED_TRACE(text + (case_insensitive ? " (case-insensitive)" : "") +
                 (no_partial ? " (no partial)" : ""));
    cursor_.SetIndexNumber(orders[i % 3]);
    const std::vector<std::int32_t> tested = Shown(text, case_insensitive, no_partial, false);
    EXPECT_EQ(Shown(text, case_insensitive, no_partial, true), tested);
  }
}

// The forms the optimizer once answered from the case-insensitive index, each in a view that
// holds rows it accepts and rows it refuses.
TEST_F(OptimizerDifferentialTest, CaseFunctionsInCaseSensitiveComparisonsAreTestedRowByRow) {
  const char* const filters[] = {
      "UPPER(Title) = 'alpha'",       "UPPER(Title) = 'ALPHA'",       "LOWER(Title) < 'B'",
      "LOWER(Title) >= 'Gamma'",      "UPPER(Title) = 'Al*'",         "LOWER(Title) <> 'be*'",
      "UPPER(Title) BETWEEN 'a' AND 'z'", "LOWER(Title) IN ('alpha', 'Beta')",
  };
  for (const char* text : filters) {
    SCOPED_TRACE(text);
    cursor_.SetIndexNumber(0);
    EXPECT_EQ(Shown(text, false, false, true), Shown(text, false, false, false));
  }
}

// Long OR chains of index conditions, nested either way, with repeated keys and with parts that
// do not stand alone (an AND, a NOT, a condition the records answer).
TEST_F(OptimizerDifferentialTest, OrChainsShowTheSameRowsOptimizedOrNot) {
  std::string keys;
  std::string nested;
  for (int i = 0; i < 30; ++i) {
    const std::string key = "Index = " + std::to_string(1 + (i * 7) % kRows);
    keys += (i > 0 ? " OR " : "") + key;
    nested = i == 0 ? key : key + " OR (" + nested + ")";
  }
  const std::string filters[] = {
      keys,
      nested,
      keys + " OR Index = 1 OR Index = 8",
      "(ParentId = 3 AND Index > 50) OR " + keys,
      "NOT (ParentId = 2) OR Index = 5 OR Index = 6",
      "Index = 3 OR Title LIKE 'a%' OR Index = 9",
      "(Index = 4 OR (Index = 5 OR (ParentId = 1 AND Index < 90))) AND ParentId <> 7",
  };
  for (const std::string& text : filters) {
    SCOPED_TRACE(text);
    cursor_.SetIndexNumber(0);
    EXPECT_EQ(Shown(text, false, false, true), Shown(text, false, false, false));
  }
}

// NOT of an index condition under an AND, either side, nested and inside an OR (the form of a
// virtual group's "the group's own clips, or recent ones outside the recycle bin"), over a
// table with deleted records: a NOT tested within the AND's records never shows a deleted one
// nor one the AND's other side refuses.
TEST_F(OptimizerDifferentialTest, NotUnderAndShowsTheSameRowsWithDeletedRecords) {
  for (std::int32_t id = 5; id <= kRows; id += 9) {
    cursor_.SetIndexNumber(0);
    std::vector<std::uint8_t> record = LocateById(cursor_, id, false);
    ASSERT_FALSE(HasFailure());
    cursor_.DeleteRecord(record, false);
  }
  const char* const filters[] = {
      "Index >= 150 AND NOT (ParentId = 2)",
      "NOT (ParentId = 2 OR ParentId = 3) AND Index >= 120",
      "(ParentId = 4) OR (NOT (ParentId = 7 OR ParentID = 8) AND (Index >= 160))",
      "(ParentId = 4) OR (IsFavorite = true AND NOT (ParentId = 7 OR ParentId = 8))",
      "Index < 60 AND NOT (NOT (ParentId = 4))",
      "Index BETWEEN 20 AND 90 AND NOT (Index IN (23, 41, 50)) AND NOT (ParentId <> 6)",
      "NOT (Index > 30 AND NOT (ParentId = 1))",
  };
  for (const char* text : filters) {
    SCOPED_TRACE(text);
    cursor_.SetIndexNumber(0);
    const std::vector<std::int32_t> tested = Shown(text, false, false, false);
    EXPECT_EQ(Shown(text, false, false, true), tested);
    EXPECT_FALSE(tested.empty());
  }
}

}  // namespace
}  // namespace dbe::testing
