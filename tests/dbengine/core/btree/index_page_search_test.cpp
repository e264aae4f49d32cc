// The in-page searches on a leaf of known keys, on an inner page with subtree counts, and on an
// empty page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/btree/index_page_search.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace {

class IndexPageSearchTest : public IndexTreeTest {
 protected:
  // Unique titles k10, k20, ... : one leaf for five keys, several levels for many.
  void InsertTens(std::int32_t count) {
    MakeTree({.Unique = true});
    for (std::int32_t i = 1; i <= count; ++i) tree_->InsertKey(Key({i * 10, 0}).data(), i);
  }
  std::int32_t Length() const { return layout_->KeySize(); }
};

TEST_F(IndexPageSearchTest, LeafSearchesFindEntriesBoundsAndTheirPositions) {
  InsertTens(5);  // k10 k20 k30 k40 k50
  TIndexPageHandle leaf(file_, kTitleIndex, tree_->RootPage());
  ASSERT_TRUE(IsLeafPageType(leaf->PageType()));
  const auto end = Key({35, 0});  // the range ends between k30 and k40
  struct Case {
    std::int32_t value;
    TPageSearch exact, counted_nearest, lower, upper, in_range;
  } cases[] = {
      // value  exact          nearest           lower             upper         in range to k35
      {5, {0, false, 0, false}, {1, false, 0, false}, {1, false, 0, false}, {0, false, 0, false},
       {1, false, 0, false}},
      {10, {1, true, 0, false}, {1, true, 0, false}, {1, false, 0, false}, {1, false, 0, false},
       {1, true, 0, false}},
      {25, {2, false, 1, false}, {3, false, 2, false}, {3, false, 2, false}, {2, false, 1, false},
       {3, false, 2, false}},
      {50, {5, true, 4, false}, {5, true, 4, false}, {5, false, 4, false}, {5, false, 4, false},
       {3, false, 2, true}},
      {55, {5, false, 4, false}, {6, false, 5, true}, {6, false, 5, true}, {5, false, 4, false},
       {3, false, 2, true}},
  };
  const auto expect = [](const TPageSearch& got, const TPageSearch& want) {
    EXPECT_EQ(got.Entry, want.Entry);
    EXPECT_EQ(got.Found, want.Found);
    EXPECT_EQ(got.KeysBefore, want.KeysBefore);
    EXPECT_EQ(got.Eof, want.Eof);
  };
  for (const Case& row : cases) {
    SCOPED_TRACE("k" + std::to_string(row.value));
    const auto key = Key({row.value, 0});
    TPageSearch exact = SearchPageCounted(*leaf, *layout_, key.data(), Length(), false);
    expect(exact, row.exact);
    EXPECT_EQ(SearchPageExact(*leaf, *layout_, key.data(), Length()).Entry, row.exact.Entry);
    expect(SearchPageCounted(*leaf, *layout_, key.data(), Length(), true), row.counted_nearest);
    expect(SearchPageLowerBound(*leaf, *layout_, key.data(), Length()), row.lower);
    expect(SearchPageUpperBound(*leaf, *layout_, key.data(), Length()), row.upper);
    expect(SearchPageInRange(*leaf, *layout_, key.data(), end.data(), Length()), row.in_range);
  }
  // A shorter length compares a start of the key: over "k00000" every title is equal.
  const auto key25 = Key({25, 0});
  EXPECT_EQ(SearchPageLowerBound(*leaf, *layout_, key25.data(), 7).Entry, 1);
  EXPECT_EQ(SearchPageUpperBound(*leaf, *layout_, key25.data(), 7).Entry, 5);
  EXPECT_TRUE(SearchPageExact(*leaf, *layout_, key25.data(), 7).Found);
}

// The count of leading entries below (or not above) a key, at both ends of a page and past
// its last entry, on a page of one entry and on one of five.
TEST_F(IndexPageSearchTest, CountsOfEntriesBelowAKeyHoldAtBothEndsOfThePage) {
  struct Case {
    const char* name;
    std::int32_t keys;  // k10 .. k(keys * 10)
    std::int32_t value;
    std::int32_t below;
    std::int32_t not_above;
  } cases[] = {
      {"one entry, before it", 1, 5, 0, 0},     {"one entry, equal", 1, 10, 0, 1},
      {"one entry, past it", 1, 15, 1, 1},      {"five, before the first", 5, 5, 0, 0},
      {"five, equal to the first", 5, 10, 0, 1}, {"five, between", 5, 35, 3, 3},
      {"five, equal to the last", 5, 50, 4, 5},  {"five, past the last", 5, 90, 5, 5},
  };
  InsertTens(1);
  std::int32_t keys = 1;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (; keys < row.keys; ++keys) tree_->InsertKey(Key({(keys + 1) * 10, 0}).data(), keys + 1);
    TIndexPageHandle leaf(file_, kTitleIndex, tree_->RootPage());
    ASSERT_EQ(leaf->EntryCount(), row.keys);
    const auto key = Key({row.value, 0});
    EXPECT_EQ(CountEntriesBelow(*leaf, *layout_, key.data(), Length(), false), row.below);
    EXPECT_EQ(CountEntriesBelow(*leaf, *layout_, key.data(), Length(), true), row.not_above);
  }
}

// Over every compared length, short keys included, the count is the one a scan of the page
// with memcmp gives.
TEST_F(IndexPageSearchTest, CountsOverEveryLengthMatchAScanOfThePage) {
  InsertTens(30);
  TIndexPageHandle leaf(file_, kTitleIndex, tree_->RootPage());
  ASSERT_TRUE(IsLeafPageType(leaf->PageType()));
  for (const std::int32_t value : {5, 10, 15, 150, 155, 300, 305, 1000}) {
    const auto key = Key({value, 0});
    for (std::int32_t length = 1; length <= Length(); ++length) {
      SCOPED_TRACE("k" + std::to_string(value) + " over " + std::to_string(length));
      std::int32_t below = 0;
      std::int32_t not_above = 0;
      for (std::int32_t n = 1; n <= leaf->EntryCount(); ++n) {
        const int result =
            std::memcmp(leaf->GetEntryKey(n), key.data(), static_cast<std::size_t>(length));
        below += result < 0 ? 1 : 0;
        not_above += result <= 0 ? 1 : 0;
      }
      EXPECT_EQ(CountEntriesBelow(*leaf, *layout_, key.data(), length, false), below);
      EXPECT_EQ(CountEntriesBelow(*leaf, *layout_, key.data(), length, true), not_above);
    }
  }
}

struct TPreparedKeyRun {
  const char* Name;
  TTreeSettings Settings;
};

class PreparedKeySearchTest : public IndexPageSearchTest,
                              public ::testing::WithParamInterface<TPreparedKeyRun> {};

// A key prepared once answers every page of a tree, leaves and inner pages, as a scan of the
// page in the layout's order does: over every length (past the key's size too), for keys that
// order as their bytes and for a descending index, whose keys do not.
TEST_P(PreparedKeySearchTest, AnswersEveryPageAsAScanInTheLayoutsOrder) {
  MakeTree(GetParam().Settings);
  for (std::int32_t i = 1; i <= 400; ++i) tree_->InsertKey(Key({i * 10, 0}).data(), i);
  const std::int32_t root = tree_->RootPage();
  std::vector<std::int32_t> pages = {root};
  {
    TIndexPageHandle top(file_, kTitleIndex, root);
    ASSERT_TRUE(IsInnerPageType(top->PageType()));
    pages.push_back(top->GetReference(1));
    pages.push_back(top->GetReference(top->EntryCount()));
  }
  for (const std::int32_t number : pages) {
    TIndexPageHandle page(file_, kTitleIndex, number);
    for (const std::int32_t value : {5, 10, 15, 1000, 1005, 3995, 4000, 4005}) {
      const auto key = Key({value, 0});
      for (std::int32_t length = 1; length <= Length() + 3; ++length) {
        SCOPED_TRACE("page " + std::to_string(number) + ", k" + std::to_string(value) + " over " +
                     std::to_string(length));
        // What a scan of the page under the layout's order gives.
        std::int32_t below = 0;
        std::int32_t not_above = 0;
        for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
          const int result = layout_->CompareKeys(page->GetEntryKey(n), key.data(), length);
          below += result < 0 ? 1 : 0;
          not_above += result <= 0 ? 1 : 0;
        }
        const bool leaf = IsLeafPageType(page->PageType());
        const bool equal =
            not_above > 0 &&
            layout_->CompareKeys(page->GetEntryKey(not_above), key.data(), length) == 0;
        const TPageSearchKey prepared(*layout_, key.data(), length);
        EXPECT_EQ(CountEntriesBelow(*page, prepared, false), below);
        EXPECT_EQ(CountEntriesBelow(*page, prepared, true), not_above);
        EXPECT_EQ(CountEntriesBelow(*page, *layout_, key.data(), length, true), not_above);
        const TPageSearch found = SearchPageExact(*page, prepared);
        EXPECT_EQ(found.Entry, leaf ? not_above : std::max(1, not_above));
        EXPECT_EQ(found.Found, leaf && equal);
      }
    }
  }
}

constexpr TPreparedKeyRun kPreparedKeyRuns[] = {
    {"ascending", {.Unique = true}},
    {"descending", {.Unique = true, .Descending = true}},
};
INSTANTIATE_TEST_SUITE_P(Orders, PreparedKeySearchTest, ::testing::ValuesIn(kPreparedKeyRuns),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(IndexPageSearchTest, InnerPagesChooseChildrenAndCountTheKeysBefore) {
  InsertTens(400);
  TIndexPageHandle root(file_, kTitleIndex, tree_->RootPage());
  ASSERT_TRUE(IsInnerPageType(root->PageType()));
  ASSERT_GE(root->EntryCount(), 2);
  const std::int32_t first_of_second = root->GetCount(1) + 1;  // rank of the child's first key
  const auto separator = Key({first_of_second * 10, 0});
  const auto below_separator = Key({first_of_second * 10 - 5, 0});

  EXPECT_EQ(SearchPageExact(*root, *layout_, separator.data(), Length()).Entry, 2);
  EXPECT_EQ(SearchPageExact(*root, *layout_, below_separator.data(), Length()).Entry, 1);
  const auto smallest = Key({1, 0});
  EXPECT_EQ(SearchPageExact(*root, *layout_, smallest.data(), Length()).Entry, 1);
  const TPageSearch counted = SearchPageCounted(*root, *layout_, separator.data(), Length(), true);
  EXPECT_EQ(counted.Entry, 2);
  EXPECT_EQ(counted.KeysBefore, root->GetCount(1));
  // Keys below the separator all lie in the first child.
  EXPECT_EQ(SearchPageLowerBound(*root, *layout_, separator.data(), Length()).Entry, 1);
  EXPECT_EQ(SearchPageUpperBound(*root, *layout_, separator.data(), Length()).Entry, 2);

  EXPECT_EQ(SearchPageByPosition(*root, 1).Entry, 1);
  const TPageSearch second = SearchPageByPosition(*root, first_of_second);
  EXPECT_EQ(second.Entry, 2);
  EXPECT_EQ(second.KeysBefore, root->GetCount(1));
  const TPageSearch last = SearchPageByPosition(*root, 400);
  EXPECT_EQ(last.Entry, root->EntryCount());
  EXPECT_FALSE(last.Eof);
  EXPECT_TRUE(SearchPageByPosition(*root, 401).Eof);
}

TEST_F(IndexPageSearchTest, AnEmptyPageIsCorruption) {
  InsertTens(1);
  TIndexPageHandle empty = TIndexPageHandle::Take(file_, kTitleIndex);
  empty->SetPageType(kLeafPage);
  const auto key = Key({10, 0});
  EXPECT_EQ(CodeOf([&] { SearchPageExact(*empty, *layout_, key.data(), Length()); }),
            LEDRA_INDEXCORRUPT);
  EXPECT_EQ(CodeOf([&] { SearchPageInRange(*empty, *layout_, key.data(), key.data(), Length()); }),
            LEDRA_INDEXCORRUPT);
  EXPECT_EQ(CodeOf([&] { SearchPageByPosition(*empty, 1); }), LEDRA_INDEXCORRUPT);
  const TPageSearchKey prepared(*layout_, key.data(), Length());
  EXPECT_EQ(CodeOf([&] { SearchPageExact(*empty, prepared); }), LEDRA_INDEXCORRUPT);
  EXPECT_EQ(CodeOf([&] { CountEntriesBelow(*empty, prepared, true); }), LEDRA_INDEXCORRUPT);
}

}  // namespace
}  // namespace dbe
