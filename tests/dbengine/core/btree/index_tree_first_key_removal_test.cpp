// A removal that takes the first key of a leaf hands the leaf's new first key to the separators
// above it, by way of the pages its descent passed: in trees of three levels and more, on
// plain, compressed and descending indexes and on one without counts, from a cache that holds
// the whole tree and from one so small that the parents leave it on the way, the tree keeps
// every separator equal to its child's first key, writes every page it changed, and a failed
// operation leaves every page and the disk as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "index_tree_fixture.h"
#include "support/file_bytes.h"

namespace dbe {
namespace {

constexpr std::int32_t kRemovalTreeKeys = 4000;

class IndexTreeFirstKeyRemovalTest : public IndexTreeTest {
 protected:
  // The keys 1..kRemovalTreeKeys in a tree of at least three levels.
  void Fill(const TTreeSettings& settings, std::int32_t cached_pages) {
    if (file_.Opened) file_.Close();
    std::filesystem::remove(file_.FileName);
    MakeTree(settings);
    LimitCache(cached_pages);
    model_ = KeysInOrder(kRemovalTreeKeys);
    for (const TTestKey& key : model_) tree_->InsertKey(Key(key).data(), key.RecordID);
    ASSERT_GE(Levels(), 3);
  }

  std::int32_t Levels() {
    std::int32_t levels = 1;
    for (std::int32_t number = tree_->RootPage();; ++levels) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      if (IsLeafPageType(page->PageType())) return levels;
      number = page->GetReference(1);
    }
  }

  // The first key of every leaf, left to right.
  std::vector<TTestKey> FirstKeysOfLeaves() {
    std::vector<TTestKey> keys;
    for (std::int32_t number = FirstLeaf(); number != 0;) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      keys.push_back(Decode(page->GetEntryKey(1)));
      number = page->NextPage();
    }
    return keys;
  }

  void Remove(const TTestKey& key) {
    tree_->DeleteKey(Key(key).data());
    std::erase(model_, key);
  }

  // ExpectTreeHolds for either order of the index: the leaf level compared as a multiset.
  void ExpectModelHolds() {
    EXPECT_EQ(PinnedPages(), 0);
    const auto by_value = [](const TTestKey& a, const TTestKey& b) {
      return a.Value != b.Value ? a.Value < b.Value : a.RecordID < b.RecordID;
    };
    std::vector<TTestKey> keys;
    for (const auto& [key, reference] : LeafEntries()) {
      EXPECT_EQ(reference, key.RecordID);
      keys.push_back(key);
    }
    std::vector<TTestKey> model = model_;
    std::sort(keys.begin(), keys.end(), by_value);
    std::sort(model.begin(), model.end(), by_value);
    EXPECT_EQ(keys, model);
    EXPECT_TRUE(VerifyRoot(static_cast<std::int32_t>(model.size()), kRemovalTreeKeys));
  }

  std::vector<char> FileBytes() const {
    return testing_support::ReadFileBytesAs<std::vector<char>>(file_.FileName);
  }

  std::vector<TTestKey> model_;
};

struct TRemovalRun {
  const char* name;
  TTreeSettings settings;
  std::int32_t cached_pages;  // 0: the whole tree
};

const TRemovalRun kRemovalRuns[] = {
    {"plain", {}, 0},
    {"plain from a cache of four pages", {}, 4},
    {"compressed", {false, kFullCompression, false}, 0},
    {"compressed from a cache of four pages", {false, kFullCompression, false}, 4},
    {"descending", {false, kNoCompression, true}, 0},
    {"compressed descending", {false, kFullCompression, true}, 4},
    {"without counts", {false, kNoCompression, false, true}, 0},
    {"without counts from a cache of four pages", {false, kNoCompression, false, true}, 4},
};

// The keys in the index's order from the start, as a range removal takes them: each one is the
// first of the leftmost leaf, whose parents are the first entries all the way up.
TEST_F(IndexTreeFirstKeyRemovalTest, TheLeftmostLeafsFirstKeyAgainAndAgain) {
  for (const TRemovalRun& run : kRemovalRuns) {
    SCOPED_TRACE(run.name);
    Fill(run.settings, run.cached_pages);
    const std::vector<TTestKey> in_order = model_;
    for (std::int32_t n = 0; n < kRemovalTreeKeys / 2; ++n) {
      // From clean pages now and then, and checked from the disk alone: every page the removal
      // changed reached the dirty list (a later descent that passes a parent would hide one that
      // did not).
      const bool from_disk = n % 50 == 0;
      if (from_disk) file_.FlushBuffers();
      Remove(in_order[static_cast<std::size_t>(n)]);
      if (from_disk) {
        file_.FlushBuffers();
        file_.ClearBuffers();
        ExpectModelHolds();
      }
    }
    ExpectModelHolds();
  }
}

// The first key of every leaf in turn, several rounds: leaves in the middle of their parents,
// first under theirs, and the last, with their parents' first entries among them.
TEST_F(IndexTreeFirstKeyRemovalTest, EveryLeafsFirstKeyInTurn) {
  for (const TRemovalRun& run : kRemovalRuns) {
    SCOPED_TRACE(run.name);
    Fill(run.settings, run.cached_pages);
    for (int round = 0; round < 3; ++round) {
      const std::vector<TTestKey> firsts = FirstKeysOfLeaves();
      for (std::size_t n = 0; n < firsts.size(); ++n) {
        Remove(firsts[n]);
        if (n % 8 == 0) ExpectModelHolds();
      }
      ExpectModelHolds();
    }
    file_.FlushBuffers();
    file_.ClearBuffers();
    ExpectModelHolds();
  }
}

// Removals of first keys in a failed operation: every page, with its flags, and the disk come
// back as they were, whether or not the pages were written out half-way.
TEST_F(IndexTreeFirstKeyRemovalTest, AFailedOperationLeavesEveryPageAsItWas) {
  struct Row {
    const char* name;
    TTreeSettings settings;
    bool flush_midway;
  };
  const Row rows[] = {
      {"plain", {}, false},
      {"plain, written out half-way", {}, true},
      {"compressed", {false, kFullCompression, false}, false},
      {"descending, written out half-way", {false, kNoCompression, true}, true},
      {"without counts", {false, kNoCompression, false, true}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fill(row.settings, 0);
    WriteAll();
    const std::int32_t root = tree_->RootPage();
    const std::vector<TPageState> before = PageStates(true);
    const std::vector<char> disk_before = FileBytes();

    file_.BeginPreImages();
    const std::vector<TTestKey> in_order = model_;
    for (std::int32_t n = 0; n < 300; ++n) Remove(in_order[static_cast<std::size_t>(n)]);
    for (const TTestKey& key : FirstKeysOfLeaves()) Remove(key);
    if (row.flush_midway) file_.FlushBuffers();
    file_.RollbackPreImages();

    EXPECT_EQ(tree_->RootPage(), root);
    EXPECT_EQ(PageStates(true), before);
    EXPECT_EQ(FileBytes(), disk_before);
  }
}

}  // namespace
}  // namespace dbe
