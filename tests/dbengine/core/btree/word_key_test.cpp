// A word key orders entries as memcmp does over its length, whatever lies past the length.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "dbengine/core/btree/word_key.h"

namespace dbe {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(WordKeyTest, ComparesAsUnsignedBytesOverTheLength) {
  using TBytes = std::array<std::uint8_t, 16>;
  const TBytes base = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char* name;
    std::int32_t length;
    std::vector<std::pair<std::size_t, std::uint8_t>> changes;  // the entry's bytes that differ
  } cases[] = {
      {"equal, one byte", 1, {}},
      {"equal, sixteen bytes", 16, {}},
      {"a high bit sorts above", 1, {{0, 0x80}}},
      {"below in the last byte of the first word", 8, {{7, 0}}},
      {"above in the last byte of the first word", 8, {{7, 0xFF}}},
      {"past the length of the first word", 7, {{7, 0xFF}}},
      {"below in the first byte of the second word", 9, {{8, 0}}},
      {"above in the last of sixteen", 16, {{15, 0xFF}}},
      {"past a length within the second word", 12, {{12, 0}}},
      {"the first word decides before the second", 16, {{3, 0}, {15, 0xFF}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TBytes entry = base;
    for (const auto& [at, byte] : row.changes) entry[at] = byte;
    // The key alone, in a buffer of its length: nothing past it is read.
    const std::vector<std::uint8_t> key(base.begin(), base.begin() + row.length);
    const TWordKey word_key(key.data(), row.length);
    EXPECT_EQ(word_key.Compare(entry.data()),
              Sign(std::memcmp(entry.data(), key.data(), static_cast<std::size_t>(row.length))));
  }
}

}  // namespace
}  // namespace dbe
