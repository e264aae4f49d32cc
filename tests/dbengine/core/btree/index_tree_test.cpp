// The B+-tree of one index: insertion, removal, separators, subtree counts and the
// consistency tests, against std::multiset in a long randomized run with a fixed seed.
#include "dbengine/core/btree/index_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "index_tree_fixture.h"

namespace dbe {
namespace {

// The expected order: by title (NULL first), reversed for a descending index; the RecordID
// suffix always ascends.
struct TExpectedOrder {
  bool Descending = false;
  bool operator()(const TTestKey& a, const TTestKey& b) const {
    if (a.Value != b.Value) return Descending ? a.Value > b.Value : a.Value < b.Value;
    return a.RecordID < b.RecordID;
  }
};

struct TRandomRun {
  const char* Name;
  TTreeSettings Settings;
};

constexpr TRandomRun kRandomRuns[] = {
    {"unique", {true, kNoCompression, false}},
    {"unique, leading compression, descending", {true, kLeadingCompression, true}},
    {"not unique", {false, kNoCompression, false}},
    {"not unique, descending", {false, kNoCompression, true}},
    {"not unique, trailing compression", {false, kTrailingCompression, false}},
    {"not unique, both compressions, descending", {false, kFullCompression, true}},
};

#if defined(__SANITIZE_ADDRESS__)
constexpr std::int32_t kOperationsPerRun = 20000;  // sanitizers run the same paths slower
#else
constexpr std::int32_t kOperationsPerRun = 35000;  // 210,000 operations over the six runs
#endif
constexpr std::int32_t kCheckEvery = 5000;

class IndexTreeRandomTest : public IndexTreeTest,
                            public ::testing::WithParamInterface<TRandomRun> {};

TEST_P(IndexTreeRandomTest, KeepsTheOrderAndCountsOfAMultiset) {
  const TRandomRun& run = GetParam();
  MakeTree(run.Settings);
  std::mt19937 random(20261213);
  std::multiset<TTestKey, TExpectedOrder> expected(TExpectedOrder{run.Settings.Descending});
  std::vector<TTestKey> present;
  std::set<std::int32_t> unique_values;
  std::int32_t next_record_id = 1;
  // Titles from a small range repeat in the non-unique index; NULL titles (-1) too.
  const std::int32_t value_range = run.Settings.Unique ? 1000000 : 2000;

  for (std::int32_t operation = 1; operation <= kOperationsPerRun; ++operation) {
    // Grow for the first 60 % of the run, then shrink towards empty.
    const bool growing = operation < kOperationsPerRun * 6 / 10;
    const bool insert = present.empty() || (random() % 100) < (growing ? 65u : 30u);
    if (insert) {
      TTestKey key{static_cast<std::int32_t>(random() % value_range) - (run.Settings.Unique ? 0 : 1),
                   next_record_id++};
      if (run.Settings.Unique) {
        if (!unique_values.insert(key.Value).second) continue;
        key.RecordID = 0;
      }
      tree_->InsertKey(Key(key).data(), next_record_id - 1);
      expected.insert(key);
      present.push_back(key);
    } else {
      const std::size_t at = random() % present.size();
      const TTestKey key = present[at];
      present[at] = present.back();
      present.pop_back();
      tree_->DeleteKey(Key(key).data());
      expected.erase(expected.find(key));
      unique_values.erase(key.Value);
    }
    if (operation % kCheckEvery == 0) {
      SCOPED_TRACE(run.Name + std::string(" after ") + std::to_string(operation));
      ASSERT_TRUE(VerifyRoot(static_cast<std::int32_t>(expected.size()), next_record_id));
      ASSERT_EQ(tree_->TotalKeys(), static_cast<std::int32_t>(expected.size()));
      ASSERT_TRUE(LeavesHoldTheirCounts());
    }
  }
  const auto entries = LeafEntries();
  ASSERT_EQ(entries.size(), expected.size());
  auto wanted = expected.begin();
  for (const auto& [key, reference] : entries) {
    ASSERT_EQ(key, *wanted) << run.Name;
    ++wanted;
  }
  // Drained, the index is empty again and its pages are all free.
  for (const TTestKey& key : present) tree_->DeleteKey(Key(key).data());
  EXPECT_EQ(tree_->RootPage(), 0);
  file_.FlushBuffers();
  file_.WriteHeader(true);
  Reopen();
  file_.FieldDefinitions = &fields_;
  EXPECT_TRUE(file_.VerifyHeader(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Runs, IndexTreeRandomTest, ::testing::ValuesIn(kRandomRuns));

TEST_F(IndexTreeTest, TheFirstKeyMakesARootLeafAndTheLastOneFreesIt) {
  MakeTree({});
  const auto key = Key({7, 1});
  tree_->InsertKey(key.data(), 1);
  const std::int32_t root = tree_->RootPage();
  ASSERT_NE(root, 0);
  {
    TIndexPageHandle page(file_, kTitleIndex, root);
    EXPECT_EQ(page->PageType(), kRootLeafPage);
    EXPECT_EQ(page->EntryCount(), 1);
  }
  EXPECT_TRUE(tree_->KeyExists(key.data()));
  EXPECT_TRUE(tree_->VerifyKeyEntry(key.data(), 1));
  EXPECT_FALSE(tree_->VerifyKeyEntry(key.data(), 2));
  tree_->DeleteKey(key.data());
  EXPECT_EQ(tree_->RootPage(), 0);
  EXPECT_EQ(file_.GetFreePage(), root);
  EXPECT_FALSE(tree_->KeyExists(key.data()));
}

TEST_F(IndexTreeTest, AscendingInsertsSplitLeavesInHalvesUnderANewRoot) {
  MakeTree({});
  // (1024 - 13) / (26 + 4) = 33 keys fill a leaf; the 34th splits it 17 / 17.
  for (std::int32_t value = 0; value < 34; ++value) {
    tree_->InsertKey(Key({value, value + 1}).data(), value + 1);
  }
  TIndexPageHandle root(file_, kTitleIndex, tree_->RootPage());
  ASSERT_EQ(root->PageType(), kRootPage);
  ASSERT_EQ(root->EntryCount(), 2);
  EXPECT_EQ(root->GetCount(1), 17);
  EXPECT_EQ(root->GetCount(2), 17);
  EXPECT_EQ(Decode(root->GetEntryKey(2)), (TTestKey{17, 18}));
  TIndexPageHandle left(file_, kTitleIndex, root->GetReference(1));
  TIndexPageHandle right(file_, kTitleIndex, root->GetReference(2));
  EXPECT_EQ(left->PageType(), kLeafPage);
  EXPECT_EQ(left->NextPage(), right.Number());
  EXPECT_EQ(right->PrevPage(), left.Number());
  EXPECT_TRUE(VerifyRoot(34, 34));
}

TEST_F(IndexTreeTest, AKeyBelowAllOthersBecomesEverySeparatorOnItsPath) {
  MakeTree({});
  for (std::int32_t value = 10; value < 2000; ++value) {
    tree_->InsertKey(Key({value, value}).data(), value);
  }
  const auto smallest = Key({-1, 5000});  // NULL sorts first
  tree_->InsertKey(smallest.data(), 5000);
  std::int32_t number = tree_->RootPage();
  std::int32_t levels = 0;
  while (true) {
    TIndexPageHandle page(file_, kTitleIndex, number);
    EXPECT_EQ(Decode(page->GetEntryKey(1)), (TTestKey{-1, 5000}));
    ++levels;
    if (IsLeafPageType(page->PageType())) break;
    number = page->GetReference(1);
  }
  EXPECT_GE(levels, 3);
  EXPECT_TRUE(tree_->VerifyKeyEntry(smallest.data(), 5000));
  EXPECT_TRUE(VerifyRoot(1991, 5000));
}

// The key counts on the way down change only once the key is found: a refused removal in a
// tree of several levels leaves every count as it was.
TEST_F(IndexTreeTest, ARefusedRemovalLeavesTheCountsOnItsPathAlone) {
  MakeTree({});
  for (std::int32_t value = 1; value <= 1000; ++value) {
    tree_->InsertKey(Key({value, value}).data(), value);
  }
  for (const TTestKey absent : {TTestKey{500, 1}, TTestKey{0, 0}, TTestKey{5000, 5000}}) {
    SCOPED_TRACE(absent.Value);
    EXPECT_EQ(CodeOf([&] { tree_->DeleteKey(Key(absent).data()); }), LEDRA_INDEXCORRUPT);
    EXPECT_TRUE(VerifyRoot(1000, 1000));
  }
  tree_->DeleteKey(Key({500, 500}).data());
  EXPECT_TRUE(VerifyRoot(999, 1000));
  EXPECT_FALSE(tree_->KeyExists(Key({500, 500}).data()));
}

// A new key goes in as InsertKey puts it; one already there is refused with every count and
// reference on its path as it was, in a tree of several levels.
TEST_F(IndexTreeTest, InsertingANewKeyRefusesOneAlreadyThere) {
  MakeTree({true, kNoCompression, false});
  for (std::int32_t value = 1; value <= 2000; value += 2) {
    EXPECT_TRUE(tree_->InsertNewKey(Key({value, 0}).data(), value));
  }
  for (const std::int32_t present : {1, 1001, 1999}) {
    SCOPED_TRACE(present);
    EXPECT_FALSE(tree_->InsertNewKey(Key({present, 0}).data(), 5000));
    EXPECT_TRUE(tree_->VerifyKeyEntry(Key({present, 0}).data(), present));
    EXPECT_TRUE(VerifyRoot(1000, 2000));
  }
  EXPECT_TRUE(tree_->InsertNewKey(Key({500, 0}).data(), 500));
  EXPECT_TRUE(tree_->VerifyKeyEntry(Key({500, 0}).data(), 500));
  EXPECT_TRUE(VerifyRoot(1001, 2000));
}

// Keys that ascend as they come go past the last entry of every page on their way down; the
// tree is the one any order of inserts builds, and a repeat of the last key is still refused.
TEST_F(IndexTreeTest, AscendingNewKeysBuildAConsistentTreeOfSeveralLevels) {
  MakeTree({true, kNoCompression, false});
  for (std::int32_t value = 1; value <= 3000; ++value) {
    ASSERT_TRUE(tree_->InsertNewKey(Key({value, 0}).data(), value));
  }
  EXPECT_TRUE(VerifyRoot(3000, 3000));
  for (const std::int32_t present : {3000, 1, 1500}) {
    SCOPED_TRACE(present);
    EXPECT_FALSE(tree_->InsertNewKey(Key({present, 0}).data(), 5000));
    EXPECT_TRUE(tree_->VerifyKeyEntry(Key({present, 0}).data(), present));
    EXPECT_TRUE(VerifyRoot(3000, 5000));
  }
  EXPECT_TRUE(tree_->InsertNewKey(Key({3001, 0}).data(), 3001));
  EXPECT_TRUE(tree_->VerifyKeyEntry(Key({3001, 0}).data(), 3001));
  EXPECT_TRUE(VerifyRoot(3001, 5000));
}

TEST_F(IndexTreeTest, RemovingOrReplacingAnAbsentKeyIsCorruption) {
  MakeTree({});
  tree_->InsertKey(Key({1, 1}).data(), 1);
  EXPECT_EQ(CodeOf([&] { tree_->DeleteKey(Key({2, 2}).data()); }), LEDRA_INDEXCORRUPT);
  EXPECT_EQ(CodeOf([&] { tree_->ReplaceKey(Key({2, 2}).data(), Key({3, 3}).data(), 3); }),
            LEDRA_INDEXCORRUPT);
  tree_->ReplaceKey(Key({1, 1}).data(), Key({4, 1}).data(), 1);
  EXPECT_FALSE(tree_->KeyExists(Key({1, 1}).data()));
  EXPECT_TRUE(tree_->VerifyKeyEntry(Key({4, 1}).data(), 1));
}

// A removal told where its key was seen takes that entry only while it still holds the key and
// its record; any other note leaves the search to find it, and never removes another key.
TEST_F(IndexTreeTest, ARemovalFromWhereTheKeyWasSeenTakesOnlyThatKey) {
  struct TCase {
    const char* Name;
    std::int32_t Value;        // the key removed (above 600: absent, 8965)
    std::int32_t SeenValue;    // the key whose entry the note starts from
    std::int32_t EntryShift;   // added to that entry
    bool OtherPage;            // the note names the leaf after that key's
    std::int32_t RecordShift;  // added to the key's record number
  };
  constexpr TCase kCases[] = {
      {"where it stands", 300, 300, 0, false, 0},
      {"an entry on", 310, 310, 1, false, 0},
      {"an entry back", 320, 320, -1, false, 0},
      {"past the page", 330, 330, 1000, false, 0},
      {"another leaf", 340, 340, 0, true, 0},
      {"another record", 350, 350, 0, false, 7},
      {"nothing noted", 360, 360, -1000, false, 0},
      {"the first key", 1, 1, 0, false, 0},
      {"the last key", 600, 600, 0, false, 0},
      {"an absent key at a present one's entry", 3000, 400, 0, false, 0},
  };
  MakeTree({false, kTrailingCompression, false});
  for (std::int32_t value = 1; value <= 600; ++value) {
    tree_->InsertKey(Key({value, value}).data(), value);
  }
  // Where the key stands, and the leaf after its own (0 at the last).
  const auto locate = [&](std::int32_t wanted, std::int32_t& next_leaf) {
    std::int32_t number = FirstLeaf();
    while (number != 0) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      next_leaf = page->NextPage();
      for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
        if (Decode(page->GetEntryKey(n)).Value == wanted) return TIndexLeafEntry{number, n};
      }
      number = next_leaf;
    }
    return TIndexLeafEntry{};
  };
  std::vector<std::pair<TTestKey, std::int32_t>> expected = LeafEntries();
  for (const TCase& row : kCases) {
    SCOPED_TRACE(row.Name);
    std::int32_t next_leaf = 0;
    const TIndexLeafEntry seen = locate(row.SeenValue, next_leaf);
    ASSERT_NE(seen.Page, 0);
    const TIndexLeafEntry note{row.OtherPage ? next_leaf : seen.Page,
                                      seen.Entry + row.EntryShift};
    const std::vector<std::uint8_t> key = Key({row.Value, row.Value});
    if (row.Value > 600) {
      EXPECT_EQ(CodeOf([&] { tree_->DeleteKey(key.data(), note, row.Value); }),
                LEDRA_INDEXCORRUPT);
    } else {
      tree_->DeleteKey(key.data(), note, row.Value + row.RecordShift);
      std::erase_if(expected, [&](const auto& entry) { return entry.first.Value == row.Value; });
    }
    EXPECT_EQ(LeafEntries(), expected);
    EXPECT_TRUE(VerifyRoot(static_cast<std::int32_t>(expected.size()), 600));
  }
}

// Removals that pass a hint from one to the next take its entries only where the search would:
// in any order of keys, the counts and separators come out as without a hint, down to an empty
// tree.
TEST_F(IndexTreeTest, RemovalsAlongAHintTakeTheWayTheSearchTakes) {
  constexpr std::int32_t kKeys = 1500;
  struct TCase {
    const char* Name;
    std::function<std::int32_t(std::int32_t)> Value;  // the key removed at each step
  };
  const TCase cases[] = {
      {"ascending", [](std::int32_t step) { return step + 1; }},
      {"descending", [](std::int32_t step) { return kKeys - step; }},
      // Through every leaf again and again: most hints are of another leaf.
      {"every seventh", [](std::int32_t step) { return step % 7 * (kKeys / 7) + step / 7 + 1; }},
  };
  MakeTree({false, kTrailingCompression, false});
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    // Each case empties the tree: the next one builds it again.
    for (std::int32_t value = 1; value <= kKeys; ++value) {
      tree_->InsertKey(Key({value, value}).data(), value);
    }
    ASSERT_NE(FirstLeaf(), tree_->RootPage());  // inner pages to take entries of
    std::vector<std::pair<TTestKey, std::int32_t>> expected = LeafEntries();
    TIndexTree::TDescentHint hint;
    std::set<std::int32_t> removed;
    for (std::int32_t step = 0; step < kKeys; ++step) {
      std::int32_t value = row.Value(step);
      while (value > kKeys || removed.contains(value)) value = value % kKeys + 1;
      removed.insert(value);
      tree_->DeleteKey(Key({value, value}).data(), {}, 0, &hint);
      std::erase_if(expected, [&](const auto& entry) { return entry.first.Value == value; });
      if (step % 97 == 0 || step + 1 == kKeys) {
        ASSERT_EQ(LeafEntries(), expected) << "after " << value;
        ASSERT_TRUE(VerifyRoot(static_cast<std::int32_t>(expected.size()), kKeys))
            << "after " << value;
      }
    }
    EXPECT_EQ(tree_->RootPage(), 0);
  }
}

// A hint that no longer holds (an entry off by one either way, past the page, of more levels
// than the tree has, noted for a key far away) costs a search, never a wrong way.
TEST_F(IndexTreeTest, AHintThatDoesNotHoldIsSearchedPast) {
  MakeTree({false, kNoCompression, false});
  constexpr std::int32_t kKeys = 1200;
  for (std::int32_t value = 1; value <= kKeys; ++value) {
    tree_->InsertKey(Key({value, value}).data(), value);
  }
  std::vector<std::pair<TTestKey, std::int32_t>> expected = LeafEntries();
  const auto remove = [&](std::int32_t value, TIndexTree::TDescentHint hint) {
    tree_->DeleteKey(Key({value, value}).data(), {}, 0, &hint);
    std::erase_if(expected, [&](const auto& entry) { return entry.first.Value == value; });
    EXPECT_EQ(LeafEntries(), expected);
    EXPECT_TRUE(VerifyRoot(static_cast<std::int32_t>(expected.size()), kKeys));
    return hint;
  };
  // Keys in the middle of the index, so that entries on either side exist.
  const TIndexTree::TDescentHint found = remove(600, {});
  ASSERT_GE(found.Levels, 1);
  const std::int32_t entry = found.Positions[0];  // of the root
  ASSERT_GT(entry, 1);
  struct TCase {
    const char* Name;
    std::int32_t Value;
    std::int32_t Position;
    std::int32_t Levels;
  };
  const TCase cases[] = {
      {"the entry itself", 601, entry, 1},
      {"the entry before", 602, entry - 1, 1},
      {"the entry after", 603, entry + 1, 1},
      {"no entry", 604, 0, 1},
      {"past the page", 605, 5000, 1},
      {"more levels than the tree", 606, entry, TIndexTree::TDescentHint::kLevels},
      {"far away", 1190, entry, 1},
      {"far away the other way", 3, entry, 1},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.Name);
    TIndexTree::TDescentHint hint = found;
    hint.Positions[0] = row.Position;
    hint.Levels = row.Levels;
    const TIndexTree::TDescentHint taken = remove(row.Value, hint);
    EXPECT_EQ(taken.Levels, found.Levels);
  }
}

TEST_F(IndexTreeTest, TwoEqualTitlesInANonUniqueIndexAreOrderedByRecordID) {
  MakeTree({});
  tree_->InsertKey(Key({5, 9}).data(), 2);
  tree_->InsertKey(Key({5, -3}).data(), 1);
  const auto entries = LeafEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, (TTestKey{5, -3}));
  EXPECT_EQ(entries[1].first, (TTestKey{5, 9}));
}

TEST_F(IndexTreeTest, ALoopOfInnerPagesStopsAtTheDepthLimit) {
  MakeTree({});
  for (std::int32_t value = 0; value < 100; ++value) {
    tree_->InsertKey(Key({value, value + 1}).data(), value + 1);
  }
  // The root's first child is turned into an inner page that leads to itself.
  const std::int32_t root = tree_->RootPage();
  std::int32_t child = 0;
  {
    TIndexPageHandle page(file_, kTitleIndex, root);
    child = page->GetReference(1);
  }
  {
    TIndexPageHandle page(file_, kTitleIndex, child);
    page->SetPageType(kInnerPage);
    for (std::int32_t n = 1; n <= page->EntryCount(); ++n) page->SetReference(n, child);
  }
  const auto key = Key({0, 1});
  EXPECT_EQ(CodeOf([&] { tree_->KeyExists(key.data()); }), LEDRA_INDEXCORRUPT);
  EXPECT_EQ(CodeOf([&] { tree_->InsertKey(key.data(), 1); }), LEDRA_INDEXCORRUPT);
  EXPECT_FALSE(tree_->VerifyKeyEntry(key.data(), 1));
  EXPECT_FALSE(VerifyRoot(100, 100));
}

TEST_F(IndexTreeTest, VerificationFindsAWrongCountReferenceOrSeparator) {
  MakeTree({});
  for (std::int32_t value = 0; value < 200; ++value) {
    tree_->InsertKey(Key({value, value + 1}).data(), value + 1);
  }
  ASSERT_TRUE(VerifyRoot(200, 200));
  EXPECT_FALSE(VerifyRoot(199, 200));  // the expected total
  EXPECT_FALSE(VerifyRoot(200, 150));  // references beyond the record slots
  TIndexPageHandle root(file_, kTitleIndex, tree_->RootPage());
  root->IncCount(2);
  EXPECT_FALSE(VerifyRoot(201, 200));
  root->DecCount(2);
  const auto wrong = Key({1000, 1});
  root->SetEntryKey(2, wrong.data());
  EXPECT_FALSE(VerifyRoot(200, 200));
}


// A leaf position noted after a change holds only while the file's change count stands: every
// way a key comes in or goes moves it, into an empty tree or one of several levels, and a
// refused key leaves it alone.
TEST_F(IndexTreeTest, EveryKeyThatComesOrGoesMovesTheChangeCount) {
  MakeTree({true, kNoCompression, false});
  const auto insert = [&](std::int32_t value) {
    tree_->InsertKey(Key({value, 0}).data(), value);
    return true;
  };
  const auto insert_new = [&](std::int32_t value) {
    return tree_->InsertNewKey(Key({value, 0}).data(), value);
  };
  const auto append = [&](std::int32_t value) {
    return tree_->AppendLastKey(Key({value, 0}).data(), value);
  };
  const struct {
    const char* name;
    std::function<bool()> change;  // true when the tree did what the row expects
    bool noted;
  } rows[] = {
      {"first key into the empty tree", [&] { return insert(1000); }, true},
      {"refused append in one leaf", [&] { return !append(10); }, false},
      {"keys inserted up to several levels",
       [&] {
         for (std::int32_t value = 1; value < 1000; ++value) insert(value);
         return true;
       },
       true},
      {"one key inserted inside", [&] { return insert(1500); }, true},
      {"new key inserted", [&] { return insert_new(1600); }, true},
      {"refused new key", [&] { return !insert_new(1600); }, false},
      {"appended last", [&] { return append(2000); }, true},
      {"refused append", [&] { return !append(1999); }, false},
      {"key removed",
       [&] {
         tree_->DeleteKey(Key({500, 0}).data());
         return true;
       },
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::uint64_t before = file_.KeyChanges();
    EXPECT_TRUE(row.change());
    EXPECT_EQ(file_.KeyChanges() != before, row.noted);
  }
  EXPECT_TRUE(VerifyRoot(1002, 2000));
}

}  // namespace
// Each descent leaves, level by level, a memo of the page it met there: the root at level 0 and,
// at the last level, the leaf that took the key.
TEST_F(IndexTreeTest, ADescentLeavesAMemoOfEachPageOnItsWay) {
  MakeTree({true, kNoCompression, false});
  for (std::int32_t value = 2; value <= 6000; value += 2) {
    tree_->InsertKey(Key({value, 0}).data(), value);
  }
  tree_->InsertKey(Key({1001, 0}).data(), 1001);
  const TBufferMemo* root = file_.DescentMemo(kTitleIndex, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Number, tree_->RootPage());
  std::int32_t leaf_number = 0;
  for (std::int32_t level = 1; level < TIndexFile::kDescentMemoLevels; ++level) {
    const TBufferMemo* memo = file_.DescentMemo(kTitleIndex, level);
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(memo->Number, 0) << "level " << level;
    TIndexPageHandle page(file_, kTitleIndex, memo->Number);
    if (IsLeafPageType(page->PageType())) {
      leaf_number = memo->Number;
      break;
    }
  }
  ASSERT_NE(leaf_number, 0);
  TIndexPageHandle leaf(file_, kTitleIndex, leaf_number);
  bool holds_key = false;
  for (std::int32_t n = 1; n <= leaf->EntryCount(); ++n) {
    holds_key = holds_key || Decode(leaf->GetEntryKey(n)) == TTestKey{1001, 0};
  }
  EXPECT_TRUE(holds_key);
  EXPECT_EQ(file_.DescentMemo(kTitleIndex, TIndexFile::kDescentMemoLevels), nullptr);
  EXPECT_EQ(file_.DescentMemo(kIndexEntryCount, 0), nullptr);
}

// A memo serves only the page it names: memos that name other pages of the tree, still cached,
// are passed over, and inserts and removals through them keep the tree whole.
TEST_F(IndexTreeTest, ADescentPassesOverMemosOfOtherPages) {
  MakeTree({false, kNoCompression, false});
  for (std::int32_t value = 1; value <= 3000; ++value) {
    tree_->InsertKey(Key({value, value}).data(), value);
  }
  const std::int32_t root = tree_->RootPage();
  const std::int32_t first_leaf = FirstLeaf();
  ASSERT_NE(root, first_leaf);
  const auto misplace_memos = [&] {
    TIndexPageHandle leaf(file_, kTitleIndex, first_leaf);
    TIndexPageHandle top(file_, kTitleIndex, root);
    *file_.DescentMemo(kTitleIndex, 0) = file_.Remember(*leaf);
    for (std::int32_t level = 1; level < TIndexFile::kDescentMemoLevels; ++level) {
      *file_.DescentMemo(kTitleIndex, level) = file_.Remember(*top);
    }
  };
  for (std::int32_t value = 3001; value <= 3100; ++value) {
    misplace_memos();
    tree_->InsertKey(Key({value % 50 * 60, value}).data(), value);
  }
  for (std::int32_t value = 1; value <= 100; ++value) {
    misplace_memos();
    tree_->DeleteKey(Key({value, value}).data());
  }
  EXPECT_TRUE(VerifyRoot(3000, 3100));
  EXPECT_TRUE(tree_->VerifyKeyEntry(Key({3100 % 50 * 60, 3100}).data(), 3100));
}

}  // namespace dbe
