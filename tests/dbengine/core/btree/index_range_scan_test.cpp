// The walk over the keys between two full keys: the references in key order, their count, and
// the leaves visited with the first and last entry in range, over titles that run across many
// leaves and bounds that fall on a leaf's first key.
#include "dbengine/core/btree/index_range_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "dbengine/core/format/index_page.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace index_range_scan_test {

constexpr std::int32_t kTitles = 40;
constexpr std::int32_t kKeys = 2400;
constexpr std::int32_t kLastRecordID = std::numeric_limits<std::int32_t>::max();

bool KeyBefore(const TTestKey& a, const TTestKey& b) {
  return a.Value != b.Value ? a.Value < b.Value : a.RecordID < b.RecordID;
}

class IndexRangeScanTest : public IndexTreeTest {
 protected:
  // Each title (NULL among them) holds about 60 keys, so that one title spans several leaves.
  void SetUp() override {
    MakeTree({});
    std::mt19937 random(20261214);
    for (std::int32_t record_id = 1; record_id <= kKeys; ++record_id) {
      const TTestKey key{static_cast<std::int32_t>(random() % (kTitles + 1)) - 1, record_id};
      tree_->InsertKey(Key(key).data(), record_id);
      keys_.push_back(key);
    }
    std::ranges::sort(keys_, KeyBefore);
  }

  // The references of the keys between the bounds, in key order (the reference is the
  // RecordID here).
  std::vector<std::int32_t> Expected(const TTestKey& low, const TTestKey& high) const {
    std::vector<std::int32_t> references;
    for (const TTestKey& key : keys_) {
      if (!KeyBefore(key, low) && !KeyBefore(high, key)) references.push_back(key.RecordID);
    }
    return references;
  }

  // The first key of the leaf after the first one, which its parent holds as a separator.
  TTestKey SecondLeafFirstKey() {
    std::int32_t number = tree_->RootPage();
    while (true) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      if (IsLeafPageType(page->PageType())) {
        number = page->NextPage();
        break;
      }
      number = page->GetReference(1);
    }
    TIndexPageHandle second(file_, kTitleIndex, number);
    return Decode(second->GetEntryKey(1));
  }

  std::vector<TTestKey> keys_;
};

TEST_F(IndexRangeScanTest, GivesTheKeysBetweenTheBoundsInKeyOrder) {
  const TTestKey separator = SecondLeafFirstKey();
  struct Case {
    const char* name;
    TTestKey low;
    TTestKey high;
  } const cases[] = {
      {"one title over several leaves", {7, 0}, {7, kLastRecordID}},
      {"the NULL titles", {-1, 0}, {-1, kLastRecordID}},
      {"several titles", {3, 0}, {12, kLastRecordID}},
      {"from and to keys inside titles", {5, 1000}, {9, 2000}},
      {"every key", {-1, 0}, {kTitles, kLastRecordID}},
      {"from a leaf's first key", separator, {kTitles, kLastRecordID}},
      {"up to a leaf's first key", {-1, 0}, separator},
      {"only a leaf's first key", separator, separator},
      {"past the last key", {kTitles + 1, 0}, {kTitles + 9, kLastRecordID}},
      {"the low bound above the high one", {9, 0}, {8, kLastRecordID}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::vector<std::uint8_t> low = Key(row.low);
    const std::vector<std::uint8_t> high = Key(row.high);
    const std::vector<std::int32_t> expected = Expected(row.low, row.high);

    std::vector<std::int32_t> scanned;
    ScanKeyRange(file_, *layout_, low.data(), high.data(),
                 [&scanned](std::int32_t reference) { scanned.push_back(reference); });
    EXPECT_EQ(scanned, expected);
    EXPECT_EQ(CountKeyRange(file_, *layout_, low.data(), high.data()),
              static_cast<std::int32_t>(expected.size()));

    // Every leaf visited holds keys of the range, from its first entry on after the first leaf.
    std::int32_t leaves = 0;
    std::size_t keys = 0;
    ScanKeyRangeLeaves(file_, *layout_, low.data(), high.data(),
                       [&](TPage& leaf, std::int32_t first, std::int32_t last) {
                         EXPECT_LE(first, last);
                         EXPECT_LE(last, leaf.EntryCount());
                         if (leaves++ > 0) {
                           EXPECT_EQ(first, 1);
                         }
                         keys += static_cast<std::size_t>(last - first + 1);
                       });
    EXPECT_EQ(keys, expected.size());
  }
}

}  // namespace index_range_scan_test
}  // namespace dbe
