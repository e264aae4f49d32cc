// Inserts and removals whose descents pass pages the cache has written out and holds clean: a
// count that changes on the way down must reach the file as the page's other changes do, so
// that the tree read back from disk alone holds every key and count. In ascending, descending
// and random order, with every page cached or only a few (an exclusive cache then writes pages
// out between changes), compressed leaves and descending indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_page.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace {

constexpr std::int32_t kStartKeys = 3000;  // two levels at least: counts on the way down

enum class TOrder { kAscending, kDescending, kRandom };

struct TWrittenRun {
  const char* name;
  TOrder order;
  bool removals;  // else inserts
  std::int32_t cache_pages;  // 0: the engine's default, which holds every page
  TTreeSettings settings;
};

class IndexTreeWrittenPagesTest : public IndexTreeTest,
                                  public ::testing::WithParamInterface<TWrittenRun> {
 protected:
  // The keys of the leaf level, in the index's order, equal the model's.
  void ExpectLeavesHold(std::vector<TTestKey> model) {
    const bool descending = settings_.Descending;
    std::sort(model.begin(), model.end(), [descending](const TTestKey& a, const TTestKey& b) {
      if (a.Value != b.Value) return descending ? a.Value > b.Value : a.Value < b.Value;
      return a.RecordID < b.RecordID;
    });
    std::vector<TTestKey> keys;
    for (const auto& [key, reference] : LeafEntries()) {
      // A unique index's keys carry no RecordID: the value stands for it there.
      EXPECT_EQ(reference, settings_.Unique ? key.Value : key.RecordID);
      keys.push_back(key);
    }
    EXPECT_EQ(keys, model);
  }
};

TEST_P(IndexTreeWrittenPagesTest, ChangesReadBackFromTheFileHoldEveryKeyAndCount) {
  const TWrittenRun& run = GetParam();
  MakeTree(run.settings);
  LimitCache(run.cache_pages);
  // Even values to start with; the odd ones come in between, or the even ones leave.
  // A key with its record; a unique index's keys carry no RecordID, and refer to the value.
  const auto key_of = [&run](std::int32_t value, std::int32_t record) {
    return run.settings.Unique ? TTestKey{value, 0} : TTestKey{value, record};
  };
  const auto reference_of = [&run](const TTestKey& key) {
    return run.settings.Unique ? key.Value : key.RecordID;
  };
  std::vector<TTestKey> model;
  for (std::int32_t i = 1; i <= kStartKeys; ++i) {
    model.push_back(key_of(2 * i, i));
    tree_->InsertKey(Key(model.back()).data(), reference_of(model.back()));
  }
  // Removals take two keys of every three, so that counts stay to be read back.
  std::vector<TTestKey> changes;
  std::vector<TTestKey> kept;
  for (std::int32_t i = 1; i <= kStartKeys; ++i) {
    if (!run.removals) {
      changes.push_back(key_of(2 * i - 1, kStartKeys + i));
    } else {
      (i % 3 == 0 ? kept : changes).push_back(key_of(2 * i, i));
    }
  }
  if (run.order == TOrder::kDescending) std::reverse(changes.begin(), changes.end());
  if (run.order == TOrder::kRandom) std::shuffle(changes.begin(), changes.end(), std::mt19937(24));
  // Written and clean: no page the descents pass is on the dirty list when they change it.
  file_.FlushBuffers();
  const std::int32_t record_slots = 2 * kStartKeys;
  // A third of the changes, then the cache writes out again, twice: descents keep meeting
  // clean pages.
  const std::size_t part = changes.size() / 3;
  for (std::size_t n = 0; n < changes.size(); ++n) {
    const TTestKey& key = changes[n];
    if (run.removals) {
      tree_->DeleteKey(Key(key).data());
    } else {
      tree_->InsertKey(Key(key).data(), reference_of(key));
    }
    if ((n + 1) % part == 0) file_.FlushBuffers();
  }
  if (run.removals) {
    model = kept;
  } else {
    model.insert(model.end(), changes.begin(), changes.end());
  }
  EXPECT_EQ(PinnedPages(), 0);
  // Every page comes from the file from here on.
  file_.FlushBuffers();
  file_.ClearBuffers();
  ExpectLeavesHold(model);
  EXPECT_TRUE(VerifyRoot(static_cast<std::int32_t>(model.size()), record_slots));
  EXPECT_TRUE(LeavesHoldTheirCounts());
}

constexpr TTreeSettings kPlain{false, kNoCompression, false};
constexpr TTreeSettings kCompressedDescending{false, kFullCompression, true};
constexpr TTreeSettings kUniqueDescending{true, kNoCompression, true};

const TWrittenRun kWrittenRuns[] = {
    {"InsertsAscending", TOrder::kAscending, false, 0, kPlain},
    {"InsertsDescending", TOrder::kDescending, false, 0, kPlain},
    {"InsertsRandom", TOrder::kRandom, false, 0, kPlain},
    {"InsertsRandomOnePageCached", TOrder::kRandom, false, 1, kPlain},
    {"InsertsAscendingEightPagesCached", TOrder::kAscending, false, 8, kPlain},
    {"InsertsRandomCompressedDescending", TOrder::kRandom, false, 8, kCompressedDescending},
    {"InsertsDescendingUniqueDescending", TOrder::kDescending, false, 0, kUniqueDescending},
    {"RemovalsAscending", TOrder::kAscending, true, 0, kPlain},
    {"RemovalsDescending", TOrder::kDescending, true, 0, kPlain},
    {"RemovalsRandomOnePageCached", TOrder::kRandom, true, 1, kPlain},
    {"RemovalsRandomCompressedDescending", TOrder::kRandom, true, 8, kCompressedDescending},
    {"RemovalsAscendingUniqueDescending", TOrder::kAscending, true, 0, kUniqueDescending},
};

INSTANTIATE_TEST_SUITE_P(Orders, IndexTreeWrittenPagesTest, ::testing::ValuesIn(kWrittenRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbe
