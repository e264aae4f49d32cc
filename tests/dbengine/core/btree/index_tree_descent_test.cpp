// Descents whose keys fall into many leaves by turns, as an index on a column of few values
// gets them: each level's memo names another page than the one wanted, so the page comes from
// the cache by lookup or, once the cache let it go, from the file. Whatever the cache holds,
// the tree keeps every key and count, and no page stays pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_page.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace {

constexpr std::int32_t kGroups = 50;
constexpr std::int32_t kRecords = 3000;

struct TDescentRun {
  const char* name;
  std::int32_t cache_pages;  // 0: the engine's default, which holds every page
  bool compressed;
};

class IndexTreeDescentTest : public IndexTreeTest,
                             public ::testing::WithParamInterface<TDescentRun> {};

TEST_P(IndexTreeDescentTest, KeysTakenByTurnsIntoManyLeavesKeepTheTreeWhole) {
  const TDescentRun& run = GetParam();
  MakeTree({false, run.compressed ? kFullCompression : kNoCompression, false});
  LimitCache(run.cache_pages);
  std::vector<TTestKey> model;
  for (std::int32_t record = 1; record <= kRecords; ++record) {
    model.push_back({record % kGroups, record});
    tree_->InsertKey(Key(model.back()).data(), record);
  }
  ExpectTreeHolds(model, kRecords);
  // Every key moves to the next group, in record order: each change takes two leaves.
  for (TTestKey& key : model) {
    const TTestKey moved{key.Value + 1, key.RecordID};
    tree_->ReplaceKey(Key(key).data(), Key(moved).data(), key.RecordID);
    key = moved;
  }
  ExpectTreeHolds(model, kRecords);
  // Removed in record order, most of each group's keys leave from the front of a leaf.
  const auto half = model.begin() + kRecords / 2;
  const std::vector<TTestKey> removed(model.begin(), half);
  model.erase(model.begin(), half);
  for (const TTestKey& key : removed) tree_->DeleteKey(Key(key).data());
  ExpectTreeHolds(model, kRecords);
}

// The file's memos by page number serve only while they name the buffer that holds their
// page: memos made to name another page's buffer under each number, as a buffer taken over for
// another page leaves them, are passed over, and the keys go where they belong.
TEST_P(IndexTreeDescentTest, MemosByNumberThatNameAnotherPagesBufferArePassedOver) {
  const TDescentRun& run = GetParam();
  MakeTree({false, run.compressed ? kFullCompression : kNoCompression, false});
  LimitCache(run.cache_pages);
  std::vector<TTestKey> model;
  const auto mislead_memos = [&] {
    TIndexPageHandle root(file_, kTitleIndex, tree_->RootPage());
    for (std::int32_t number = 1; number <= TIndexFile::kPageMemos; ++number) {
      TBufferMemo memo = file_.Remember(*root);
      if (number == root.Number()) continue;
      memo.Number = number;  // the root's buffer under another number
      file_.PageMemo(number) = memo;
    }
  };
  for (std::int32_t record = 1; record <= kRecords; ++record) {
    model.push_back({record % kGroups, record});
    tree_->InsertKey(Key(model.back()).data(), record);
    if (record % 97 == 0) mislead_memos();
  }
  ExpectTreeHolds(model, kRecords);
  const auto half = model.begin() + kRecords / 2;
  const std::vector<TTestKey> removed(model.begin(), half);
  model.erase(model.begin(), half);
  for (std::size_t n = 0; n < removed.size(); ++n) {
    if (n % 89 == 0) mislead_memos();
    tree_->DeleteKey(Key(removed[n]).data());
  }
  ExpectTreeHolds(model, kRecords);
}

const TDescentRun kDescentRuns[] = {
    {"EveryPageCached", 0, false},
    {"AFewPagesCached", 6, false},
    {"OnePageCached", 1, false},
    {"CompressedLeavesAFewPagesCached", 6, true},
};

INSTANTIATE_TEST_SUITE_P(Caches, IndexTreeDescentTest, ::testing::ValuesIn(kDescentRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbe
