// What a table's BLOB reads teach its next first reads: each field's last value size, and the
// value of another field read from the blocks right behind it.
#include "dbengine/core/format/blob_read_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace dbe {
namespace {

// One NoteRead call. A value fills blocks first_block to first_block + blocks - 1, so {3, 1, 5}
// ends at block 5 and only a read that starts at block 6 lies right behind it.
struct ReadNote {
  std::int32_t field;
  std::int32_t first_block;
  std::int32_t blocks;
};

TEST(BlobReadPatternTest, AFieldsFirstReadTakesWhatFollowedItsLastValue) {
  struct Row {
    const char* name;
    std::vector<ReadNote> reads;
    std::int32_t field;
    std::int32_t blocks;  // BlocksWithFollower
  };
  // In "learnt again" field 4's 2 blocks first make the answer for field 3 5 + 2 = 7; field 3's
  // next value at blocks 20 to 24 is then followed by 3 blocks at 25, so the answer becomes 5 + 3
  // = 8.
  const Row rows[] = {
      {"nothing read", {}, 3, 0},
      {"no field", {{0, 1, 5}}, 0, 0},
      {"the field's last value", {{3, 1, 5}}, 3, 5},
      {"the last of several values", {{3, 1, 5}, {3, 40, 2}}, 3, 2},
      {"another field right behind", {{3, 1, 5}, {4, 6, 2}}, 3, 7},
      {"the follower itself has none", {{3, 1, 5}, {4, 6, 2}}, 4, 2},
      {"another field with a gap", {{3, 1, 5}, {4, 7, 2}}, 3, 5},
      {"another field before it", {{3, 10, 5}, {4, 8, 2}}, 3, 5},
      {"the same field right behind", {{3, 1, 5}, {3, 6, 5}}, 3, 5},
      {"a later read elsewhere ends it", {{3, 1, 5}, {4, 6, 2}, {3, 20, 5}, {3, 40, 5}}, 3, 5},
      {"learnt again", {{3, 1, 5}, {4, 6, 2}, {3, 20, 5}, {4, 25, 3}}, 3, 8},
      {"a read of no field ends it", {{3, 1, 5}, {4, 6, 2}, {3, 20, 5}, {0, 25, 2}}, 3, 5},
      {"no field between keeps nothing", {{3, 1, 5}, {0, 6, 2}, {4, 8, 2}}, 3, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new pattern for each row, since what one row teaches would change the next.
    TBlobReadPattern pattern;
    for (const ReadNote& read : row.reads) pattern.NoteRead(read.field, read.first_block, read.blocks);
    EXPECT_EQ(pattern.BlocksWithFollower(row.field), row.blocks);
  }
}

TEST(BlobReadPatternTest, ValueBlocksAreTheFieldsLastValueAlone) {
  TBlobReadPattern pattern;
  pattern.NoteRead(3, 1, 5);
  pattern.NoteRead(4, 6, 2);
  // Field 4 lies right behind field 3, yet its 2 blocks are not added here; zero, negative numbers
  // and fields never read give 0.
  EXPECT_EQ(pattern.ValueBlocks(3), 5);
  EXPECT_EQ(pattern.ValueBlocks(4), 2);
  EXPECT_EQ(pattern.ValueBlocks(0), 0);
  EXPECT_EQ(pattern.ValueBlocks(-1), 0);
  EXPECT_EQ(pattern.ValueBlocks(9), 0);
}

}  // namespace
}  // namespace dbe
