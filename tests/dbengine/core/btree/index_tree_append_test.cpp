// Appending at the right-hand end of the B+-tree: the tree comes out as inserting the same keys
// leaves it, and a key that does not sort last is refused without a change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "index_tree_fixture.h"

namespace dbe {
namespace {

// Every page below the root, depth first, without page numbers: types, keys, references of
// leaves and counts of inner entries.
std::string Shape(TIndexFile& file, std::uint8_t index, std::int32_t number, std::int32_t depth) {
  if (number == 0 || depth > kMaxTreeDepth) return "-";
  TIndexPageHandle page(file, index, number);
  const bool leaf = IsLeafPageType(page->PageType());
  std::string text = "[" + std::to_string(page->PageType());
  std::vector<std::int32_t> children;
  for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
    const std::uint8_t* key = page->GetEntryKey(n);
    text += " " + std::string(reinterpret_cast<const char*>(key + 1), 8);
    if (leaf) {
      text += "@" + std::to_string(page->GetReference(n));
    } else {
      text += "#" + std::to_string(page->GetCount(n));
      children.push_back(page->GetReference(n));
    }
  }
  for (std::int32_t child : children) text += Shape(file, index, child, depth + 1);
  return text + "]";
}

struct TAppendRun {
  const char* Name;
  TTreeSettings Settings;
  std::int32_t Keys;
};

constexpr TAppendRun kAppendRuns[] = {
    {"one leaf", {false, kNoCompression, false}, 5},
    {"unique, three levels", {true, kNoCompression, false}, 3000},
    {"full compression", {false, kFullCompression, false}, 3000},
    {"descending, leading compression", {true, kLeadingCompression, true}, 2000},
    {"trailing compression", {false, kTrailingCompression, false}, 1500},
};

class IndexTreeAppendTest : public IndexTreeTest {
 protected:
  std::string TreeShape() { return Shape(file_, kTitleIndex, tree_->RootPage(), 0); }
};

// The two ways of appending: one descent per key, or along the path the previous key kept.
struct TAppendWay {
  const char* Name;
  bool KeepsPath;
};

constexpr TAppendWay kAppendWays[] = {{"a descent per key", false}, {"along a kept path", true}};

TEST_F(IndexTreeAppendTest, BuildsTheTreeThatInsertingBuilds) {
  for (const TAppendWay& way : kAppendWays) {
    for (const TAppendRun& run : kAppendRuns) {
      SCOPED_TRACE(std::string(way.Name) + ", " + run.Name);
      if (file_.Opened) file_.Close();
      MakeTree(run.Settings);
      const std::vector<TTestKey> keys = KeysInOrder(run.Keys);
      for (std::size_t i = 0; i < keys.size(); ++i) {
        tree_->InsertKey(Key(keys[i]).data(), static_cast<std::int32_t>(i + 1));
      }
      const std::string inserted = TreeShape();
      tree_->FreeAllPages();
      const auto append = [&](std::size_t i) {
        const std::vector<std::uint8_t> key = Key(keys[i]);
        const auto reference = static_cast<std::int32_t>(i + 1);
        return way.KeepsPath ? tree_->AppendNextKey(key.data(), reference)
                             : tree_->AppendLastKey(key.data(), reference);
      };
      // The first key has no tree to go at the end of.
      ASSERT_FALSE(append(0));
      tree_->InsertKey(Key(keys[0]).data(), 1);
      for (std::size_t i = 1; i < keys.size(); ++i) ASSERT_TRUE(append(i)) << i;
      tree_->ReleaseKeptPath();
      EXPECT_EQ(TreeShape(), inserted);
      EXPECT_TRUE(VerifyRoot(run.Keys, run.Keys));
      EXPECT_TRUE(LeavesHoldTheirCounts());
      EXPECT_EQ(tree_->TotalKeys(), run.Keys);
      // What the pages held while pinned reaches the file once they are released.
      WriteAll();
      Reopen();
      EXPECT_EQ(TreeShape(), inserted);
      file_.Close();
    }
  }
}

// A kept path is taken again after any other change of the file's keys: a key inserted before
// it, the last key removed, an append refused, a key appended by another tree over the index.
// Appends along it then build the tree that inserting the same keys builds.
TEST_F(IndexTreeAppendTest, AKeptPathFollowsChangesMadeMeanwhile) {
  MakeTree({false, kFullCompression, false});
  TIndexTree other(file_, *layout_);
  const auto key_of = [&](std::int32_t value, std::int32_t record_id) {
    return Key({value, record_id});
  };
  const struct {
    const char* name;
    std::function<void(std::int32_t)> change;
  } changes[] = {
      {"a key inserted before",
       [&](std::int32_t v) { tree_->InsertKey(key_of(v - 500, v).data(), v); }},
      {"the last key removed by another tree",
       [&](std::int32_t v) { other.DeleteKey(key_of(v - 1, v - 1).data()); }},
      {"an append refused",
       [&](std::int32_t v) { EXPECT_FALSE(tree_->AppendNextKey(key_of(v - 2, 1).data(), v)); }},
      {"a key appended by another tree",
       [&](std::int32_t v) { EXPECT_TRUE(other.AppendLastKey(key_of(v, 0).data(), v)); }},
  };
  // Returns the tree's shape and its key count.
  const auto build = [&](bool keep_path) {
    std::int32_t value = 1;
    std::int32_t keys = 1;
    tree_->InsertKey(key_of(value, value).data(), value);
    const auto add = [&] {
      ++value;
      ++keys;
      if (keep_path) {
        EXPECT_TRUE(tree_->AppendNextKey(key_of(value, value).data(), value)) << value;
      } else {
        tree_->InsertKey(key_of(value, value).data(), value);
      }
    };
    for (const auto& row : changes) {
      for (std::int32_t i = 0; i < 700; ++i) add();
      const std::int32_t before = tree_->TotalKeys();
      row.change(++value);
      keys += tree_->TotalKeys() - before;
      add();
    }
    tree_->ReleaseKeptPath();
    EXPECT_TRUE(VerifyRoot(keys, value));
    return std::pair(TreeShape(), keys);
  };
  const auto inserted = build(false);
  tree_->FreeAllPages();
  const auto appended = build(true);
  EXPECT_EQ(appended.second, inserted.second);
  EXPECT_EQ(appended.first, inserted.first);
}

}  // namespace
}  // namespace dbe
