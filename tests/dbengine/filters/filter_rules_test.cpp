// The rules of filters on a cursor: the optimizer's levels and choices, the limits and errors
// of the filter list, the order of its filters, and the edge cases of index ranges.
#include <gtest/gtest.h>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/error_code_of.h"
#include "dbengine/filters/filter_optimizer.h"
#include "dbengine/filters/index_range.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

class FilterRulesTest : public SharedTableTest {
 protected:
  // Adds the filter without activating it, unlike AddActive: enough for tests that look at the
  // tree, the level or the errors and not at the records shown.
  TFilter& Add(const std::string& text, bool case_insensitive = false, bool no_partial = false) {
    return Filters().AddFilter(nullptr, text, nullptr, nullptr, false, true, case_insensitive,
                               no_partial);
  }

  // Counts in the rows kept beside the table, so the expected numbers do not depend on the indexes
  // or filters under test.
  std::int32_t CountWhere(const std::function<bool(const ClipRow&)>& passes) const {
    return static_cast<std::int32_t>(std::count_if(rows_.begin(), rows_.end(), passes));
  }
};

// The message of the engine error the action raises; empty when it raises none.
std::string MessageOf(const std::function<void()>& action) {
  // Only engine errors are turned into text; another exception passes through and fails the test.
  try {
    action();
  } catch (const ELEDRAEngineError& error) {
    return error.what();
  }
  return {};
}

TEST_F(FilterRulesTest, OptimizerLevels) {
  struct Case {
    const char* text;
    bool case_insensitive;
    std::uint8_t level;
  };
  // An AND with one indexed side is partial, because the index narrows the records and the rest is
  // tested on them. An OR with one unindexed side gains nothing, since that side may select a
  // record anywhere. For text the case rule counts too: UPPER(Title) = 'ALPHA' is optimized only
  // when the filter itself is caseless.
  const Case cases[] = {
      {"ParentId = 3", false, kOptimized},
      {"Weight = 3", false, kUnOptimized},
      {"ParentId = 3 AND Weight = 3", false, kPartiallyOptimized},
      {"ParentId = 3 OR Weight = 3", false, kUnOptimized},
      {"ParentId = 3 OR Rating = 2", false, kOptimized},
      {"NOT (ParentId = 3)", false, kPartiallyOptimized},
      {"Title = 'al*'", false, kOptimized},
      {"Title <> 'al*'", false, kPartiallyOptimized},
      {"Title LIKE 'al%'", false, kOptimized},
      {"Title LIKE '%al%'", false, kUnOptimized},
      {"Title = 'ALPHA'", true, kOptimized},
      {"UPPER(Title) = UPPER('alpha')", false, kOptimized},
      {"UPPER(Title) = 'ALPHA'", false, kUnOptimized},
      {"UPPER(Title) = 'ALPHA'", true, kOptimized},
      {"UPPER(Title) < UPPER('b')", false, kOptimized},
      {"LOWER(Title) < LOWER('b')", false, kUnOptimized},
      {"LOWER(Title) = LOWER('Alpha')", false, kOptimized},
      {"ParentId IN (1, 2, 3)", false, kOptimized},
      {"Weight IN (1, 2)", false, kUnOptimized},
      {"DataSize BETWEEN 5 AND 5000", false, kOptimized},
      {"5 < ParentId", false, kOptimized},
      {"5 < ParentId AND Rating = 1", false, kPartiallyOptimized},
      {"1 = 1", false, kOptimized},
      {"TEXTSEARCH('http' IN ClipText)", false, kOptimized},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    TFilter& filter = Add(row.text, row.case_insensitive);
    EXPECT_EQ(filter.Level(), row.level);
    // Dropped at once, so each case is judged with no other filter in the list.
    Filters().DropFilter(&filter);
  }
}

TEST_F(FilterRulesTest, IndexChoice) {
  struct Case {
    const char* name;
    std::int32_t field;
    bool case_insensitive;
    std::optional<std::int32_t> index;
  };
  // An empty index means that the field leads no usable index, and the search must say so instead
  // of settling for another one.
  const Case cases[] = {
      {"the shorter of two keys", clip_rows::kParentId, false, clip_rows::kByParent},
      {"equal keys: the lower number", clip_rows::kDataSize, false, clip_rows::kBySizeDescending},
      {"caseless text", clip_rows::kTitle, true, clip_rows::kByTitleCaseless},
      {"text", clip_rows::kTitle, false, clip_rows::kByTitle},
      {"caseless on a number: any index", clip_rows::kParentId, true, clip_rows::kByParent},
      {"no index", clip_rows::kWeight, false, std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindIndexForField(cursor_, row.field, row.case_insensitive, false), row.index);
  }
}

TEST_F(FilterRulesTest, EstimatesAndReordering) {
  // The unindexed test is written first on purpose: only a swap by the optimizer can bring
  // ParentId to the left, which the checks below rely on.
  TFilter& filter = Add("Weight = 1 AND ParentId = 3");
  EXPECT_TRUE(filter.Reordered());
  const TExpToken& tree = *filter.Tree();
  ASSERT_NE(tree.Left, nullptr);
  EXPECT_EQ(tree.Left->Left->ColumnName, "ParentId");
  // For an equality on an index the estimate is exact, so it can be compared with a count of the
  // rows.
  EXPECT_EQ(tree.Left->RowEstimate, CountWhere([](const ClipRow& r) { return r.parent == 3; }));
  // The AND takes the estimate of its indexed side, as the Weight test can only remove records
  // from it.
  EXPECT_EQ(tree.RowEstimate, tree.Left->RowEstimate);
  // The index side costs its keys; the other side is tested on its records.
  EXPECT_EQ(tree.Left->OptimizeLevel, kOptimized);
  EXPECT_EQ(tree.Right->OptimizeLevel, kUnOptimized);
}

TEST_F(FilterRulesTest, DescendingAndAscendingIndexesSelectTheSameRecords) {
  TIndexRange descending(cursor_, clip_rows::kBySizeDescending);
  TIndexRange ascending(cursor_, clip_rows::kBySize);
  TExpToken constant;
  constant.Kind = kKindConstant;
  constant.DataType = kDataTypeInteger;
  constant.SetDataSize(4);
  for (const TExpCode op : {kCodeGreater, kCodeLess, kCodeGreaterEqual, kCodeLessEqual}) {
    SCOPED_TRACE(static_cast<int>(op));
    // The bound is the size of an existing row, so the strict and the inclusive operators must
    // differ by at least that row.
    const std::int32_t bound = rows_[7].size;
    // The constant holds its integer with the lowest byte first: 0x1234 is stored as 34 12 00 00.
    for (int i = 0; i < 4; ++i) constant.Value[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(bound) >> (8 * i));
    TDataBitmap a;
    TDataBitmap b;
    // Both bitmaps need a bit for each record slot before a range can be marked in them.
    a.SetBitCount(cursor_.GetRecordSlotCount());
    b.SetBitCount(cursor_.GetRecordSlotCount());
    // In the descending index the larger sizes come first, so the same operator has to take the
    // opposite end of the keys from the ascending one.
    descending.MarkCondition(op, &constant, 0, a);
    ascending.MarkCondition(op, &constant, 0, b);
    const auto expected = CountWhere([&](const ClipRow& r) {
      return op == kCodeGreater ? r.size > bound
             : op == kCodeLess ? r.size < bound
             : op == kCodeGreaterEqual ? r.size >= bound : r.size <= bound;
    });
    EXPECT_EQ(a.CountSet(), expected);
    // Equal counts alone could hide different records. If both maps hold 5 bits and their
    // intersection still holds 5, they are the same set.
    b.AndWith(a);
    EXPECT_EQ(b.CountSet(), expected);
  }
}

TEST_F(FilterRulesTest, ConstantsAndNulls) {
  struct Case {
    const char* text;
    std::function<bool(const ClipRow&)> passes;
  };
  // NULL follows the engine's own rules here, not those of standard SQL: <> and NOT let NULL
  // ratings through, = NULL selects them, and an ordering against NULL selects nothing.
  const Case cases[] = {
      {"1 = 1", [](const ClipRow&) { return true; }},
      {"1 = 0", [](const ClipRow&) { return false; }},
      {"Rating <> 5", [](const ClipRow& r) { return !r.rating || *r.rating != 5; }},
      {"Rating > NULL", [](const ClipRow&) { return false; }},
      {"Rating = NULL", [](const ClipRow& r) { return !r.rating; }},
      {"NOT (Rating = 2)", [](const ClipRow& r) { return r.rating != 2; }},
      {"Rating IN (1, 4, 5)",
       [](const ClipRow& r) { return r.rating == 1 || r.rating == 4 || r.rating == 5; }},
      {"Title = 'ALPHA'", [](const ClipRow& r) { return r.title == "alpha"; }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    // The case with ALPHA in capitals is the one run caseless; it must still find the titles
    // stored as "alpha".
    const bool caseless = std::string(row.text).find("ALPHA") != std::string::npos;
    AddActive(row.text, caseless);
    EXPECT_EQ(Shown(), Expected(row.passes, 0));
    Filters().DropFilter(nullptr);
  }
  // Without rows that have a NULL rating the cases above would pass while proving nothing about
  // NULL.
  EXPECT_GT(CountWhere([](const ClipRow& r) { return !r.rating; }), 0);
}

TEST_F(FilterRulesTest, TooManyFiltersAndBadExpressions) {
  // The list holds 64 filters, active or not: these fill it, the 65th is refused, and dropping any
  // one makes room again.
  for (int i = 0; i < 64; ++i) Add("ParentId > " + std::to_string(i));
  EXPECT_EQ(CodeOf([&] { Add("ParentId > 0"); }), LEDRA_INTERNALLIMIT);
  Filters().DropFilter(&Filters().FilterAt(10));
  EXPECT_EQ(CodeOf([&] { Add("ParentId > 0"); }), 0);
  Filters().DropFilter(nullptr);

  EXPECT_EQ(CodeOf([&] { Add("ParentId + 1"); }), LEDRA_INVALIDFILTER);
  const std::string message = MessageOf([&] { Add("ParentId + 1"); });
  EXPECT_NE(message.find("filter expression must be a boolean expression"), std::string::npos)
      << message;
  EXPECT_EQ(CodeOf([&] { Add("ParentId = "); }), LEDRA_INVALIDFILTER);
  EXPECT_EQ(CodeOf([&] { Add("NoSuchField = 1"); }), LEDRA_INVALIDFILTER);
  // An empty text is refused when no callback function comes with it; the callback test below
  // passes an empty text together with a function.
  EXPECT_EQ(CodeOf([&] {
              Filters().AddFilter(nullptr, "", nullptr, nullptr, false, true, false, false);
            }),
            LEDRA_INVALIDFILTER);
  // A refused filter must leave nothing behind in the list.
  EXPECT_EQ(Filters().FilterCount(), 0);

  // A second filter list on the same cursor: its filter is a valid object but not a member of the
  // cursor's own list, so both calls must refuse it by its identity.
  TCursorFilters other(cursor_);
  TFilter& foreign =
      other.AddFilter(nullptr, "ParentId = 1", nullptr, nullptr, false, true, false, false);
  EXPECT_EQ(CodeOf([&] { Filters().DropFilter(&foreign); }), LEDRA_NOSUCHFILTER);
  EXPECT_EQ(CodeOf([&] { Filters().ActivateFilter(&foreign); }), LEDRA_NOSUCHFILTER);
}

// Reads the id straight from byte 26 of the record, so it depends on the table's layout. The bytes
// are copied because that position is not aligned for an integer.
bool OddIds(void*, std::int32_t, const std::uint8_t* record, std::int32_t) {
  std::int32_t id = 0;
  std::memcpy(&id, record + 25 + 1, 4);
  return id % 2 == 1;
}

TEST_F(FilterRulesTest, CallbackFiltersComeLastAndCombine) {
  // The callback is added first, yet the list must place it after the expression filter added
  // next.
  TFilter& callback = Filters().AddFilter(nullptr, "", nullptr, &OddIds, true, true, false, false);
  TFilter& expression = Add("ParentId < 6");
  EXPECT_EQ(&Filters().FilterAt(0), &expression);
  EXPECT_EQ(&Filters().FilterAt(1), &callback);
  EXPECT_TRUE(callback.IsCallback());
  // A null filter means all of them, here and in DeactivateFilter below. Active filters are joined
  // by AND, so a record must pass both the expression and the callback.
  Filters().ActivateFilter(nullptr);
  EXPECT_TRUE(Filters().HasActiveCallbackFilter());
  EXPECT_EQ(Shown(), Expected([](const ClipRow& r) { return r.parent < 6 && r.id % 2 == 1; }, 0));
  Filters().DeactivateFilter(&expression);
  EXPECT_EQ(Shown(), Expected([](const ClipRow& r) { return r.id % 2 == 1; }, 0));
  Filters().DeactivateFilter(nullptr);
  // With no filter active the count is that of the whole table again, though both filters are
  // still in the list.
  EXPECT_EQ(cursor_.GetRecordCount(), static_cast<std::int32_t>(rows_.size()));
}

TEST_F(FilterRulesTest, KeyRangeLimitsTheFilter) {
  // The range bounds are keys of the active index, so the index has to be chosen before SetRange.
  cursor_.SetIndexNumber(clip_rows::kByParent);
  std::vector<std::uint8_t> low(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
  std::vector<std::uint8_t> high(low.size(), 0);
  clip_rows::PutInt(cursor_, low, clip_rows::kParentId, 3);
  clip_rows::PutInt(cursor_, high, clip_rows::kParentId, 5);
  // Each bound uses one key field and both ends are included: parents 3, 4 and 5 are in view, 2
  // and 6 are not.
  cursor_.SetRange(false, low, 1, high, 1);
  AddActive("Weight < 5");
  const auto passes = [](const ClipRow& r) { return r.parent >= 3 && r.parent <= 5 && r.weight < 5; };
  EXPECT_EQ(Shown(), Expected(passes, clip_rows::kByParent));
  EXPECT_LE(Filters().FilteredCount(), cursor_.GetTableRecordCount());
  // The filter stays active while the range goes, so records it had not shown because of the range
  // must now appear.
  cursor_.ResetRange();
  EXPECT_EQ(Shown(), Expected([](const ClipRow& r) { return r.weight < 5; }, clip_rows::kByParent));
}

TEST_F(FilterRulesTest, KeyListThresholdGivesTheSameView) {
  const auto passes = [](const ClipRow& r) { return r.parent == 4; };
  // The two extremes of the threshold must differ at most in how the view is built. The filter's
  // field is not the one the active index sorts by, so the order by title is checked as well.
  // TearDown sets the threshold back to 1.
  for (const std::uint8_t threshold : {0, 100}) {
    SCOPED_TRACE(static_cast<int>(threshold));
    engine_.FilterIndexThreshold = threshold;
    cursor_.SetIndexNumber(clip_rows::kByTitle);
    AddActive("ParentId = 4");
    EXPECT_EQ(Shown(), Expected(passes, clip_rows::kByTitle));
    Filters().DropFilter(nullptr);
  }
}

TEST_F(FilterRulesTest, LocateFindsOnlyRecordsInView) {
  AddActive("Weight < 3");
  for (const std::int32_t parent : {2, 9, 17}) {
    SCOPED_TRACE(parent);
    std::vector<std::uint8_t> values(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
    clip_rows::PutInt(cursor_, values, clip_rows::kParentId, parent);
    const std::uint16_t fields[] = {static_cast<std::uint16_t>(clip_rows::kParentId)};
    std::vector<std::uint8_t> found(values.size(), 0);
    const auto passes = [parent](const ClipRow& r) { return r.parent == parent && r.weight < 3; };
    // Records with the same parent are ordered by id, so the first expected one is the match with
    // the lowest id that also passes the filter.
    const std::vector<std::int32_t> expected = Expected(passes, clip_rows::kByParent);
    // When each record with this parent is filtered out, Locate must report failure even though
    // the table holds such records; found is then not looked at.
    ASSERT_EQ(cursor_.Locate(1, fields, values, false, 0, found), !expected.empty());
    if (!expected.empty()) {
      EXPECT_EQ(clip_rows::IdOf(cursor_, found), expected.front());
    }
  }
}

}  // namespace
}  // namespace dbe::testing
