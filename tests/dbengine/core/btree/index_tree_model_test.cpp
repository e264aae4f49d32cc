// Random inserts, refused inserts, removals and replacements against a plain model of the keys,
// in runs that a write operation keeps and then commits or rolls back, with the cache flushed or
// emptied between runs: whatever memos the descents left, the tree holds exactly the model's
// keys, its counts and separators verify, and no page stays pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_page.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace {

constexpr std::int32_t kModelPasses = 90;
constexpr std::int32_t kChangesPerPass = 60;
constexpr std::int32_t kModelValues = 300;  // few values: keys meet in the same leaves by turns

struct TModelRun {
  const char* name;
  std::int32_t cache_pages;  // 0: the engine's default, which holds every page
  bool compressed;
  std::int32_t depth;  // the levels the tree reaches at its fullest
};

class IndexTreeModelTest : public IndexTreeTest, public ::testing::WithParamInterface<TModelRun> {
 protected:
  // Levels from the root to the leaves; 0 for an empty index.
  std::int32_t Depth() {
    std::int32_t depth = 0;
    for (std::int32_t number = tree_->RootPage(); number != 0 && depth < kMaxTreeDepth;) {
      ++depth;
      TIndexPageHandle page(file_, kTitleIndex, number);
      number = IsLeafPageType(page->PageType()) ? 0 : page->GetReference(1);
    }
    return depth;
  }
};

TEST_P(IndexTreeModelTest, RandomChangesKeptOrRolledBackMatchTheModel) {
  const TModelRun& run = GetParam();
  MakeTree({false, run.compressed ? kFullCompression : kNoCompression, false});
  LimitCache(run.cache_pages);
  std::mt19937 random(20261216);
  const auto below = [&random](std::int32_t bound) {
    return std::uniform_int_distribution<std::int32_t>(0, bound - 1)(random);
  };
  const auto any_of = [&below](const std::vector<TTestKey>& keys) {
    return static_cast<std::size_t>(below(static_cast<std::int32_t>(keys.size())));
  };
  std::vector<TTestKey> model;
  std::int32_t next_record = 1;
  const std::int32_t record_slots = kModelPasses * kChangesPerPass + 1;
  std::int32_t deepest = 0;
  bool shrank = false;
  for (std::int32_t pass = 0; pass < kModelPasses; ++pass) {
    SCOPED_TRACE("run " + std::to_string(pass));
    // One run in three is a write operation that fails, one in three one that succeeds.
    const std::int32_t kind = pass % 3;
    const std::vector<TTestKey> model_before = model;
    if (kind != 0) file_.BeginPreImages();
    // Runs that fill the tree first, then runs that empty it, then mixed ones that fill it
    // again: splits, merges, freed leaves and new or shrunk roots all come by. Shares in twentieths: inserts, refused
    // inserts and removals; replacements take the rest.
    const std::int32_t phase = pass * 3 / kModelPasses;
    const std::int32_t inserts = phase == 0 ? 17 : phase == 1 ? 1 : 8;
    const std::int32_t refused = inserts + 1;
    const std::int32_t removals = refused + (phase == 0 ? 1 : phase == 1 ? 18 : 5);
    for (std::int32_t change = 0; change < kChangesPerPass; ++change) {
      const std::int32_t choice = below(20);
      if (model.empty() || choice < inserts) {
        const TTestKey key{below(kModelValues), next_record++};
        tree_->InsertKey(Key(key).data(), key.RecordID);
        model.push_back(key);
      } else if (choice < refused) {
        // The exact key is there: nothing changes.
        const TTestKey& key = model[any_of(model)];
        EXPECT_FALSE(tree_->InsertNewKey(Key(key).data(), key.RecordID));
      } else if (choice < removals) {
        const auto at = model.begin() + static_cast<std::ptrdiff_t>(any_of(model));
        tree_->DeleteKey(Key(*at).data());
        model.erase(at);
      } else {
        TTestKey& key = model[any_of(model)];
        // Mostly a near value, as an update that adds one gives; now and then a far one.
        const std::int32_t value = below(4) == 0
                                       ? below(kModelValues)
                                       : std::min(kModelValues - 1, key.Value + 1 + below(2));
        const TTestKey moved{value, key.RecordID};
        tree_->ReplaceKey(Key(key).data(), Key(moved).data(), key.RecordID);
        key = moved;
      }
    }
    if (kind == 1) {
      file_.RollbackPreImages();
      model = model_before;
    } else if (kind == 2) {
      file_.CommitPreImages();
    }
    ExpectTreeHolds(model, record_slots);
    const std::int32_t depth = Depth();
    if (depth < deepest) shrank = true;
    deepest = std::max(deepest, depth);
    // Between runs the cache now and then writes its pages out or lets every page go, so that
    // memos of the pages they named no longer answer.
    if (pass % 5 == 3) file_.FlushBuffers();
    if (pass % 7 == 5) {
      file_.FlushBuffers();
      file_.ClearBuffers();
    }
    if (HasFailure()) return;
  }
  // The root grew past one level of inner pages, and shrank back as the keys left.
  EXPECT_EQ(deepest, run.depth);
  EXPECT_TRUE(shrank);
}

const TModelRun kModelRuns[] = {
    {"EveryPageCached", 0, false, 3},
    {"EightPagesCached", 8, false, 3},
    {"OnePageCached", 1, false, 3},
    {"CompressedLeavesEightPagesCached", 8, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Caches, IndexTreeModelTest, ::testing::ValuesIn(kModelRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbe
