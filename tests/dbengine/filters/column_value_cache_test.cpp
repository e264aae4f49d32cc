// The kept column values of a cursor's filter scans: rows give back what was kept, a new field
// empties the rows, rows past a row's limit or the budget are refused, the budget follows the
// machine's memory and a row takes little beside its values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "dbengine/filters/column_value_cache.h"

namespace dbe::testing {
namespace {

using TValue = TColumnValueCache::TValue;

// Literals and strings that outlive the cache's use of them.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string TextOf(const TValue& value) {
  return std::string(value.Bytes.begin(), value.Bytes.end());
}

TEST(ColumnValueCacheTest, KeptRowsGiveBackTheirValues) {
  const std::string with_zero("a\0b", 3);
  const std::string memo(5000, 'm');
  const struct {
    const char* name;
    std::vector<TValue> values;
  } cases[] = {
      {"texts", {{false, BytesOf("river")}, {false, BytesOf("stone amber")}}},
      {"NULL and empty", {{true, {}}, {false, {}}}},
      {"bytes with a zero and a long memo", {{false, BytesOf(with_zero)}, {false, BytesOf(memo)}}},
  };
  TColumnValueCache cache;
  const std::vector<std::uint16_t> fields = {7, 3};
  cache.Cover(fields);
  ASSERT_EQ(cache.Fields().size(), 2u);
  EXPECT_EQ(cache.PositionOf(3), 0u);
  EXPECT_EQ(cache.PositionOf(7), 1u);
  EXPECT_FALSE(cache.PositionOf(5).has_value());
  std::int32_t slot = 1;
  for (const auto& row : cases) ASSERT_TRUE(cache.Keep(slot++, row.values)) << row.name;
  ASSERT_TRUE(cache.KeepDeleted(slot));
  slot = 1;
  std::vector<TValue> values;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::optional<TColumnValueCache::TRow> kept = cache.Find(slot++);
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->Deleted());
    kept->Values(values);
    ASSERT_EQ(values.size(), row.values.size());
    for (std::size_t i = 0; i < row.values.size(); ++i) {
      EXPECT_EQ(values[i].IsNull, row.values[i].IsNull);
      EXPECT_EQ(TextOf(values[i]), TextOf(row.values[i]));
    }
  }
  ASSERT_TRUE(cache.Find(slot).has_value());
  EXPECT_TRUE(cache.Find(slot)->Deleted());
  cache.Find(slot)->Values(values);
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(cache.Find(0).has_value());
  EXPECT_FALSE(cache.Find(slot + 1).has_value());
  EXPECT_GT(cache.SizeBytes(), 0);
}

TEST(ColumnValueCacheTest, ANewFieldEmptiesTheRowsAndKeptFieldsKeepThem) {
  TColumnValueCache cache;
  const std::vector<std::uint16_t> first = {2, 4};
  cache.Cover(first);
  const std::vector<TValue> values = {{false, BytesOf("x")}, {false, BytesOf("y")}};
  ASSERT_TRUE(cache.Keep(1, values));

  const std::vector<std::uint16_t> some_kept = {4};
  cache.Cover(some_kept);
  EXPECT_TRUE(cache.Find(1).has_value());

  const std::vector<std::uint16_t> one_new = {4, 9};
  cache.Cover(one_new);
  EXPECT_FALSE(cache.Find(1).has_value());
  EXPECT_EQ(std::vector<std::uint16_t>(cache.Fields().begin(), cache.Fields().end()),
            (std::vector<std::uint16_t>{2, 4, 9}));
  // A row of the wrong width is no row.
  EXPECT_FALSE(cache.Keep(1, values));
}

TEST(ColumnValueCacheTest, RowsPastTheirLimitOrTheBudgetAreNotKept) {
  constexpr std::int64_t kBudget = 4 * TColumnValueCache::kChunkBytes;
  TColumnValueCache cache(kBudget);
  EXPECT_EQ(cache.BudgetBytes(), kBudget);
  const std::vector<std::uint16_t> fields = {1};
  cache.Cover(fields);
  const std::string too_long(TColumnValueCache::kRowLimitBytes, 't');
  EXPECT_FALSE(cache.Keep(1, std::vector<TValue>{{false, BytesOf(too_long)}}));
  EXPECT_FALSE(cache.Find(1).has_value());

  const std::string large(TColumnValueCache::kRowLimitBytes / 2, 'l');
  const std::vector<TValue> row = {{false, BytesOf(large)}};
  std::int32_t slot = 1;
  while (cache.Keep(slot, row)) ++slot;
  EXPECT_LE(cache.SizeBytes(), kBudget + std::int64_t{slot} * 4 * 2);
  EXPECT_GT(slot, 500);
  EXPECT_FALSE(cache.Find(slot).has_value());
  EXPECT_TRUE(cache.Find(slot - 1).has_value());
  // A deleted record takes no room of the budget.
  EXPECT_TRUE(cache.KeepDeleted(slot));
  EXPECT_TRUE(cache.Find(slot)->Deleted());

  cache.Clear();
  EXPECT_FALSE(cache.Find(1).has_value());
  EXPECT_TRUE(cache.Keep(1, row));
}

// A million clips' search texts (about 230 MB) fit the budget of a machine of 4 GB or more, and
// no machine gets less than the floor.
TEST(ColumnValueCacheTest, TheBudgetIsSizedFromTheMachinesMemory) {
  const std::int64_t budget = TColumnValueCache::DefaultBudgetBytes();
  EXPECT_GE(budget, TColumnValueCache::kMinBudgetBytes);
  EXPECT_LE(budget, TColumnValueCache::kMaxBudgetBytes);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const std::int64_t machine = std::int64_t{pages} * sysconf(_SC_PAGESIZE);
  if (machine >= (std::int64_t{4} << 30)) {
    EXPECT_GE(budget, std::int64_t{256} << 20);
  }
  EXPECT_EQ(TColumnValueCache().BudgetBytes(), budget);
  EXPECT_EQ(TColumnValueCache(std::int64_t{1} << 40).BudgetBytes(),
            TColumnValueCache::kMaxBudgetBytes);
}

// A row costs its values' bytes and, per value, one byte for a NULL or a short value and two for
// a value of up to 16 KB: the kept texts of a large table stay close to their own size.
TEST(ColumnValueCacheTest, RowsTakeLittleBesideTheirValues) {
  const std::string text(200, 't');
  const struct {
    const char* name;
    std::vector<TValue> values;
    std::int64_t row_bytes;
  } cases[] = {
      {"a short text and a NULL", {{false, BytesOf("river")}, {true, {}}}, 5 + 1 + 1},
      {"an empty text and a long one", {{false, {}}, {false, BytesOf(text)}}, 1 + 200 + 2},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TColumnValueCache cache(TColumnValueCache::kMinBudgetBytes);
    const std::vector<std::uint16_t> fields = {1, 2};
    cache.Cover(fields);
    for (std::int32_t slot = 1; slot <= 1000; ++slot) ASSERT_TRUE(cache.Keep(slot, row.values));
    EXPECT_EQ(cache.RowBytes(), 1000 * row.row_bytes);
    std::vector<TValue> values;
    cache.Find(1000)->Values(values);
    ASSERT_EQ(values.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(values[i].IsNull, row.values[i].IsNull);
      EXPECT_EQ(TextOf(values[i]), TextOf(row.values[i]));
    }
  }
}

}  // namespace
}  // namespace dbe::testing
