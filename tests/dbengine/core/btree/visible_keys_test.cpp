// A visible-key list that holds only its first keys asks its source for more only as far as a
// read needs, finds the rest before any change, and starts over when the source says so.
#include "dbengine/core/btree/visible_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dbe {
namespace {

constexpr std::int32_t kKeySize = 1;

// Gives keys 10, 20, 30 ... (record = key), a given number per call; counts what it was asked.
class TCountingSource final : public TVisibleKeySource {
 public:
  TCountingSource(std::int32_t keys, std::int32_t per_call) : keys_(keys), per_call_(per_call) {}

  TFound FindMore(std::int32_t more, const TAdd& add) override {
    ++calls;
    if (start_over) {
      start_over = false;
      next_ = 0;
      return TFound::kStartedOver;
    }
    for (std::int32_t given = 0; next_ < keys_ && given < std::max(more, per_call_); ++given) {
      const auto key = static_cast<std::uint8_t>(10 * (next_ + 1));
      add(&key, key);
      ++next_;
    }
    return next_ == keys_ ? TFound::kAll : TFound::kMore;
  }

  std::int32_t calls = 0;
  bool start_over = false;
  std::int32_t keys_;

 private:
  std::int32_t per_call_;
  std::int32_t next_ = 0;
};

TEST(VisibleKeysTest, AReadFindsOnlyAsFarAsItsPosition) {
  TCountingSource source(10, 2);
  TVisibleKeys keys;
  keys.Reset(0, kKeySize);
  keys.FindLater(10, &source);
  EXPECT_EQ(keys.Count(), 10);
  EXPECT_EQ(source.calls, 0);
  EXPECT_EQ(*keys.Key(1), 10);
  EXPECT_EQ(source.calls, 1);
  EXPECT_EQ(keys.Record(2), 20);
  EXPECT_EQ(source.calls, 1);
  EXPECT_FALSE(keys.Complete());
  EXPECT_EQ(keys.Record(10), 100);
  EXPECT_TRUE(keys.Complete());
}

TEST(VisibleKeysTest, AChangeFindsTheRestFirst) {
  TCountingSource source(6, 1);
  TVisibleKeys keys;
  keys.Reset(0, kKeySize);
  keys.FindLater(6, &source);
  ASSERT_EQ(*keys.Key(1), 10);
  EXPECT_TRUE(keys.RemoveRecord(50));
  EXPECT_TRUE(keys.Complete());
  const std::vector<std::int32_t> records(keys.Records().begin(), keys.Records().end());
  EXPECT_EQ(records, (std::vector<std::int32_t>{10, 20, 30, 40, 60}));
}

TEST(VisibleKeysTest, AStartOverOrAnotherCountChangesTheGeneration) {
  TCountingSource source(4, 1);
  TVisibleKeys keys;
  keys.Reset(0, kKeySize);
  keys.FindLater(5, &source);  // one more promised than the source has
  ASSERT_EQ(keys.Record(1), 10);
  const std::uint64_t before = keys.Generation();
  source.start_over = true;
  EXPECT_EQ(keys.Record(2), 20);
  EXPECT_NE(keys.Generation(), before);
  EXPECT_TRUE(keys.Complete());
  EXPECT_EQ(keys.Count(), 4);
  EXPECT_EQ(keys.Record(5), 0);  // past the keys found: no record
}

}  // namespace
}  // namespace dbe
