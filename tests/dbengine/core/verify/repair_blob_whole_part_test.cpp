// Junk written over BLOB blocks, as a disk fault leaves it: the repair keeps of each value only
// the blocks that read whole, so a value comes back as the part before the damage, or not at
// all, and never with bytes it did not hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_chain.h"
#include "dbengine/core/values/value_bytes.h"
#include "verify_table_fixture.h"

namespace dbe::verify_test {
namespace repair_blob_whole_part_test {

constexpr std::int32_t kRows = 8;
constexpr std::int32_t kChainSlot = 3;  // a ClipBlob of three blocks
constexpr std::int32_t kNextSlot = 4;   // a ClipBlob of one block, right after it in the file
constexpr std::int32_t kChainBytes = 1000;
constexpr std::int32_t kNextBytes = 100;
constexpr std::int32_t kRoom = kBlobBlockSize - 18;
constexpr std::uint8_t kValueByte = 0x5A;  // every byte the fixture's BLOB values hold

std::string Line(const char* finding, std::int32_t slot) {
  return std::string(finding) + " for physical record # " + std::to_string(slot) +
         " (logical record ID of " + std::to_string(slot) + "), error fixed";
}

struct JunkCase {
  const char* name;
  // Where the junk starts: a block of the chain (0-2; 3 is the next value's first block) and
  // the offset from that block's start.
  std::int32_t block;
  std::int32_t offset;
  std::int32_t bytes;
  std::int32_t chain_bytes_kept;  // 0: the value is gone
  bool next_value_kept;
  std::vector<std::string> repair_lines;
};

class RepairBlobWholePartTest : public VerifyTableTest {
 protected:
  RepairBlobWholePartTest() {
    CreateClipTable("Clips", kRows, {{kChainSlot, kChainBytes}, {kNextSlot, kNextBytes}});
  }
  // The block number of the chain's block at the position; 3 is the next value's first block.
  std::int32_t Block(std::int32_t position) const {
    if (position == 3) return layout_.Chains.at(kNextSlot).front();
    return layout_.Chains.at(kChainSlot).at(static_cast<std::size_t>(position));
  }
  // Bytes that no value holds.
  void Junk(std::int64_t from, std::int32_t count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    std::uint32_t seed = 4242u;
    for (std::uint8_t& byte : bytes) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(seed >> 16);
      if (byte == kValueByte) byte = 0xA5;
    }
    PatchFile("Copy.blb", from, bytes);
  }
  // The ClipBlob value of the slot as the engine reads it; nothing when the field is NULL.
  std::optional<std::vector<std::uint8_t>> ClipBlobOf(const std::string& table, std::int32_t slot) {
    TDataCursor cursor(directory_);
    cursor.Open(table, true);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    std::vector<std::uint8_t> index(4);
    std::optional<std::vector<std::uint8_t>> value;
    while (cursor.GetNextRecord(record) == 0) {
      if (cursor.GetField(kIndexField, record, index) || ReadInt32LE(index) != slot) continue;
      const std::span<const std::uint8_t> field(
          record.data() + layout_.FieldOffsets.at(kClipBlobField), 9);
      if (field[0] == 0) break;
      value.emplace();
      EXPECT_EQ(ReadBlobChain(cursor.Table()->BlobFile(), &cursor, ReadInt32LE(field.subspan(1, 4)),
                              ReadInt32LE(field.subspan(5, 4)), *value),
                TChainRead::kDone);
      break;
    }
    return value;
  }
};

TEST_F(RepairBlobWholePartTest, AValueKeepsOnlyTheBlocksBeforeTheJunk) {
  ASSERT_EQ(Block(3), Block(2) + 1) << "the next value does not follow the chain in the file";
  ASSERT_EQ(Block(1), Block(0) + 1);
  ASSERT_EQ(Block(2), Block(1) + 1);
  const std::vector<JunkCase> cases = {
      // The third block's header and the end of the second block's data: only the first block
      // is whole.
      {"over the start of the third block", 1, 18 + 400, 120, kRoom, true,
       {Line("Invalid block size in BLOB file", kChainSlot),
        Line("BLOB size mismatch in BLOB file", kChainSlot)}},
      // Only the third block's link back and the second block's last bytes: the headers the
      // walk reads are sound, but the second block's end is junk.
      {"over the third block's link back", 1, kBlobBlockSize - 12, 16, kRoom, true,
       {Line("BLOB size mismatch in BLOB file", kChainSlot)}},
      // A whole block, header and data: the blocks before it stay.
      {"over the whole second block", 1, 0, kBlobBlockSize, 0, true,
       {Line("Invalid block size in BLOB file", kChainSlot),
        Line("Invalid BLOB offset in BLOB file", kChainSlot)}},
      // The first block's header from its link on: its tag no longer names the value.
      {"over the first block's header", 0, 4, 100, 0, true,
       {Line("Invalid BLOB offset in BLOB file", kChainSlot)}},
      // From the chain's last data bytes into the next value's first block: that value is gone,
      // and this one loses its last block.
      {"from one value into the next", 2, 18 + 4, kBlobBlockSize, 2 * kRoom, false,
       {Line("BLOB size mismatch in BLOB file", kChainSlot),
        Line("Invalid BLOB offset in BLOB file", kNextSlot)}},
      // A link alone, its block's data whole: the block stays (the chain ends there).
      {"over the second block's forward link", 1, 4, 4, 2 * kRoom, true,
       {Line("Invalid intra-block pointer in BLOB file", kChainSlot),
        Line("BLOB size mismatch in BLOB file", kChainSlot)}},
  };
  for (const JunkCase& row : cases) {
    SCOPED_TRACE(row.name);
    CopyTable("Clips", "Copy");
    Junk(BlockOffset(Block(row.block)) + row.offset, row.bytes);
    const TRunReport repair = Run("Copy", false);
    EXPECT_FALSE(repair.Result);
    EXPECT_EQ(repair.Lines, row.repair_lines);
    const TRunReport after = Run("Copy", true);
    EXPECT_TRUE(after.Result);
    EXPECT_TRUE(after.Lines.empty()) << after.Lines.front();

    const std::optional<std::vector<std::uint8_t>> chain = ClipBlobOf("Copy", kChainSlot);
    if (row.chain_bytes_kept == 0) {
      EXPECT_FALSE(chain.has_value());
    } else {
      ASSERT_TRUE(chain.has_value());
      EXPECT_EQ(*chain, std::vector<std::uint8_t>(static_cast<std::size_t>(row.chain_bytes_kept),
                                                  kValueByte));
    }
    const std::optional<std::vector<std::uint8_t>> next = ClipBlobOf("Copy", kNextSlot);
    EXPECT_EQ(next.has_value(), row.next_value_kept);
    if (next && row.next_value_kept) {
      EXPECT_EQ(*next, std::vector<std::uint8_t>(kNextBytes, kValueByte));
    }
    EXPECT_EQ(IndexValues("Copy").size(), static_cast<std::size_t>(kRows));
  }
}

}  // namespace repair_blob_whole_part_test
}  // namespace dbe::verify_test
