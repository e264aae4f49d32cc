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
  // The keys 1..count in the index's order, each with its number as RecordID and reference.
  std::vector<TTestKey> KeysInOrder(std::int32_t count) const {
    std::vector<TTestKey> keys;
    for (std::int32_t i = 1; i <= count; ++i) {
      const std::int32_t value = settings_.Descending ? count + 1 - i : i;
      keys.push_back({value, settings_.Unique ? 0 : i});
    }
    return keys;
  }
  std::string TreeShape() { return Shape(file_, kTitleIndex, tree_->RootPage(), 0); }
};

TEST_F(IndexTreeAppendTest, BuildsTheTreeThatInsertingBuilds) {
  for (const TAppendRun& run : kAppendRuns) {
    SCOPED_TRACE(run.Name);
    if (file_.Opened) file_.Close();
    MakeTree(run.Settings);
    const std::vector<TTestKey> keys = KeysInOrder(run.Keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      tree_->InsertKey(Key(keys[i]).data(), static_cast<std::int32_t>(i + 1));
    }
    const std::string inserted = TreeShape();
    tree_->FreeAllPages();
    // The first key has no tree to go at the end of.
    ASSERT_FALSE(tree_->AppendLastKey(Key(keys[0]).data(), 1));
    tree_->InsertKey(Key(keys[0]).data(), 1);
    for (std::size_t i = 1; i < keys.size(); ++i) {
      ASSERT_TRUE(tree_->AppendLastKey(Key(keys[i]).data(), static_cast<std::int32_t>(i + 1)))
          << i;
    }
    EXPECT_EQ(TreeShape(), inserted);
    EXPECT_TRUE(VerifyRoot(run.Keys, run.Keys));
    EXPECT_EQ(tree_->TotalKeys(), run.Keys);
    file_.Close();
  }
}

TEST_F(IndexTreeAppendTest, RefusesAKeyThatDoesNotSortLast) {
  MakeTree({false, kFullCompression, false});
  const std::vector<TTestKey> keys = KeysInOrder(2000);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    tree_->InsertKey(Key(keys[i]).data(), static_cast<std::int32_t>(i + 1));
  }
  const std::string before = TreeShape();
  const struct {
    const char* name;
    TTestKey key;
  } refused[] = {
      {"the last key again", keys.back()},
      {"before the last key", {1999, 5000}},
      {"first of all", {-1, 1}},
      {"same title, smaller RecordID", {2000, 1}},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(tree_->AppendLastKey(Key(row.key).data(), 9999));
    EXPECT_EQ(TreeShape(), before);
  }
  EXPECT_TRUE(tree_->AppendLastKey(Key({2000, 2001}).data(), 2001));
  EXPECT_TRUE(VerifyRoot(2001, 2001));
}

}  // namespace
}  // namespace dbe
