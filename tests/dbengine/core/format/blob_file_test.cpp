// The BLOB file on disk: the creation bytes, the checks at open, verification and repair of
// damaged files, blocks through the cache (plain and encrypted), transfers beyond a block's room
// and the free-block list.
#include "dbengine/core/format/blob_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/format/blob_block.h"
#include "table_file_harness.h"
#include "table_fixtures.h"

namespace dbe {
namespace blob_file_test {

using namespace table_fixtures;

// Runs each test on one TBlobFile over the harness's table. A test calls Create first; the
// constructor only names the file. WriteValue and ReadValue build and follow chains block by block
// through the cache, so the tests exercise the file class without the chain reader and writer.
class BlobFileTest : public TableFileHarness {
 protected:
  BlobFileTest() { file_.FileName = PathOf(".blb"); }
  ~BlobFileTest() override {
    if (file_.Opened) file_.Close();
  }

  // Leaves the file open with a header and no blocks. Block size and encryption are set before
  // anything is written, because an encrypted table's header is encrypted too.
  void Create(std::int32_t block_size = 512, bool encrypted = false) {
    file_.BlockSize = block_size;
    file_.Encrypted = encrypted;
    file_.CreateFile();
    file_.WriteHeader(true);
    file_.ResetBuffers();
  }

  void Reopen() {
    file_.Close();
    file_.Open();
  }

  // A value written as a chain the way a cursor writes it: one block taken per piece.
  std::vector<std::int32_t> WriteValue(const std::string& value, std::int32_t tag) {
    // The blocks stay held until the whole chain is linked: a block's next link is known only once
    // its successor has been taken.
    std::vector<TBlock*> blocks;
    const std::int32_t room = file_.GetBufferDataSize();
    // The test for no blocks yet lets an empty value still take one block, which the tag and
    // length below need. With a room of 494, 1000 bytes go out as pieces of 494, 494 and 12.
    for (std::size_t at = 0; at < value.size() || blocks.empty(); at += static_cast<std::size_t>(room)) {
      TBlock* block = nullptr;
      EXPECT_TRUE(file_.TakeFreeBlock(nullptr, block));
      const auto count = static_cast<std::int32_t>(std::min<std::size_t>(room, value.size() - at));
      block->WriteData(0, count, value.data() + at);
      if (!blocks.empty()) {
        block->SetPrevious(blocks.back()->Number);
        blocks.back()->SetNext(block->Number);
      }
      blocks.push_back(block);
    }
    // Only the first block carries the tag and the total length; in the others both stay 0.
    blocks.front()->SetRevisionTag(tag);
    blocks.front()->SetTotalLength(static_cast<std::int32_t>(value.size()));
    std::vector<std::int32_t> numbers;
    for (TBlock* block : blocks) {
      numbers.push_back(block->Number);
      file_.ReleaseBuffer(block);
    }
    file_.FlushBuffers();
    file_.WriteHeader(false);
    return numbers;
  }

  // The block is released before its reference is returned, so the reference is good only while
  // the cache keeps that block. Take what is needed from it before reading another one.
  TBlock& Read(std::int32_t number) {
    TBuffer* buffer = nullptr;
    EXPECT_TRUE(file_.GetBuffer(nullptr, 0, number, false, 0, buffer));
    file_.ReleaseBuffer(buffer);
    return *static_cast<TBlock*>(buffer);
  }

  std::string ReadValue(std::int32_t first) {
    std::string value;
    const std::int32_t total = Read(first).TotalLength();
    // Ends at link 0 or once the stated length is reached. The length is tested between blocks
    // only and a piece is not trimmed, so a last block with too high a used count would make the
    // value longer than its total.
    for (std::int32_t n = first; n != 0 && static_cast<std::int32_t>(value.size()) < total;) {
      TBlock& block = Read(n);
      std::string piece(static_cast<std::size_t>(block.Used()), '\0');
      block.ReadData(0, block.Used(), piece.data());
      value += piece;
      n = block.Next();
    }
    return value;
  }

  TBlobFile file_{engine_, table_};
};

std::string Pattern(std::size_t size) {
  std::string value(size, '\0');
  for (std::size_t i = 0; i < size; ++i) value[i] = static_cast<char>('a' + i % 26);
  return value;
}

TEST_F(BlobFileTest, CreationWritesGoldenBytes) {
  Create();
  const Bytes disk = DiskBytes(PathOf(".blb"));
  ASSERT_EQ(disk.size(), 512u);
  ExpectGoldenBytes(disk, NewBlobFileGoldenBytes(engine_.SignatureDigest()));
  Reopen();
  EXPECT_EQ(file_.GetLastBufferNumber(), 0);
  // With no blocks and an empty free list, the next block to hand out is the first one past the
  // end.
  EXPECT_EQ(file_.GetFreeBlock(), 1);
  EXPECT_TRUE(file_.VerifyHeader(nullptr));
}

TEST_F(BlobFileTest, OpenRefusesBadBlockSizesForeignAndShortFiles) {
  Create();
  file_.Close();
  const Bytes sound = DiskBytes(PathOf(".blb"));
  // The block-size rows set byte 0, which belongs to the change count, so their 8961 comes from
  // BlockSize and not from the changed byte.
  struct Row {
    const char* name;
    std::int32_t block_size;
    std::size_t offset;  // the byte changed, or the size the file is cut to
    std::uint8_t value;
    bool cut;
    TErrorCode code;
  } rows[] = {
      {"block size 56", 56, 0, 1, false, 8961},
      {"block size not a multiple of 8", 100, 0, 1, false, 8961},
      {"block size 0", 0, 0, 1, false, 8961},
      {"block size past 65536", 65544, 0, 1, false, 8961},
      {"older format", 512, 8, 5, false, 12035},
      {"newer format", 512, 8, 7, false, 12036},
      {"foreign signature", 512, 20, 0x5A, false, 12036},
      {"header cut short", 512, 100, 0, true, 9217},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes damaged = sound;
    if (row.cut) {
      damaged.resize(row.offset);
    } else {
      damaged[row.offset] = row.value;
    }
    WriteDisk(PathOf(".blb"), damaged);
    file_.BlockSize = row.block_size;
    const ELEDRAEngineError error = ErrorOf([&] { file_.Open(); });
    EXPECT_EQ(error.ErrorCode(), row.code);
    EXPECT_EQ(error.ErrorTableName(), "Clips");
    // Also after a refused open, so that the next row starts from a closed file.
    file_.Close();
  }
}

TEST_F(BlobFileTest, ValuesRoundTripAsChainsPlainAndEncrypted) {
  session_.AddPassword("Secret");
  // Assigned for both rounds; the Encrypted flag alone decides whether the bytes on disk are
  // encrypted.
  table_.Password.Assign(*session_.FindPassword("Secret"));
  for (bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    Create(512, encrypted);
    const std::string value = Pattern(1000);
    const std::vector<std::int32_t> chain = WriteValue(value, 77);
    ASSERT_EQ(chain, (std::vector<std::int32_t>{1, 2, 3}));
    Reopen();
    EXPECT_EQ(file_.GetLastBufferNumber(), 3);
    EXPECT_EQ(Read(1).Used(), 494);
    EXPECT_EQ(Read(2).Used(), 494);
    EXPECT_EQ(Read(3).Used(), 12);
    EXPECT_EQ(Read(1).Previous(), 0);
    EXPECT_EQ(Read(1).Next(), 2);
    EXPECT_EQ(Read(3).Next(), 0);
    EXPECT_EQ(Read(3).Previous(), 2);
    EXPECT_EQ(Read(1).RevisionTag(), 77);
    EXPECT_EQ(Read(2).TotalLength(), 0);
    EXPECT_EQ(ReadValue(1), value);

    const Bytes disk = DiskBytes(PathOf(".blb"));
    ASSERT_EQ(disk.size(), 512u + 3u * 512u);
    // 40 bytes lie well inside the first block's 494, so in a plain file they stand in one piece
    // and the search must find them.
    const std::string piece = value.substr(0, 40);
    const bool found =
        std::search(disk.begin(), disk.end(), piece.begin(), piece.end()) != disk.end();
    EXPECT_EQ(found, !encrypted);
    EXPECT_EQ(disk[8] == 6, !encrypted) << "the whole header is encrypted with the table";
    file_.Close();
  }
}

TEST_F(BlobFileTest, TransfersBeyondTheRoomRaise10029) {
  Create(512);
  TBlock* block = nullptr;
  ASSERT_TRUE(file_.TakeFreeBlock(nullptr, block));
  // Larger than any count tried, so that what is refused is the block's room and not this buffer.
  std::vector<char> bytes(600, 'x');
  // The room is 512 - 18 = 494 bytes, and offset and count are judged together: 490 bytes fit at
  // offset 4 but not at offset 10, where they would end at 500.
  struct Row {
    const char* name;
    bool write;
    std::int32_t offset;
    std::int32_t count;
  } rows[] = {
      {"write of B - 17", true, 0, 495},    {"read of B - 17", false, 0, 495},
      {"write past the end", true, 10, 490}, {"negative offset", true, -1, 4},
      {"negative count", false, 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CodeOf([&] {
                row.write ? block->WriteData(row.offset, row.count, bytes.data())
                          : block->ReadData(row.offset, row.count, bytes.data());
              }),
              10029);
  }
  // Ends exactly at the room, and the used count becomes offset plus count: 4 + 490 = 494.
  EXPECT_EQ(block->WriteData(4, 490, bytes.data()), 490);
  EXPECT_EQ(block->Used(), 494);
  EXPECT_EQ(block->ReadData(0, 494, bytes.data()), 494);
  file_.ReleaseBuffer(block);
  file_.FlushBuffers();
  file_.WriteHeader(false);

  // A used count beyond the room read from a damaged block.
  Bytes disk = DiskBytes(PathOf(".blb"));
  // Block 1 starts at 512, behind the file header, and its bytes 8 and 9 hold the used count.
  disk[512 + 8] = 0xFF;
  disk[512 + 9] = 0xFF;
  WriteDisk(PathOf(".blb"), disk);
  // Without this the read below would get the cached block and miss the change on disk.
  file_.ClearBuffers();
  TBlock& damaged = Read(1);
  EXPECT_EQ(damaged.Used(), 0xFFFF);
  EXPECT_EQ(damaged.ReadData(0, 494, bytes.data()), 494) << "never more than the room";
  // 10 + 494 ends at 504, beyond the room, and the inflated used count does not widen it.
  EXPECT_EQ(CodeOf([&] { damaged.ReadData(10, 494, bytes.data()); }), 10029);
}

TEST_F(BlobFileTest, VerifyAndRepairMendDamagedFiles) {
  struct Row {
    const char* name;
    std::int64_t size_change;
    std::int32_t next_block;  // stored, 0 = as written
    std::int32_t free_head;
    std::vector<std::string> lines;
    std::int32_t blocks_after;
    bool verify_raises;
  } rows[] = {
      {"stray tail bytes", 3, 0, 0,
       {"BLOB blocks not aligned on even block size boundaries"}, 4, false},
      {"truncated in the last block", -100, 0, 0,
       {"BLOB blocks not aligned on even block size boundaries",
        "Physical BLOB block count not correct"}, 3, false},
      {"free head beyond the blocks", 0, 0, 5, {"Invalid free BLOB block pointer in header"}, 4,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Create(512);
    // Fills four blocks exactly, so the sound file has 512 + 4 * 512 = 2560 bytes.
    WriteValue(Pattern(4 * 494), 1);
    if (row.free_head != 0) file_.SetFreeBlock(row.free_head);
    file_.WriteHeader(false);
    const std::int64_t sound_size = 512 + 4 * 512;
    // Cutting 100 bytes leaves 2460: behind the header that is 1948 bytes, or three whole blocks
    // and a partial one. Repair then keeps 3 blocks, while 3 stray bytes cost none.
    std::filesystem::resize_file(PathOf(".blb"),
                                 static_cast<std::uintmax_t>(sound_size + row.size_change));
    file_.ClearBuffers();
    // Verification raises only for the bad free-list head; a wrong size is left for RepairHeader
    // to report.
    EXPECT_EQ(CodeOf([&] { file_.VerifyHeader(nullptr); }), row.verify_raises ? 8961 : 0);

    std::vector<std::string> log;
    const THeaderLog collect = [&](const std::string& line) { log.push_back(line); };
    // With true the repair only reports: it returns false for the damage found and leaves the
    // file's size alone. The second call, with false, mends it and adds to each line that the
    // error was fixed.
    EXPECT_FALSE(file_.RepairHeader(true, collect));
    EXPECT_EQ(log, row.lines);
    EXPECT_EQ(DiskSize(PathOf(".blb")), sound_size + row.size_change);

    log.clear();
    EXPECT_FALSE(file_.RepairHeader(false, collect));
    std::vector<std::string> fixed;
    for (const std::string& line : row.lines) fixed.push_back(line + ", error fixed");
    EXPECT_EQ(log, fixed);
    EXPECT_EQ(DiskSize(PathOf(".blb")), 512 + std::int64_t{row.blocks_after} * 512);
    // Puts the repaired header on disk, as the checks after Reopen judge what the file holds.
    EXPECT_TRUE(file_.WriteHeader(false));
    Reopen();
    EXPECT_TRUE(file_.VerifyHeader(nullptr));
    EXPECT_TRUE(file_.RepairHeader(true, collect));
    EXPECT_EQ(file_.GetLastBufferNumber(), row.blocks_after);
    file_.Close();
  }
}

TEST_F(BlobFileTest, AListFoundInTheFileIsConsumedBeforeTheFileGrows) {
  Create(512);
  WriteValue(Pattern(4 * 494), 1);
  // A list 3 -> 1 as another writer left it.
  for (const auto& [number, next] : {std::pair{3, 1}, std::pair{1, 0}}) {
    // WriteValue linked the blocks 1, 2, 3, 4. Relinking only 3 and 1 makes the list and leaves 2
    // and 4 outside it.
    TBuffer* buffer = nullptr;
    ASSERT_TRUE(file_.GetBuffer(nullptr, 0, number, false, 0, buffer));
    static_cast<TBlock*>(buffer)->SetNext(next);
    file_.ReleaseBuffer(buffer);
  }
  file_.SetFreeBlock(3);
  file_.FlushBuffers();
  file_.WriteHeader(false);
  Reopen();
  EXPECT_TRUE(file_.IsValidFreeBlock(4));
  EXPECT_FALSE(file_.IsValidFreeBlock(5));

  // 3 is the list's head and 1 its next link; then the list is empty and the file grows by block
  // 5. The link has to be read before a taken block is zeroed, or 1 would be lost.
  const std::int32_t expected[] = {3, 1, 5};
  for (std::int32_t number : expected) {
    TBlock* block = nullptr;
    ASSERT_TRUE(file_.TakeFreeBlock(nullptr, block));
    EXPECT_EQ(block->Number, number);
    EXPECT_EQ(block->Next(), 0) << "a taken block is zeroed";
    EXPECT_EQ(block->Used(), 0);
    file_.ReleaseBuffer(block);
  }
  EXPECT_EQ(file_.Header().FirstFreeBlock, 0);

  // The file has 5 blocks by now, so a head of 9 points past the end and taking a block raises
  // instead of following it.
  file_.SetFreeBlock(9);
  TBlock* block = nullptr;
  EXPECT_EQ(CodeOf([&] { file_.TakeFreeBlock(nullptr, block); }), 8963);
}

}  // namespace blob_file_test
}  // namespace dbe
