// Values as chains of BLOB blocks: the block layout of a written chain (golden bytes), chains
// reused in place when a value shrinks and grows again, emptied values, damaged chains that
// give the engine's corruption codes instead of a crash or a huge allocation, a large value
// read back with each block read from the file once, and small values read in growing runs.
#include "dbengine/core/format/blob_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/values/value_bytes.h"
#include "blob_chain_fuzz_entry.h"
#include "table_file_harness.h"

namespace dbe {
namespace blob_chain_test {

using namespace table_fixtures;

Bytes Joined(const std::vector<std::span<const std::uint8_t>>& views) {
  Bytes all;
  for (const std::span<const std::uint8_t> view : views) {
    all.insert(all.end(), view.begin(), view.end());
  }
  return all;
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

// A BLOB file that counts what it reads from the disk.
class CountingBlobFile : public TBlobFile {
 public:
  using TBlobFile::TBlobFile;
  std::int32_t ReadBuffer(void* buffer, std::int32_t count, bool no_raise) override {
    ++reads;
    bytes_read += count;
    return TBlobFile::ReadBuffer(buffer, count, no_raise);
  }
  std::int64_t reads = 0;
  std::int64_t bytes_read = 0;
};

class BlobChainTest : public TableFileHarness {
 protected:
  BlobChainTest() {
    file_.FileName = PathOf(".blb");
    file_.BlockSize = 512;
    file_.CreateFile();
    file_.WriteHeader(true);
    file_.ResetBuffers();
  }
  ~BlobChainTest() override {
    if (file_.Opened) file_.Close();
  }

  std::int32_t Write(std::int32_t first, std::int32_t tag, const Bytes& value) {
    const std::int32_t block = WriteBlobChain(file_, nullptr, first, tag, value);
    file_.FlushBuffers();
    file_.WriteHeader(false);
    return block;
  }
  Bytes Read(std::int32_t first, std::int32_t tag) {
    Bytes value;
    EXPECT_EQ(ReadBlobChain(file_, nullptr, first, tag, value), TChainRead::kDone);
    return value;
  }
  // A block changed in the cache, as damage read from the file would be.
  void Damage(std::int32_t number, const std::function<void(TBlock&)>& change) {
    TBuffer* buffer = nullptr;
    ASSERT_TRUE(file_.GetBuffer(nullptr, 0, number, false, 0, buffer));
    change(*static_cast<TBlock*>(buffer));
    file_.ReleaseBuffer(buffer);
  }
  TBlockHeader HeaderOf(std::int32_t number) {
    TBlockHeader header;
    Damage(number, [&](TBlock& block) {
      header = {block.Previous(), block.Next(), block.Used(), block.RevisionTag(),
                block.TotalLength()};
    });
    return header;
  }

  CountingBlobFile file_{engine_, table_};
};

TEST_F(BlobChainTest, ThousandBytesTakeThreeLinkedBlocks) {
  const Bytes value = Pattern(1000, 3);
  ASSERT_EQ(Write(0, 7, value), 1);
  EXPECT_EQ(HeaderOf(1), (TBlockHeader{0, 2, 494, 7, 1000}));
  EXPECT_EQ(HeaderOf(2), (TBlockHeader{1, 3, 494, 0, 0}));
  EXPECT_EQ(HeaderOf(3), (TBlockHeader{2, 0, 12, 0, 0}));

  // The first block on disk, little-endian: previous 0, next 2, used 494, tag 7, length 1000.
  const Bytes disk = DiskBytes(PathOf(".blb"));
  ASSERT_EQ(disk.size(), 512u + 3 * 512);
  const Bytes header(disk.begin() + 512, disk.begin() + 512 + 18);
  EXPECT_EQ(header, (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0xEE, 1, 7, 0, 0, 0, 0xE8, 3, 0, 0}));
  EXPECT_EQ(Bytes(disk.begin() + 530, disk.begin() + 530 + 494), Bytes(value.begin(), value.begin() + 494));

  file_.Close();
  file_.Open();
  EXPECT_EQ(Read(1, 7), value);
}

TEST_F(BlobChainTest, ChainsAreRewrittenInPlaceAndNeverShortened) {
  ASSERT_EQ(Write(0, 1, Pattern(1000, 1)), 1);
  ASSERT_EQ(Write(1, 2, Pattern(100, 2)), 1);
  EXPECT_EQ(HeaderOf(1), (TBlockHeader{0, 2, 100, 2, 100}));  // blocks 2 and 3 stay linked
  EXPECT_EQ(Read(1, 2), Pattern(100, 2));
  ASSERT_EQ(Write(1, 3, Pattern(1500, 3)), 1);
  EXPECT_EQ(file_.GetLastBufferNumber(), 4);  // one block added behind the old three
  EXPECT_EQ(HeaderOf(4).Previous, 3);
  EXPECT_EQ(Read(1, 3), Pattern(1500, 3));

  ASSERT_EQ(Write(1, 4, {}), 1);  // empty, the chain kept
  EXPECT_EQ(HeaderOf(1), (TBlockHeader{0, 2, 494, 4, 0}));
  EXPECT_TRUE(Read(1, 4).empty());
  EXPECT_EQ(Write(0, 5, {}), 0);  // an empty value needs no chain
  EXPECT_TRUE(Read(0, 5).empty());
}

TEST_F(BlobChainTest, EmptyingKeepsTheChainUnderANewTag) {
  ASSERT_EQ(Write(0, 9, Pattern(700, 9)), 1);
  EXPECT_FALSE(EmptyBlobChain(file_, nullptr, 1, 8, 10));  // another value's tag
  EXPECT_FALSE(EmptyBlobChain(file_, nullptr, 5, 9, 10));  // no such block
  EXPECT_TRUE(EmptyBlobChain(file_, nullptr, 1, 9, 10));
  EXPECT_EQ(HeaderOf(1), (TBlockHeader{0, 2, 494, 10, 0}));
  Bytes value;
  EXPECT_EQ(ReadBlobChain(file_, nullptr, 1, 9, value), TChainRead::kStale);
  EXPECT_TRUE(Read(1, 10).empty());
}

TEST_F(BlobChainTest, DamagedChainsGiveCorruptionCodes) {
  struct Case {
    const char* name;
    std::int32_t block;
    std::function<void(TBlock&)> damage;
    TErrorCode code;
    // A link to a sound block: a writer follows it, and only a read can tell.
    bool found_by_reads_only = false;
  };
  const Case cases[] = {
      {"next beyond the file", 2, [](TBlock& b) { b.SetNext(99); }, LEDRA_MEMOCORRUPT},
      {"next negative", 1, [](TBlock& b) { b.SetNext(-4); }, LEDRA_MEMOCORRUPT},
      {"block links to itself", 2, [](TBlock& b) { b.SetNext(2); }, LEDRA_MEMOCORRUPT},
      {"chain loops back", 2, [](TBlock& b) { b.SetNext(1); }, LEDRA_MEMOCORRUPT},
      {"chain ends early", 2, [](TBlock& b) { b.SetNext(0); }, LEDRA_ENDOFBLOB},
      {"block holds less", 2, [](TBlock& b) { b.SetUsed(10); }, LEDRA_ENDOFBLOB},
      {"length beyond the file", 1, [](TBlock& b) { b.SetTotalLength(2000000000); },
       LEDRA_ENDOFBLOB},
      {"negative length", 1, [](TBlock& b) { b.SetTotalLength(-5); }, LEDRA_MEMOCORRUPT},
      // Links into the other value's chain (blocks 4 to 10, each full but the last): its
      // full blocks would give a value of the right length made of its bytes.
      {"middle block links into another chain", 2, [](TBlock& b) { b.SetNext(5); },
       LEDRA_MEMOCORRUPT, true},
      {"middle block links to another value's first block", 2, [](TBlock& b) { b.SetNext(4); },
       LEDRA_MEMOCORRUPT, true},
      {"first block links into another chain", 1, [](TBlock& b) { b.SetNext(5); },
       LEDRA_MEMOCORRUPT, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Write(0, 1, Pattern(1400, 1)), 1);
    ASSERT_EQ(Write(0, 2, Pattern(3000, 2)), 4);
    Damage(row.block, row.damage);
    Bytes value;
    EXPECT_EQ(CodeOf([&] { ReadBlobChain(file_, nullptr, 1, 1, value); }), row.code);
    // Viewed where it lies on the file, a run of blocks is walked in a loop of its own: the
    // same damage gives the same code.
    file_.FlushBuffers();
    file_.ClearBuffers();
    std::vector<std::span<const std::uint8_t>> views;
    EXPECT_EQ(CodeOf([&] { ViewBlobChain(file_, nullptr, 1, 1, views, value); }), row.code);
    // Writing follows the same links and stops at the same damage.
    if (row.code == LEDRA_MEMOCORRUPT && row.block != 1 && !row.found_by_reads_only) {
      EXPECT_EQ(CodeOf([&] { WriteBlobChain(file_, nullptr, 1, 2, Pattern(1400, 2)); }),
                row.code);
    }
    file_.ClearBuffers();
    file_.Empty();
    file_.WriteHeader(true);
  }
  Bytes value;
  EXPECT_EQ(CodeOf([&] { ReadBlobChain(file_, nullptr, 7, 1, value); }), LEDRA_MEMOCORRUPT);
  EXPECT_EQ(CodeOf([&] { WriteBlobChain(file_, nullptr, 7, 1, Pattern(10, 1)); }),
            LEDRA_MEMOCORRUPT);
}

TEST_F(BlobChainTest, ALongChainThatLoopsBackIsCorrupt) {
  // 80 blocks: the loop check keeps the first numbers in place and the rest apart; a link back
  // into either part is found.
  for (const std::int32_t back_to : {3, 70}) {
    SCOPED_TRACE(back_to);
    ASSERT_EQ(Write(0, 1, Pattern(80 * 494, 1)), 1);
    Damage(75, [back_to](TBlock& b) { b.SetNext(back_to); });
    Bytes value;
    EXPECT_EQ(CodeOf([&] { ReadBlobChain(file_, nullptr, 1, 1, value); }), LEDRA_MEMOCORRUPT);
    file_.ClearBuffers();
    file_.Empty();
    file_.WriteHeader(true);
  }
}

TEST_F(BlobChainTest, AValueIsReadPastTheCacheExceptWhereTheCacheHoldsNewerBytes) {
  const Bytes value = Pattern(1000, 4);
  ASSERT_EQ(Write(0, 7, value), 1);
  file_.ClearBuffers();
  EXPECT_EQ(Read(1, 7), value);
  EXPECT_EQ(file_.BufferCount(), 0);
  // The middle block changed in the cache only: the read takes it from there.
  Bytes changed = value;
  std::fill(changed.begin() + 494, changed.begin() + 988, std::uint8_t{0x5A});
  Damage(2, [&](TBlock& block) { block.WriteData(0, 494, changed.data() + 494); });
  EXPECT_EQ(Read(1, 7), changed);
  EXPECT_EQ(file_.BufferCount(), 1);
}

TEST_F(BlobChainTest, TheFirstReadTakesAsManyBlocksAsTheFieldsLastValue) {
  // Values of five blocks, five, two and five.
  ASSERT_EQ(Write(0, 1, Pattern(2000, 1)), 1);
  ASSERT_EQ(Write(0, 2, Pattern(2000, 2)), 6);
  ASSERT_EQ(Write(0, 3, Pattern(600, 3)), 11);
  ASSERT_EQ(Write(0, 4, Pattern(2000, 4)), 13);
  file_.ClearBuffers();
  struct Row {
    const char* name;
    std::int32_t first;
    std::int32_t tag;
    std::int32_t field;
    std::int64_t bytes_read;
  };
  const Row rows[] = {
      {"nothing known: a page", 1, 1, 4, 4096},
      {"as the field's last", 6, 2, 4, 5 * 512},
      {"another field: a page", 6, 2, 5, 4096},
      {"no field: a page", 6, 2, 0, 4096},
      // The second read follows the first, so it grows as a sequential run does: one block
      // past the value.
      {"longer than the field's last: the rest in one more read", 1, 1, 3, 6 * 512},
  };
  // Field 3's last value took two blocks.
  Bytes value;
  ASSERT_EQ(ReadBlobChain(file_, nullptr, 11, 3, value, 3), TChainRead::kDone);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes dummy;
    // The last block, which no row reads, as a value's: stale, and the area holds it alone.
    ASSERT_EQ(ReadBlobChain(file_, nullptr, 17, 9, dummy), TChainRead::kStale);
    file_.reads = file_.bytes_read = 0;
    ASSERT_EQ(ReadBlobChain(file_, nullptr, row.first, row.tag, value, row.field),
              TChainRead::kDone);
    EXPECT_EQ(value, Pattern(2000, static_cast<std::uint8_t>(row.tag)));
    EXPECT_EQ(file_.bytes_read, row.bytes_read);
  }
}

TEST_F(BlobChainTest, AValueReadRightBehindAnotherFieldsComesWithItsNextRead) {
  // Records of a memo (field 3, five blocks) written just before a BLOB (field 4, two blocks).
  std::vector<std::int32_t> memos;
  std::vector<std::int32_t> blobs;
  for (std::uint8_t record = 0; record < 4; ++record) {
    memos.push_back(Write(0, 10 + record, Pattern(2000, record)));
    blobs.push_back(Write(0, 20 + record, Pattern(600, record)));
  }
  file_.ClearBuffers();
  const auto read = [&](std::int32_t field, std::size_t record) {
    const bool memo = field == 3;
    Bytes value;
    file_.reads = file_.bytes_read = 0;
    EXPECT_EQ(ReadBlobChain(file_, nullptr, memo ? memos[record] : blobs[record],
                            (memo ? 10 : 20) + static_cast<std::int32_t>(record), value, field),
              TChainRead::kDone);
    EXPECT_EQ(value, Pattern(memo ? 2000 : 600, static_cast<std::uint8_t>(record)));
    return file_.bytes_read;
  };
  struct Row {
    const char* name;
    std::int32_t field;
    std::size_t record;
    std::int64_t bytes_read;
  };
  const Row rows[] = {
      {"first memo: a page", 3, 0, 4096},
      {"its BLOB lies in that page", 4, 0, 0},
      {"next memo: its own blocks and its BLOB's", 3, 2, 7 * 512},
      {"its BLOB comes without a read", 4, 2, 0},
      // Memo after memo: the memo is no longer taken to be followed by its BLOB.
      {"another memo, the BLOB still expected", 3, 1, 7 * 512},
      {"a memo right after it, the BLOB still expected", 3, 3, 7 * 512},
      {"memo after memo: its own blocks only", 3, 0, 5 * 512},
      {"a BLOB away from the memo: its own blocks", 4, 3, 2 * 512},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(read(row.field, row.record), row.bytes_read);
  }
}

TEST_F(BlobChainTest, ALargeValueIsReadOnceInRunsAsLongAsTheCacheHolds) {
  // 1.5 MB in 512-byte blocks behind a cache of a few dozen blocks: each block comes from the
  // disk once, in reads of about the cache's size.
  const Bytes value = Pattern(1'500'000, 5);
  ASSERT_EQ(Write(0, 3, value), 1);
  file_.Close();
  file_.Open();
  const std::int64_t blocks = file_.GetLastBufferNumber();
  const std::int64_t cache = file_.BufferCapacity();
  ASSERT_LT(cache * 10, blocks) << "the value must be far larger than the cache";
  file_.reads = file_.bytes_read = 0;
  EXPECT_EQ(Read(1, 3), value);
  EXPECT_LE(file_.bytes_read, (blocks + cache + 1) * 512);  // the header once at most
  EXPECT_LE(file_.reads, 2 * blocks / cache + 2);
}

TEST_F(BlobChainTest, ValuesReadInTheOrderWrittenComeInGrowingRuns) {
  // Small values in consecutive blocks, read one after the other as a filter's scan reads
  // memos: the reads grow past a page per value to what the cache holds.
  constexpr int kValues = 2000;
  std::vector<std::int32_t> firsts;
  const auto value_of = [](int i) { return Pattern(200, static_cast<std::uint8_t>(i)); };
  for (int i = 0; i < kValues; ++i) {
    firsts.push_back(WriteBlobChain(file_, nullptr, 0, i + 1, value_of(i)));
  }
  file_.FlushBuffers();
  file_.WriteHeader(false);
  file_.Close();
  file_.Open();
  const std::int64_t blocks = file_.GetLastBufferNumber();
  const std::int64_t run = std::min<std::int64_t>(
      file_.BufferCapacity(), TBlobFile::kSequentialReadBytes / file_.BlockSize);
  ASSERT_GT(run, 8) << "the cache must hold more than a page of blocks";
  file_.reads = file_.bytes_read = 0;
  for (int i = 0; i < kValues; ++i) {
    ASSERT_EQ(Read(firsts[static_cast<std::size_t>(i)], i + 1), value_of(i));
  }
  EXPECT_LE(file_.bytes_read, (blocks + run + 1) * 512);  // each block once
  EXPECT_LE(file_.reads, blocks / run + 8);  // the runs double up to their length
}

// Links rewritten on the disk and read with nothing cached: the reader steps through runs of
// consecutive blocks where the read area holds them and asks the file again wherever a link
// leaves the run. Each value is read whole and as views of the area; both give the blocks'
// data in link order.
TEST_F(BlobChainTest, ChainsOnDiskAreFollowedWhereverTheirLinksLead) {
  constexpr std::int32_t kRoom = 494;
  const auto odd_then_even = [](std::int32_t blocks, std::vector<std::int32_t> tail) {
    std::vector<std::int32_t> links;
    for (std::int32_t n = 1; n <= blocks; n += 2) links.push_back(n);
    for (std::int32_t n = 2; n <= blocks; n += 2) links.push_back(n);
    links.insert(links.end(), tail.begin(), tail.end());
    return links;
  };
  struct Case {
    const char* name;
    std::int32_t blocks;               // written as one value filling that many blocks
    std::vector<std::int32_t> links;   // the chain's blocks in link order, from block 1
    std::int32_t total;                // the length the first block states
    TErrorCode code;                   // 0: read as the blocks' data in link order
    // Used counts written over those of the blocks, as block and count; the value's last block
    // holds what is left of it, as a writer leaves it, unless given here.
    std::vector<std::pair<std::int32_t, std::int32_t>> used = {};
  };
  const Case cases[] = {
      {"consecutive", 5, {1, 2, 3, 4, 5}, 5 * kRoom, 0},
      {"ends on a block boundary, more blocks linked", 6, {1, 2, 3, 4, 5, 6}, 5 * kRoom, 0},
      {"ends one byte into a block", 5, {1, 2, 3, 4, 5}, 4 * kRoom + 1, 0},
      // A block that holds more than the value has left is another value's: a link led there.
      {"ends one byte into a full block", 5, {1, 2, 3, 4, 5}, 4 * kRoom + 1, LEDRA_MEMOCORRUPT,
       {{5, kRoom}}},
      {"a block claims more than its room", 5, {1, 2, 3, 4, 5}, 5 * kRoom, LEDRA_MEMOCORRUPT,
       {{3, 600}}},
      {"jumps forward and back", 5, {1, 3, 5, 2, 4}, 5 * kRoom, 0},
      {"runs backwards", 5, {1, 5, 4, 3, 2}, 5 * kRoom, 0},
      {"more runs than kept in place", 80, odd_then_even(80, {}), 80 * kRoom, 0},
      {"loops back into its run", 5, {1, 2, 3, 4, 2}, 5 * kRoom, LEDRA_MEMOCORRUPT},
      {"links to itself", 5, {1, 2, 3, 3}, 5 * kRoom, LEDRA_MEMOCORRUPT},
      // The last link taken within a run leads to a block passed before the run.
      {"runs on into a block passed before", 7, {1, 5, 2, 3, 4, 5}, 6 * kRoom,
       LEDRA_MEMOCORRUPT},
      {"loops back after many runs", 80, odd_then_even(78, {41}), 80 * kRoom,
       LEDRA_MEMOCORRUPT},
      {"cut short", 5, {1, 2, 3}, 5 * kRoom, LEDRA_ENDOFBLOB},
      {"links past the file", 5, {1, 2, 99}, 5 * kRoom, LEDRA_MEMOCORRUPT},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    file_.ClearBuffers();
    file_.Empty();
    file_.WriteHeader(true);
    const Bytes written = Pattern(static_cast<std::size_t>(row.blocks * kRoom), 6);
    ASSERT_EQ(Write(0, 1, written), 1);
    file_.Close();
    Bytes disk = DiskBytes(PathOf(".blb"));
    const auto put = [&](std::int32_t block, std::size_t at, std::int32_t value) {
      const auto offset = static_cast<std::size_t>(512 + (block - 1) * 512) + at;
      WriteInt32LE(value, std::span(disk).subspan(offset, 4));
    };
    const auto put_used = [&](std::int32_t block, std::int32_t count) {
      const auto offset = static_cast<std::size_t>(512 + (block - 1) * 512 + 8);
      WriteUInt16LE(static_cast<std::uint16_t>(count), std::span(disk).subspan(offset, 2));
    };
    Bytes expected;
    for (std::size_t i = 0; i < row.links.size(); ++i) {
      const std::int32_t block = row.links[i];
      const bool repeated = std::find(row.links.begin(), row.links.begin() + i, block) !=
                            row.links.begin() + i;
      if (block > row.blocks || repeated) break;
      const auto data = written.begin() + (block - 1) * kRoom;
      expected.insert(expected.end(), data, data + kRoom);
      const bool last = i + 1 == row.links.size();
      put(block, 4, last ? 0 : row.links[i + 1]);  // next
      const auto left = static_cast<std::int64_t>(row.total) - static_cast<std::int64_t>(i) * kRoom;
      if (left > 0 && left < kRoom) put_used(block, static_cast<std::int32_t>(left));
    }
    for (const auto& [block, count] : row.used) put_used(block, count);
    put(1, 14, row.total);  // the total length
    expected.resize(std::min(expected.size(), static_cast<std::size_t>(row.total)));
    WriteDisk(PathOf(".blb"), disk);
    file_.Open();

    Bytes value;
    std::vector<std::span<const std::uint8_t>> views;
    if (row.code != 0) {
      EXPECT_EQ(CodeOf([&] { ReadBlobChain(file_, nullptr, 1, 1, value); }), row.code);
      EXPECT_EQ(CodeOf([&] { ViewBlobChain(file_, nullptr, 1, 1, views, value); }), row.code);
      continue;
    }
    EXPECT_EQ(Read(1, 1), expected);
    ASSERT_EQ(ViewBlobChain(file_, nullptr, 1, 1, views, value), TChainRead::kDone);
    // Nothing cached: a chain within one read of the area is all views; one whose links leave
    // it is read again as a copy.
    const bool one_read = row.blocks <= 8;
    EXPECT_EQ(value.empty(), one_read);
    EXPECT_EQ(views.empty(), !one_read);
    EXPECT_EQ(one_read ? Joined(views) : value, expected);
  }
}

// A view holds the file's bytes until the read areas take others; a block the cache holds (its
// bytes may be newer than the file's) makes the whole value a copy.
TEST_F(BlobChainTest, ViewsLastUntilTheAreasTakeOtherBytes) {
  const Bytes first = Pattern(1200, 7);
  const Bytes far = Pattern(40000, 8);
  ASSERT_EQ(Write(0, 1, first), 1);
  const std::int32_t far_block = Write(0, 2, far);
  file_.Close();
  file_.Open();
  std::vector<std::span<const std::uint8_t>> views;
  Bytes value;
  std::int32_t viewed = -1;
  ASSERT_EQ(ViewBlobChain(file_, nullptr, 1, 1, views, value, 0, &viewed), TChainRead::kDone);
  const std::uint64_t generation = file_.AreaGeneration();
  EXPECT_EQ(views.size(), 3u);
  EXPECT_EQ(viewed, 1200);
  EXPECT_EQ(Joined(views), first);
  EXPECT_EQ(Read(far_block, 2), far);  // beyond what the area held
  EXPECT_NE(file_.AreaGeneration(), generation);

  Bytes changed = first;
  std::fill(changed.begin() + 494, changed.begin() + 988, std::uint8_t{0x5A});
  Damage(2, [&](TBlock& block) { block.WriteData(0, 494, changed.data() + 494); });
  ASSERT_EQ(ViewBlobChain(file_, nullptr, 1, 1, views, value, 0, &viewed), TChainRead::kDone);
  EXPECT_TRUE(views.empty());
  EXPECT_EQ(viewed, 0);
  EXPECT_EQ(value, changed);
}

TEST(BlobBlocksNeededTest, CountsTheBlocksOfWhatIsLeft) {
  struct Row {
    std::int64_t length, done;
    std::int32_t room, blocks;
  };
  const Row rows[] = {{0, 0, 494, 1},      {1, 0, 494, 1},       {494, 0, 494, 1},
                      {495, 0, 494, 2},    {2048, 0, 494, 5},    {2048, 494, 494, 4},
                      {2048, 2048, 494, 1}, {2048, 3000, 494, 1}, {20480, 3952, 494, 34},
                      {10, 0, 0, 1}};
  for (const Row& row : rows) {
    EXPECT_EQ(BlobBlocksNeeded(row.length, row.done, row.room), row.blocks)
        << row.length << " " << row.done << " " << row.room;
  }
}

// Random blocks, and sound chains with a few bytes changed, through the fuzz step.
TEST(BlobChainFuzzTest, ReadersAndWritersSurviveArbitraryBlocks) {
  testing::TBlobChainFuzzer fuzzer;
  std::mt19937 random(20261213);
  int read_whole = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> input(8 + static_cast<std::size_t>(random() % (17 * 512)));
    for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
    if (round % 2 == 0) {
      // Small links, lengths and used counts, so that chains are followed. Every other time
      // the blocks are full and the lengths whole blocks, as a reader accepts them only where
      // each block holds what the value has left.
      constexpr int kRoom = 64 - 18;
      const bool full = round % 4 == 0;
      for (std::size_t at = 8; at + 18 <= input.size(); at += 64) {
        for (std::size_t i = 0; i < 18; ++i) input[at + i] = 0;
        input[at + 4] = static_cast<std::uint8_t>(random() % 18);
        input[at + 8] = static_cast<std::uint8_t>(full ? kRoom : random() % 50);
        input[at + 14] = static_cast<std::uint8_t>(full ? kRoom * (random() % 5) : random() % 200);
      }
      input[0] = 0;
      input[1] = 1;
      for (std::size_t i = 2; i < 6; ++i) input[i] = 0;
    }
    const testing::TBlobChainFuzzResult result = fuzzer.RunOnce(input.data(), input.size());
    EXPECT_TRUE(result.Sound) << round;
    if (result.ReadWhole) ++read_whole;
  }
  EXPECT_GT(read_whole, 10) << "inputs must also reach whole chains";
}

// The chain rewritten by the fuzz step takes the tag after the read one, also past the
// largest tag.
TEST(BlobChainFuzzTest, LargestTagIsFollowedByTheSmallest) {
  testing::TBlobChainFuzzer fuzzer;
  std::vector<std::uint8_t> input(8 + 512, 0);
  input[0] = 1;
  input[1] = 1;
  input[2] = input[3] = input[4] = 0xFF;
  input[5] = 0x7F;
  input[6] = 100;
  EXPECT_TRUE(fuzzer.RunOnce(input.data(), input.size()).Sound);
}

}  // namespace blob_chain_test
}  // namespace dbe
