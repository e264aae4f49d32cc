// TIndexNavigator::VisitKeys and VisitKeyRuns: every key in view in index order, as single steps
// give them, over several leaves, with and without compression and within a key range; seeks and
// their ranks; single steps through a list of visible keys.
#include "dbengine/core/btree/index_navigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/btree/visible_keys.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace {

using Entries = std::vector<std::pair<TTestKey, std::int32_t>>;

class IndexNavigatorVisitTest : public IndexTreeTest {
 protected:
  // 200 keys over several leaves, inserted out of order; every third title is NULL.
  void Fill(const TTreeSettings& settings) {
    MakeTree(settings);
    for (std::int32_t i = 0; i < 200; ++i) {
      const std::int32_t record = (i * 71) % 200 + 1;
      tree_->InsertKey(Key({record % 3 == 0 ? -1 : record / 2, record}).data(), record);
    }
  }

  Entries Visited(TIndexNavigator& navigator) {
    Entries entries;
    navigator.VisitKeys([&](const std::uint8_t* key, std::int32_t reference) {
      entries.emplace_back(Decode(key), reference);
    });
    return entries;
  }

  // The keys as VisitKeyRuns gives them, a leaf's references taken at once.
  Entries VisitedInRuns(TIndexNavigator& navigator) {
    Entries entries;
    navigator.VisitKeyRuns([&](TPage& leaf, std::int32_t first, std::int32_t last) {
      EXPECT_LE(first, last);
      std::vector<std::int32_t> references(static_cast<std::size_t>(last - first + 1));
      leaf.GetReferences(references, false, first);
      for (std::size_t i = 0; i < references.size(); ++i) {
        entries.emplace_back(Decode(leaf.GetEntryKey(first + static_cast<std::int32_t>(i))),
                             references[i]);
      }
    });
    return entries;
  }

  Entries Stepped(TIndexNavigator& navigator) {
    Entries entries;
    for (bool more = navigator.MoveToFirst(); more && !navigator.Eof(); navigator.MoveBy(1)) {
      entries.emplace_back(Decode(navigator.CurrentKey().data()), navigator.CurrentReference());
    }
    return entries;
  }

  void ExpectVisitsTheKeysSingleStepsGive(const TTreeSettings& settings) {
    Fill(settings);
    TIndexNavigator navigator(file_, *layout_);
    const Entries visited = Visited(navigator);
    ASSERT_EQ(visited.size(), 200u);
    EXPECT_EQ(visited, LeafEntries());
    EXPECT_EQ(visited, Stepped(navigator));
    EXPECT_EQ(visited, VisitedInRuns(navigator));
    // The position is left on the last key.
    navigator.VisitKeys([](const std::uint8_t*, std::int32_t) {});
    EXPECT_EQ(navigator.CurrentReference(), visited.back().second);
  }
};

TEST_F(IndexNavigatorVisitTest, VisitsTheKeysSingleStepsGive) {
  ExpectVisitsTheKeysSingleStepsGive({});
}

TEST_F(IndexNavigatorVisitTest, VisitsCompressedKeys) {
  ExpectVisitsTheKeysSingleStepsGive({false, kFullCompression, false});
}

TEST_F(IndexNavigatorVisitTest, VisitsDescendingKeys) {
  ExpectVisitsTheKeysSingleStepsGive({false, kNoCompression, true});
}

TEST_F(IndexNavigatorVisitTest, KeepsToTheKeyRange) {
  Fill({});
  TIndexNavigator navigator(file_, *layout_);
  std::vector<std::uint8_t> start = Key({20, 0});
  std::vector<std::uint8_t> end = Key({40, 0x7fffffff});
  navigator.SetRange(start.data(), end.data());
  const Entries visited = Visited(navigator);
  ASSERT_FALSE(visited.empty());
  EXPECT_EQ(visited.front().first.Value, 20);
  EXPECT_EQ(visited.back().first.Value, 40);
  EXPECT_EQ(visited, Stepped(navigator));
  EXPECT_EQ(visited, VisitedInRuns(navigator));
}

// A seek stands on the first key not below the one sought, with its rank (the last key with EOF
// when every key is below); one that finds nothing, without nearest, leaves the position.
TEST_F(IndexNavigatorVisitTest, SeeksStandOnTheFirstKeyNotBelowWithItsRank) {
  Fill({});
  TIndexNavigator navigator(file_, *layout_);
  const Entries entries = LeafEntries();
  const std::int32_t size = layout_->KeySize();
  const auto count = static_cast<std::int32_t>(entries.size());
  for (const auto& [key, reference] : entries) {
    for (const std::int32_t shift : {0, -1, 1}) {
      const std::vector<std::uint8_t> probe = Key({key.Value, key.RecordID + shift});
      std::int32_t below = 0;
      for (const auto& entry : entries) {
        below += layout_->CompareKeys(Key(entry.first).data(), probe.data(), size) < 0 ? 1 : 0;
      }
      const bool present = below < count && Key(entries[below].first) == probe;
      SCOPED_TRACE(testing::Message() << key.Value << "/" << key.RecordID << shift);
      navigator.MoveToFirst();
      EXPECT_EQ(navigator.Seek(probe.data(), size, false), present);
      EXPECT_EQ(navigator.LogicalPosition(), present ? below + 1 : 1);
      EXPECT_EQ(navigator.Seek(probe.data(), size, true), present);
      EXPECT_EQ(navigator.Eof(), below == count);
      const std::int32_t stood = std::min(below, count - 1);
      EXPECT_EQ(navigator.LogicalPosition(), stood + 1);
      EXPECT_EQ(navigator.CurrentReference(), entries[stood].second);
    }
  }
}

// Single steps through a list of visible keys give the list and the keys' ranks in the tree,
// forward and back, where the next visible key is the tree's next one, lies further on the same
// leaf or the next, or several leaves away (a descent).
TEST_F(IndexNavigatorVisitTest, StepsThroughVisibleKeysGiveTheList) {
  struct Row {
    const char* name;
    std::int32_t run;
    std::int32_t gap;
  };
  const Row rows[] = {{"runs of four, gaps of three", 4, 3},
                      {"single keys, gaps of twenty", 1, 20},
                      {"single keys, gaps of ninety", 1, 90}};
  Fill({});
  using Ranked = std::vector<std::pair<std::int32_t, std::int32_t>>;  // rank, record
  const auto ranked = [](TIndexNavigator& navigator, bool forward) {
    Ranked seen;
    for (bool more = forward ? navigator.MoveToFirst() : navigator.MoveToLast();
         more && !(forward ? navigator.Eof() : navigator.Bof());
         navigator.MoveBy(forward ? 1 : -1)) {
      seen.emplace_back(navigator.LogicalPosition(), navigator.CurrentReference());
    }
    return seen;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TIndexNavigator navigator(file_, *layout_);
    TVisibleKeys visible;
    visible.Reset(layout_->IndexNumber(), layout_->KeySize());
    Entries expected;
    Ranked expected_ranks;
    std::int32_t at = 0;
    for (bool more = navigator.MoveToFirst(); more && !navigator.Eof(); navigator.MoveBy(1)) {
      if (at++ % (row.run + row.gap) >= row.run) continue;
      visible.Append(navigator.CurrentKey().data(), navigator.CurrentReference());
      expected.emplace_back(Decode(navigator.CurrentKey().data()), navigator.CurrentReference());
      expected_ranks.emplace_back(navigator.LogicalPosition(), navigator.CurrentReference());
    }
    visible.Sort(*layout_);
    navigator.SetVisibleKeys(&visible);
    ASSERT_EQ(navigator.VisibleCount(), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(Stepped(navigator), expected);
    EXPECT_EQ(ranked(navigator, true), expected_ranks);
    EXPECT_EQ(ranked(navigator, false), Ranked(expected_ranks.rbegin(), expected_ranks.rend()));
  }
}

// A step through a list that changed under the position (its owner inserted or removed keys)
// goes on from the current key's place in the changed list, either way; a current key the list
// lost counts as standing just before the next key in it.
TEST_F(IndexNavigatorVisitTest, StepsAfterTheListChangedGoOnFromTheCurrentKey) {
  Fill({});
  const Entries entries = LeafEntries();
  const auto key_at = [&](std::size_t rank) { return Key(entries[rank - 1].first); };
  struct Row {
    const char* name;
    std::size_t inserted;  // a tree rank whose key joins the list, 0: none
    std::size_t removed;   // a tree rank whose key leaves the list, 0: none
    std::int32_t step;
  };
  // The list holds every fifth key from rank 1; the position stands on rank 31.
  const Row rows[] = {{"a key inserted before, forward", 8, 0, 1},
                      {"a key inserted before, back", 8, 0, -1},
                      {"a key removed before, forward", 0, 11, 1},
                      {"a key removed before, back", 0, 11, -1},
                      {"keys inserted and removed, forward", 3, 6, 1},
                      {"the current key removed, forward", 0, 31, 1},
                      {"the current key removed, back", 0, 31, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TVisibleKeys visible;
    visible.Reset(layout_->IndexNumber(), layout_->KeySize());
    for (std::size_t rank = 1; rank <= entries.size(); rank += 5) {
      visible.Append(key_at(rank).data(), entries[rank - 1].second);
    }
    TIndexNavigator navigator(file_, *layout_);
    navigator.SetVisibleKeys(&visible);
    ASSERT_TRUE(navigator.MoveToFirst());
    navigator.MoveBy(5);
    navigator.MoveBy(1);
    ASSERT_EQ(navigator.CurrentReference(), entries[30].second);
    if (row.inserted > 0) {
      visible.Insert(*layout_, key_at(row.inserted).data(), entries[row.inserted - 1].second);
    }
    if (row.removed > 0) {
      ASSERT_TRUE(visible.RemoveRecord(entries[row.removed - 1].second));
    }
    navigator.SetVisibleKeys(&visible);
    // Where the current key stands in the changed list, or the first key above it.
    const std::vector<std::uint8_t> current = key_at(31);
    const std::int32_t place = visible.LowerBound(*layout_, current.data(), layout_->KeySize());
    const bool kept = row.removed != 31;
    EXPECT_EQ(navigator.RecordNumber(), place);
    navigator.MoveBy(row.step);
    const std::int32_t expected = row.step > 0 ? place + (kept ? 1 : 0) : place - 1;
    EXPECT_EQ(navigator.RecordNumber(), expected);
    EXPECT_EQ(navigator.CurrentReference(), visible.Record(expected));
  }
}

// A move through a visible list leaves the rank to be counted: once the list goes, or a place
// taken under it is put back without it, the position has its rank in the tree again and single
// steps go on from there, wherever in the list the move stood.
TEST_F(IndexNavigatorVisitTest, DroppingTheVisibleListGivesTheTreeRankBack) {
  Fill({});
  const Entries entries = LeafEntries();
  TIndexNavigator navigator(file_, *layout_);
  TVisibleKeys visible;
  visible.Reset(layout_->IndexNumber(), layout_->KeySize());
  std::vector<std::int32_t> ranks;  // in the tree, of the list's keys
  for (std::int32_t rank = 3; rank <= static_cast<std::int32_t>(entries.size()); rank += 37) {
    visible.Append(Key(entries[static_cast<std::size_t>(rank - 1)].first).data(),
                   entries[static_cast<std::size_t>(rank - 1)].second);
    ranks.push_back(rank);
  }
  const auto count = static_cast<std::int32_t>(ranks.size());
  struct Row {
    const char* name;
    std::int32_t position;  // in the list
    bool restore;           // the place is put back after the list went, not kept
  };
  const Row rows[] = {{"first, kept", 1, false},
                      {"middle, kept", count / 2, false},
                      {"last, kept", count, false},
                      {"middle, put back", count / 2, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    navigator.SetVisibleKeys(&visible);
    navigator.MoveToRank(row.position);
    TIndexNavigator::TPosition place;
    navigator.SavePosition(place);
    navigator.SetVisibleKeys(nullptr);
    if (row.restore) {
      navigator.MoveToFirst();
      navigator.RestorePosition(place);
    }
    const std::int32_t rank = ranks[static_cast<std::size_t>(row.position - 1)];
    EXPECT_EQ(navigator.LogicalPosition(), rank);
    EXPECT_EQ(navigator.RecordNumber(), rank);
    navigator.MoveBy(1);
    EXPECT_EQ(navigator.LogicalPosition(), rank + 1);
    EXPECT_EQ(navigator.CurrentReference(), entries[static_cast<std::size_t>(rank)].second);
    navigator.MoveBy(-2);
    EXPECT_EQ(navigator.LogicalPosition(), rank - 1);
    EXPECT_EQ(navigator.CurrentReference(), entries[static_cast<std::size_t>(rank - 2)].second);
  }
}

// A step finds its leaf again by way of the buffer it last stood on only while the cache still
// holds that buffer for the page: after the cache let it go, or the page changed in place, the
// step reads the leaf level as it stands now. Each row changes things between two steps, then
// adds a key right after the current one, which the step must meet.
TEST_F(IndexNavigatorVisitTest, AStepAfterTheCacheLetItsLeafGoReadsTheLeafAsItStandsNow) {
  struct Row {
    const char* name;
    std::function<void()> change;
  };
  const Row rows[] = {
      {"nothing else", [] {}},
      {"the cache cleared, as when another process's change is found",
       [this] { file_.ClearBuffers(); }},
      {"the cache cleared for reuse", [this] { file_.ClearBuffersForReuse(); }},
      {"the cache trimmed to one page", [this] {
         engine_.MaxIndexBufferSize = 1;
         file_.ResetBuffers();
         file_.TrimBuffers();
       }},
      {"an operation that split leaves rolled back", [this] {
         file_.BeginPreImages();
         for (std::int32_t i = 0; i < 60; ++i) tree_->InsertKey(Key({500 + i, 0}).data(), 900 + i);
         file_.RollbackPreImages();
       }},
  };
  Fill({});
  for (const bool listed : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (listed ? ", through a list" : ""));
      const std::int32_t budget = engine_.MaxIndexBufferSize;
      TVisibleKeys visible;
      TIndexNavigator navigator(file_, *layout_);
      navigator.MoveToFirst();
      navigator.MoveBy(40);
      const TTestKey current = Decode(navigator.CurrentKey().data());
      ASSERT_EQ(current.Value, -1);  // NULL titles go by RecordID, every third number
      file_.FlushBuffers();  // a clear drops what is unwritten
      row.change();
      engine_.MaxIndexBufferSize = budget;
      file_.ResetBuffers();
      const TTestKey added{current.Value, current.RecordID + 1};
      tree_->InsertKey(Key(added).data(), 5000);
      if (listed) {
        visible.Reset(layout_->IndexNumber(), layout_->KeySize());
        for (const auto& [key, record] : LeafEntries()) visible.Append(Key(key).data(), record);
        navigator.SetVisibleKeys(&visible);
      }
      navigator.MoveBy(1);
      EXPECT_EQ(Decode(navigator.CurrentKey().data()), added);
      EXPECT_EQ(navigator.CurrentReference(), 5000);
      tree_->DeleteKey(Key(added).data());
    }
  }
}

// A step from a key whose leaf stays cached, but whose entries moved under the position (a key
// before it on the leaf removed) while its rank stands (a key added on the first leaf), goes on
// from the key itself, not from the entry the position names.
TEST_F(IndexNavigatorVisitTest, AStepFromAKeyItsLeafMovedGoesOnFromTheKey) {
  Fill({});
  for (const std::int32_t n : {1, -1}) {
    SCOPED_TRACE(n);
    TIndexNavigator navigator(file_, *layout_);
    navigator.MoveToLast();
    navigator.MoveBy(-2);
    const TIndexLeafEntry at = navigator.CurrentEntry();
    const Entries before = LeafEntries();
    const auto current = static_cast<std::size_t>(navigator.LogicalPosition() - 1);
    ASSERT_GE(at.Entry, 3);  // the key before it lies on its leaf
    const TTestKey removed = before[current - 1].first;
    tree_->DeleteKey(Key(removed).data());
    const TTestKey added{-1, 0};  // below every key, on the first leaf
    tree_->InsertKey(Key(added).data(), 7000);
    ASSERT_EQ(navigator.CurrentEntry().Entry, at.Entry);
    ASSERT_NE(tree_->RootPage(), at.Page);
    const auto expected = before[n > 0 ? current + 1 : current - 2];
    navigator.MoveBy(n);
    EXPECT_EQ(Decode(navigator.CurrentKey().data()), expected.first);
    EXPECT_EQ(navigator.CurrentReference(), expected.second);
    tree_->DeleteKey(Key(added).data());
    tree_->InsertKey(Key(removed).data(), before[current - 1].second);
  }
}

// The leaf step is MoveBy(1) or nothing: from every key, with and without a key range, it
// stands where MoveBy(1) would, rank included, exactly where the next key lies on the same leaf
// and within the range; elsewhere it declines and leaves the position as it was.
TEST_F(IndexNavigatorVisitTest, ALeafStepIsMoveByOneOrNothing) {
  Fill({});
  const std::vector<std::uint8_t> start = Key({20, 0});
  const std::vector<std::uint8_t> end = Key({40, 0x7fffffff});
  for (const bool ranged : {false, true}) {
    SCOPED_TRACE(ranged ? "within a range" : "the whole index");
    TIndexNavigator stepped(file_, *layout_);
    TIndexNavigator moved(file_, *layout_);
    if (ranged) {
      stepped.SetRange(start.data(), end.data());
      moved.SetRange(start.data(), end.data());
    }
    std::int32_t taken = 0;
    for (std::int32_t record = 1; record <= moved.VisibleCount(); ++record) {
      SCOPED_TRACE(record);
      const std::int32_t rank = moved.RangeFirst() + record - 1;
      stepped.MoveToRank(rank);
      moved.MoveToRank(rank);
      const TIndexLeafEntry at = stepped.CurrentEntry();
      std::int32_t leaf_entries = 0;
      {
        TIndexPageHandle leaf(file_, kTitleIndex, at.Page);
        leaf_entries = leaf->EntryCount();
      }
      const bool taken_now = stepped.StepForwardOnLeaf();
      EXPECT_EQ(taken_now, at.Entry < leaf_entries && rank < moved.RangeLast());
      if (!taken_now) {
        EXPECT_EQ(stepped.LogicalPosition(), rank);
        EXPECT_EQ(stepped.CurrentEntry().Entry, at.Entry);
        EXPECT_EQ(stepped.CurrentKey(), moved.CurrentKey());
        continue;
      }
      ++taken;
      moved.MoveBy(1);
      EXPECT_EQ(stepped.CurrentKey(), moved.CurrentKey());
      EXPECT_EQ(stepped.CurrentReference(), moved.CurrentReference());
      EXPECT_EQ(stepped.CurrentEntry().Page, moved.CurrentEntry().Page);
      EXPECT_EQ(stepped.CurrentEntry().Entry, moved.CurrentEntry().Entry);
      EXPECT_EQ(stepped.LogicalPosition(), moved.LogicalPosition());
      EXPECT_EQ(stepped.RecordNumber(), moved.RecordNumber());
      EXPECT_FALSE(stepped.Bof() || stepped.Eof());
    }
    EXPECT_GT(taken, moved.VisibleCount() / 2);
  }
}

// The leaf step takes the leaf it last stood on only while that still holds the current key
// where it stood: a key removed before it on the leaf (the entries moved) or a cache that let the
// leaf go leaves the step to MoveBy, which goes on from the key.
TEST_F(IndexNavigatorVisitTest, ALeafStepDeclinesWhereTheLeafNoLongerHoldsItsKey) {
  struct Row {
    const char* name;
    bool remove_before;
    bool clear_cache;
  };
  const Row rows[] = {{"a key before it removed", true, false},
                      {"the cache cleared", false, true},
                      {"both", true, true}};
  Fill({});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TIndexNavigator navigator(file_, *layout_);
    navigator.MoveToLast();
    navigator.MoveBy(-2);
    const Entries before = LeafEntries();
    const auto current = static_cast<std::size_t>(navigator.LogicalPosition() - 1);
    ASSERT_GE(navigator.CurrentEntry().Entry, 3);
    const TTestKey removed = before[current - 1].first;
    // A key added on the first leaf keeps the current key's rank where one is removed.
    const TTestKey added{-1, 0};
    if (row.remove_before) {
      tree_->DeleteKey(Key(removed).data());
      tree_->InsertKey(Key(added).data(), 7000);
    }
    if (row.clear_cache) {
      file_.FlushBuffers();
      file_.ClearBuffers();
    }
    EXPECT_FALSE(navigator.StepForwardOnLeaf());
    EXPECT_EQ(Decode(navigator.CurrentKey().data()), before[current].first);
    navigator.MoveBy(1);
    EXPECT_EQ(Decode(navigator.CurrentKey().data()), before[current + 1].first);
    // Standing on a key found afresh, the leaf step serves again.
    navigator.MoveBy(-1);
    EXPECT_TRUE(navigator.StepForwardOnLeaf());
    EXPECT_EQ(Decode(navigator.CurrentKey().data()), before[current + 1].first);
    if (row.remove_before) {
      tree_->DeleteKey(Key(added).data());
      tree_->InsertKey(Key(removed).data(), before[current - 1].second);
    }
  }
}

// A step through a list whose next key is the next entry of the current leaf takes that entry;
// where the leaf holds another key there (one added to the tree, not to the list, or the entries
// moved under the position), the step goes by the list's key all the same, rank included.
TEST_F(IndexNavigatorVisitTest, AListStepTakesTheNextLeafEntryOnlyWhereItIsTheListsNextKey) {
  struct Row {
    const char* name;
    bool add_after;      // a key right after the current one, in the tree only
    bool remove_before;  // the key before the current one, from the tree and the list
  };
  const Row rows[] = {{"nothing changed", false, false},
                      {"a key outside the list added after it", true, false},
                      {"the entries moved under it", false, true},
                      {"both", true, true}};
  Fill({});
  const Entries entries = LeafEntries();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TVisibleKeys visible;
    visible.Reset(layout_->IndexNumber(), layout_->KeySize());
    for (const auto& [key, record] : entries) visible.Append(Key(key).data(), record);
    TIndexNavigator navigator(file_, *layout_);
    navigator.SetVisibleKeys(&visible);
    navigator.MoveToFirst();
    navigator.MoveBy(40);
    navigator.MoveBy(1);  // the list position is known from a step
    ASSERT_EQ(navigator.RecordNumber(), 42);
    ASSERT_GE(navigator.CurrentEntry().Entry, 2);
    const TTestKey current = entries[41].first;
    const TTestKey added{current.Value, current.RecordID + 1};
    ASSERT_NE(added, entries[42].first);
    if (row.add_after) tree_->InsertKey(Key(added).data(), 5000);
    if (row.remove_before) {
      tree_->DeleteKey(Key(entries[40].first).data());
      ASSERT_TRUE(visible.RemoveRecord(entries[40].second));
      navigator.SetVisibleKeys(&visible);
    }
    const std::int32_t at = row.remove_before ? 41 : 42;
    ASSERT_EQ(navigator.RecordNumber(), at);
    for (std::int32_t step = 1; step <= 3; ++step) {
      navigator.MoveBy(1);
      const auto& expected = entries[static_cast<std::size_t>(41 + step)];
      EXPECT_EQ(Decode(navigator.CurrentKey().data()), expected.first) << "step " << step;
      EXPECT_EQ(navigator.CurrentReference(), expected.second);
      EXPECT_EQ(navigator.RecordNumber(), at + step);
      EXPECT_EQ(navigator.LogicalPosition(),
                42 + step + (row.add_after ? 1 : 0) - (row.remove_before ? 1 : 0));
    }
    if (row.add_after) tree_->DeleteKey(Key(added).data());
    if (row.remove_before) tree_->InsertKey(Key(entries[40].first).data(), entries[40].second);
    ASSERT_EQ(LeafEntries(), entries);
  }
}

// A visible list makes the step MoveBy's: the leaf step declines.
TEST_F(IndexNavigatorVisitTest, ALeafStepDeclinesThroughAVisibleList) {
  Fill({});
  TVisibleKeys visible;
  visible.Reset(layout_->IndexNumber(), layout_->KeySize());
  for (const auto& [key, record] : LeafEntries()) visible.Append(Key(key).data(), record);
  TIndexNavigator navigator(file_, *layout_);
  navigator.SetVisibleKeys(&visible);
  navigator.MoveToFirst();
  EXPECT_FALSE(navigator.StepForwardOnLeaf());
  EXPECT_EQ(navigator.RecordNumber(), 1);
}

// The count of keys in view, taken again after each change, follows the tree where the root
// page it counted from stays cached, where the cache let it go, and where the root moved.
TEST_F(IndexNavigatorVisitTest, TheCountFollowsTheTreeWhereverItsRootGoes) {
  struct Row {
    const char* name;
    std::function<void()> change;
  };
  std::int32_t next = 1000;
  const auto add = [this, &next](std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i, ++next) tree_->InsertKey(Key({next, next}).data(), next);
  };
  const Row rows[] = {
      {"one key added, the root cached", [&] { add(1); }},
      {"one key removed", [this] { tree_->DeleteKey(Key({1000, 1000}).data()); }},
      {"the root split by many keys added", [&] { add(400); }},
      {"the cache cleared, as when another process's change is found", [&] {
         file_.FlushBuffers();
         file_.ClearBuffers();
         add(1);
       }},
      {"an operation that split pages rolled back", [&] {
         file_.BeginPreImages();
         add(300);
         file_.RollbackPreImages();
         next -= 300;
       }},
  };
  MakeTree({});
  TIndexNavigator navigator(file_, *layout_);
  EXPECT_EQ(navigator.VisibleCount(), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    navigator.RecalcRange();
    const auto keys = static_cast<std::int32_t>(LeafEntries().size());
    EXPECT_EQ(navigator.VisibleCount(), keys);
    EXPECT_EQ(navigator.RangeLast(), keys);
  }
}

// A walk over a held list of visible keys that takes each key it stands on out of the tree,
// noting where it was, meets every listed key once, forward and back: where the removal leaves
// other keys on the leaf, where it empties the leaf, and where another change to the tree comes
// between the removal and the step (a key outside the list removed beside it, or one added).
TEST_F(IndexNavigatorVisitTest, StepsFromRemovedKeysMeetEveryListedKeyOnce) {
  enum class TOther { kNone, kRemoveBeside, kAdd };
  struct Row {
    const char* name;
    std::int32_t every;  // every n-th key of the tree is listed
    std::int32_t direction;
    TOther other;
  };
  const Row rows[] = {
      {"every key, forward", 1, 1, TOther::kNone},
      {"every key, back", 1, -1, TOther::kNone},
      {"every third key, forward", 3, 1, TOther::kNone},
      {"every third key, back", 3, -1, TOther::kNone},
      {"every third key, the key behind removed as well", 3, 1, TOther::kRemoveBeside},
      {"every third key back, the key behind removed as well", 3, -1, TOther::kRemoveBeside},
      {"every second key, a key added on the way", 2, 1, TOther::kAdd},
  };
  Fill({});
  const Entries entries = LeafEntries();
  const auto size = static_cast<std::int32_t>(entries.size());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TVisibleKeys visible;
    visible.Reset(layout_->IndexNumber(), layout_->KeySize());
    std::vector<std::int32_t> expected;
    Entries taken;  // put back for the next row
    Entries added;
    for (std::int32_t i = 0; i < size; ++i) {
      if (i % row.every != 0) continue;
      const auto& [key, record] = entries[static_cast<std::size_t>(i)];
      visible.Append(Key(key).data(), record);
      expected.push_back(record);
    }
    if (row.direction < 0) std::ranges::reverse(expected);
    TIndexNavigator navigator(file_, *layout_);
    navigator.SetVisibleKeys(&visible);
    const bool forward = row.direction > 0;
    std::vector<std::int32_t> met;
    for (bool more = forward ? navigator.MoveToFirst() : navigator.MoveToLast();
         more && !(forward ? navigator.Eof() : navigator.Bof());
         navigator.MoveBy(row.direction)) {
      const std::int32_t record = navigator.CurrentReference();
      met.push_back(record);
      const auto at = std::ranges::find_if(entries, [&](const auto& e) { return e.second == record; });
      ASSERT_NE(at, entries.end());
      const std::vector<std::uint8_t> key = navigator.CurrentKey();
      navigator.NoteCurrentKeyRemoved(tree_->DeleteKey(key.data()), file_.KeyChanges());
      taken.push_back(*at);
      // The key the walk has passed, outside the list: its leaf's entries move under the gap.
      const std::int64_t behind = (at - entries.begin()) - row.direction;
      if (row.other == TOther::kRemoveBeside && behind >= 0 && behind < size &&
          behind % row.every != 0) {
        tree_->DeleteKey(Key(entries[static_cast<std::size_t>(behind)].first).data());
        taken.push_back(entries[static_cast<std::size_t>(behind)]);
      }
      if (row.other == TOther::kAdd) {
        const auto new_record = static_cast<std::int32_t>(1000 + added.size());
        added.emplace_back(TTestKey{at->first.Value, new_record}, new_record);
        tree_->InsertKey(Key(added.back().first).data(), new_record);
      }
    }
    EXPECT_EQ(met, expected);
    const auto left = static_cast<std::int32_t>(entries.size() - taken.size() + added.size());
    EXPECT_TRUE(VerifyRoot(left, 2000));
    for (const auto& [key, record] : added) tree_->DeleteKey(Key(key).data());
    for (const auto& [key, record] : taken) tree_->InsertKey(Key(key).data(), record);
    ASSERT_EQ(LeafEntries(), entries);
  }
}

}  // namespace
}  // namespace dbe
