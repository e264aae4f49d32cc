// Replacing a key leaves every page of the tree exactly as removing the old key and inserting
// the new one do (the room before a page's first entry apart, which nothing reads or stores):
// in its own leaf either way, across to a neighbour leaf or another subtree, at a leaf's first
// key, with a leaf emptied or split, on plain and compressed indexes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "dbengine/core/btree/index_tree.h"
#include "index_tree_fixture.h"

namespace dbe {

// Prints the page, so that a failed comparison shows which one differs.
void PrintTo(const TPageState& page, std::ostream* out) { *out << "page " << page.Number; }

namespace {

constexpr std::int32_t kKeys = 2000;  // titles 10, 20, .. with RecordIDs 1, 2, ..: three levels

class IndexTreeReplaceTest : public IndexTreeTest {
 protected:
  void Build(const TTreeSettings& settings) {
    if (file_.Opened) file_.Close();
    std::filesystem::remove(file_.FileName);
    MakeTree(settings);
    for (std::int32_t n = 1; n <= kKeys; ++n) tree_->InsertKey(Key({n * 10, n}).data(), n);
  }
  // The first title of each leaf, left to right.
  std::vector<std::int32_t> LeafFirstValues() {
    std::vector<std::int32_t> firsts;
    std::int32_t number = FirstLeaf();
    while (number != 0) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      firsts.push_back(Decode(page->GetEntryKey(1)).Value);
      number = page->NextPage();
    }
    return firsts;
  }
  std::int32_t Depth() {
    std::int32_t depth = 1;
    for (std::int32_t number = tree_->RootPage();; ++depth) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      if (IsLeafPageType(page->PageType())) return depth;
      number = page->GetReference(1);
    }
  }
};

// The trees the moves run over. A descending index compares field by field, and its moves go
// the other way.
const std::pair<const char*, TTreeSettings> kSettings[] = {
    {"plain", {}},
    {"compressed", {false, kFullCompression, false}},
    {"descending", {false, kNoCompression, true}},
};

// A move of one key: old title and RecordID to the new title, the record staying.
struct TMove {
  std::int32_t OldValue;
  std::int32_t NewValue;
};

TEST_F(IndexTreeReplaceTest, LeavesThePagesAsARemovalAndAnInsertDo) {
  struct Row {
    const char* name;
    // From the first titles of the leaves: keys removed first, then the moves.
    std::function<std::vector<std::int32_t>(const std::vector<std::int32_t>&)> removed;
    std::function<std::vector<TMove>(const std::vector<std::int32_t>&)> moves;
  };
  const auto none = [](const std::vector<std::int32_t>&) { return std::vector<std::int32_t>{}; };
  const auto one = [](std::int32_t old_offset, std::int32_t old_leaf, std::int32_t new_offset,
                      std::int32_t new_leaf) {
    return [=](const std::vector<std::int32_t>& f) {
      return std::vector<TMove>{{f[old_leaf] + old_offset, f[new_leaf] + new_offset}};
    };
  };
  const Row rows[] = {
      {"inside one leaf", none, one(20, 3, 25, 3)},
      {"a leaf's first key, the new one before its successor", none, one(0, 3, 5, 3)},
      {"a leaf's first key, the new one further in", none, one(0, 3, 35, 3)},
      {"the new key below the old in its leaf", none, one(30, 3, 5, 3)},
      {"into the next leaf", none, one(20, 3, 5, 4)},
      {"into the leaf before", none, one(20, 4, 15, 3)},
      {"to the first place of the next leaf", none, one(20, 3, -5, 4)},
      {"a leaf's last key to its second place", none, one(-10, 4, 5, 3)},
      {"a leaf's first key to its last place", none, one(0, 3, -5, 4)},
      {"a leaf's first key to a few places before its end", none, one(0, 3, -35, 4)},
      {"to the place it leaves", none, one(20, 3, 21, 3)},
      // The first leaf's titles ascend from f[0] on, or descend.
      {"to the first place of the first leaf", none,
       [](const std::vector<std::int32_t>& f) {
         const std::int32_t way = f[1] > f[0] ? 1 : -1;
         return std::vector<TMove>{{f[0] + 20 * way, f[0] - 9 * way}};
       }},
      {"the first key of the first leaf further in", none,
       [](const std::vector<std::int32_t>& f) {
         const std::int32_t way = f[1] > f[0] ? 1 : -1;
         return std::vector<TMove>{{f[0], f[0] + 25 * way}};
       }},
      {"across the tree", none, one(20, 1, 5, 30)},
      {"below every key", none, one(20, 30, -9, 0)},
      {"past the last key", none,
       [](const std::vector<std::int32_t>&) { return std::vector<TMove>{{3000, 99999}}; }},
      {"the only key of its leaf: the leaf goes",
       [](const std::vector<std::int32_t>& f) {
         std::vector<std::int32_t> removed;
         for (std::int32_t value = f[5] + 10; value < f[6]; value += 10) removed.push_back(value);
         return removed;
       },
       one(0, 5, 5, 8)},
      {"the same, moved across the tree",
       [](const std::vector<std::int32_t>& f) {
         std::vector<std::int32_t> removed;
         for (std::int32_t value = f[5] + 10; value < f[6]; value += 10) removed.push_back(value);
         return removed;
       },
       one(0, 5, 5, 40)},
      {"many into one leaf: it splits", none,
       [](const std::vector<std::int32_t>& f) {
         std::vector<TMove> moves;
         for (std::int32_t i = 0; i < 80; ++i) moves.push_back({f[20] + 10 * i, f[2] + 5});
         return moves;
       }},
  };
  for (const auto& [setting_name, setting] : kSettings) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", " + setting_name);
      const auto run = [&, &setting = setting](bool replace) {
        Build(setting);
        const std::vector<std::int32_t> firsts = LeafFirstValues();
        EXPECT_GE(Depth(), 3);
        EXPECT_GT(firsts.size(), 40u);
        if (firsts.size() <= 40u) return std::pair(std::vector<TPageState>{}, 0);
        const std::vector<std::int32_t> removed = row.removed(firsts);
        for (const std::int32_t value : removed) {
          tree_->DeleteKey(Key({value, value / 10}).data());
        }
        for (const TMove& move : row.moves(firsts)) {
          const auto old_key = Key({move.OldValue, move.OldValue / 10});
          const auto new_key = Key({move.NewValue, move.OldValue / 10});
          if (replace) {
            tree_->ReplaceKey(old_key.data(), new_key.data(), move.OldValue / 10);
          } else {
            tree_->DeleteKey(old_key.data());
            tree_->InsertKey(new_key.data(), move.OldValue / 10);
          }
        }
        EXPECT_TRUE(VerifyRoot(kKeys - static_cast<std::int32_t>(removed.size()), kKeys + 1));
        return std::pair(PageStates(false, false), file_.GetFreePage());
      };
      const auto expected = run(false);
      EXPECT_EQ(run(true), expected);
    }
  }
}

// A run of replacements that keeps one descent hint from each to the next leaves the pages as
// removals and inserts do, whether the hint holds, points one entry short of the way (keys met
// leaf after leaf), or is wrong or out of every page's range.
TEST_F(IndexTreeReplaceTest, AKeptHintLeavesThePagesAsRemovalsAndInsertsDo) {
  struct Row {
    const char* name;
    std::function<std::vector<TMove>(const std::vector<std::int32_t>&)> moves;
    std::int32_t stale_position;  // the hint's entries before the first move (0: no hint kept)
  };
  // Leaves first to last (step 1) or back (step -1): each one's first key, to where make puts it.
  const auto leaf_after_leaf = [](std::int32_t step, std::function<TMove(
                                      const std::vector<std::int32_t>&, std::size_t)> make) {
    return [=](const std::vector<std::int32_t>& f) {
      std::vector<TMove> moves;
      for (std::size_t i = step > 0 ? 2 : 30; i >= 2 && i <= 30; i += step) {
        moves.push_back(make(f, i));
      }
      return moves;
    };
  };
  // The titles ascend from f[0] on, or descend.
  const auto way = [](const std::vector<std::int32_t>& f) { return f[1] > f[0] ? 1 : -1; };
  const auto to_own_end = [=](const std::vector<std::int32_t>& f, std::size_t i) {
    return TMove{f[i], f[i + 1] - 5 * way(f)};
  };
  const auto into_next = [=](const std::vector<std::int32_t>& f, std::size_t i) {
    return TMove{f[i], f[i + 1] + 5 * way(f)};
  };
  const auto across = [=](const std::vector<std::int32_t>& f, std::size_t i) {
    return TMove{f[i] + 20 * way(f), f[(i * 7) % 40] + 5};
  };
  const Row rows[] = {
      {"leaf after leaf, each first key to its own end", leaf_after_leaf(1, to_own_end), 1},
      {"leaf after leaf, each first key into the next leaf", leaf_after_leaf(1, into_next), 1},
      {"back leaf by leaf", leaf_after_leaf(-1, into_next), 1},
      {"across the tree", leaf_after_leaf(1, across), 1},
      {"a hint past every page's entries", leaf_after_leaf(1, to_own_end), 9999},
      {"each key in turn of one leaf",
       [=](const std::vector<std::int32_t>& f) {
         std::vector<TMove> moves;
         for (std::int32_t value = f[10]; value != f[11]; value += 10 * way(f)) {
           moves.push_back({value, f[12] + 5});
         }
         return moves;
       },
       1},
  };
  for (const auto& [setting_name, setting] : kSettings) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", " + setting_name);
      // The pages, the free list, and the entries each old key's descent took: the kept hint
      // holds those of a removal's descent without a hint.
      using Ways = std::vector<std::vector<std::int32_t>>;
      const auto run = [&, &setting = setting](bool replace) {
        Build(setting);
        const std::vector<std::int32_t> firsts = LeafFirstValues();
        EXPECT_GT(firsts.size(), 40u);
        if (firsts.size() <= 40u) return std::tuple(std::vector<TPageState>{}, 0, Ways{});
        TIndexTree::TDescentHint hint;
        hint.Levels = TIndexTree::TDescentHint::kLevels;
        hint.Positions.fill(row.stale_position);
        Ways ways;
        for (const TMove& move : row.moves(firsts)) {
          const auto old_key = Key({move.OldValue, move.OldValue / 10});
          const auto new_key = Key({move.NewValue, move.OldValue / 10});
          TIndexTree::TDescentHint taken;
          if (replace) {
            tree_->ReplaceKey(old_key.data(), new_key.data(), move.OldValue / 10, &hint);
            taken = hint;
          } else {
            tree_->DeleteKey(old_key.data(), {}, 0, &taken);
            tree_->InsertKey(new_key.data(), move.OldValue / 10);
          }
          ways.emplace_back(taken.Positions.begin(), taken.Positions.begin() + taken.Levels);
        }
        EXPECT_TRUE(VerifyRoot(kKeys, kKeys + 1));
        return std::tuple(PageStates(false, false), file_.GetFreePage(), ways);
      };
      const auto expected = run(false);
      EXPECT_EQ(run(true), expected);
    }
  }
}

// An absent old key is damage: the counts the descent changed are put back first.
TEST_F(IndexTreeReplaceTest, AnAbsentKeyLeavesEveryPageAsItWas) {
  for (const std::int32_t new_value : {25, 19995}) {
    SCOPED_TRACE(new_value);
    Build({});
    const std::vector<TPageState> before = PageStates(false);
    EXPECT_EQ(CodeOf([&] {
                tree_->ReplaceKey(Key({15, 1}).data(), Key({new_value, 1}).data(), 1);
              }),
              LEDRA_INDEXCORRUPT);
    EXPECT_EQ(PageStates(false), before);
  }
}

}  // namespace
}  // namespace dbe
