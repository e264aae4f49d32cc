/*
 * Exercises a file kept in memory blocks through the same numbered-handle calls as a file on disk.
 * Each handle has its own position, which Seek sets and Read and Write move on, while the
 * contents, size and region locks belong to the file object. A write of zero bytes sets the size
 * to the current position, so several tests seek first and then write nothing. Bytes that were cut
 * off or skipped must read as zeros whichever way the file grows again.
 */
#include "dbengine/core/files/memory_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_engine.h"

namespace {

using dbe::TBaseFile;
using dbe::TMemoryFile;

class MemoryFileTest : public ::testing::Test {
 protected:
  // Moves the handle's position, then shrinks the buffer to the count Read returned, so a short
  // read shows up as a shorter string. Use it only where Read gives zero or more: a negative count
  // would turn into a huge size in the resize.
  std::string ReadAt(std::int32_t id, std::int64_t position, std::int32_t count) {
    file_.Seek(id, TBaseFile::kFromBeginning, position);
    std::string bytes(static_cast<std::size_t>(count), '?');
    bytes.resize(static_cast<std::size_t>(file_.Read(id, bytes.data(), count)));
    return bytes;
  }

  // The order of these members matters: the file is built from the engine, and the first handle
  // comes from the file.
  dbe::TDataEngine engine_;
  TMemoryFile file_{engine_};
  std::int32_t id_ = file_.CreateFile();
};

TEST_F(MemoryFileTest, ReadsStopAtTheEnd) {
  ASSERT_EQ(id_, 1);
  ASSERT_EQ(file_.Write(id_, "abcdef", 6), 6);
  EXPECT_EQ(ReadAt(id_, 6, 4), "");
  EXPECT_EQ(ReadAt(id_, 4, 10), "ef");
  // The read of "ef" asked for 10 bytes but moved the position only by the 2 it got, from 4 to 6.
  EXPECT_EQ(file_.Seek(id_, TBaseFile::kFromCurrent, 0), 6);
  EXPECT_EQ(ReadAt(id_, -1, 2), "");
  // A position past the end is not an error for a read; it yields nothing, as one before the start
  // does.
  EXPECT_EQ(ReadAt(id_, 7, 2), "");
}

TEST_F(MemoryFileTest, WritesBeyondTheEndGrowAndTheGapReadsAsZeros) {
  const std::int64_t far = 3 * TMemoryFile::kBlockSize - 2;  // straddles a block edge
  file_.Seek(id_, TBaseFile::kFromBeginning, far);
  ASSERT_EQ(file_.Write(id_, "wxyz", 4), 4);
  EXPECT_EQ(file_.GetSize(), far + 4);
  // Two of the four bytes end the third block and two begin the fourth, so the space is counted in
  // whole blocks up to there, gap included.
  EXPECT_EQ(file_.AllocatedSize(), 4 * TMemoryFile::kBlockSize);
  EXPECT_EQ(ReadAt(id_, far - 2, 6), std::string("\0\0wxyz", 6));
  EXPECT_EQ(ReadAt(id_, 0, 3), std::string(3, '\0'));
}

TEST_F(MemoryFileTest, WritingNothingTruncatesAndOnlyZeroFreesTheBlocks) {
  std::vector<char> data(static_cast<std::size_t>(TMemoryFile::kBlockSize) + 10, 'q');
  ASSERT_EQ(file_.Write(id_, data.data(), static_cast<std::int32_t>(data.size())),
            static_cast<std::int32_t>(data.size()));
  file_.Seek(id_, TBaseFile::kFromBeginning, 5);
  EXPECT_EQ(file_.Write(id_, nullptr, 0), 0);
  EXPECT_EQ(file_.GetSize(), 5);
  // The data took one block and 10 bytes, hence two blocks, and a cut to 5 bytes keeps both. The
  // old bytes are therefore still at risk of showing when the file grows.
  EXPECT_EQ(file_.AllocatedSize(), 2 * TMemoryFile::kBlockSize);
  EXPECT_EQ(ReadAt(id_, 3, 10), "qq");
  // Growing again over the cut-off bytes shows zeros, not what was there before.
  file_.Seek(id_, TBaseFile::kFromBeginning, TMemoryFile::kBlockSize + 5);
  ASSERT_EQ(file_.Write(id_, "z", 1), 1);
  // Bytes 3 and 4 survived the cut; 5 and 6 held 'q' before it and must now be zero.
  EXPECT_EQ(ReadAt(id_, 3, 4), std::string("qq\0\0", 4));
  EXPECT_EQ(ReadAt(id_, TMemoryFile::kBlockSize + 3, 3), std::string("\0\0z", 3));

  file_.Seek(id_, TBaseFile::kFromBeginning, 0);
  EXPECT_EQ(file_.Write(id_, nullptr, 0), 0);
  EXPECT_EQ(file_.GetSize(), 0);
  EXPECT_EQ(file_.AllocatedSize(), 0);
}

TEST_F(MemoryFileTest, TruncatingUpwardsShowsZerosOverTheCutOffBytes) {
  std::vector<char> data(static_cast<std::size_t>(TMemoryFile::kBlockSize) + 10, 'q');
  ASSERT_EQ(file_.Write(id_, data.data(), static_cast<std::int32_t>(data.size())),
            static_cast<std::int32_t>(data.size()));
  file_.Seek(id_, TBaseFile::kFromBeginning, 5);
  ASSERT_EQ(file_.Write(id_, nullptr, 0), 0);
  // The size moves up by a truncation alone: no write covers the bytes it passes over.
  file_.Seek(id_, TBaseFile::kFromBeginning, TMemoryFile::kBlockSize + 8);
  ASSERT_EQ(file_.Write(id_, nullptr, 0), 0);
  EXPECT_EQ(file_.GetSize(), TMemoryFile::kBlockSize + 8);
  EXPECT_EQ(ReadAt(id_, 3, 4), std::string("qq\0\0", 4));
  // The read runs from two bytes before the block edge to the exact new end, so it covers old 'q'
  // bytes in both blocks.
  EXPECT_EQ(ReadAt(id_, TMemoryFile::kBlockSize - 2, 10), std::string(10, '\0'));
}

TEST_F(MemoryFileTest, HandlesKeepTheirOwnPositions) {
  const std::int32_t second = file_.Open();
  EXPECT_EQ(second, 2);
  ASSERT_EQ(file_.Write(id_, "0123456789", 10), 10);
  // The write through the first handle moved only that handle's position, so the second still
  // starts at 0.
  EXPECT_EQ(file_.Seek(second, TBaseFile::kFromCurrent, 0), 0);
  char byte = 0;
  ASSERT_EQ(file_.Read(second, &byte, 1), 1);
  EXPECT_EQ(byte, '0');
  EXPECT_EQ(file_.Seek(id_, TBaseFile::kFromCurrent, 0), 10);
  EXPECT_EQ(file_.Seek(second, TBaseFile::kFromEnd, -3), 7);
  // The handle stands at 7 after the previous seek, and a seek with an unknown origin reports that
  // position without moving. The origin passed is also 7, by coincidence.
  EXPECT_EQ(file_.Seek(second, 7, 100), 7);  // unknown origin
  EXPECT_EQ(file_.OpenCount(), 2);

  file_.Close(second);
  // A closed handle number transfers nothing and returns 0, not -1.
  EXPECT_EQ(file_.Read(second, &byte, 1), 0);
  EXPECT_EQ(file_.Write(second, &byte, 1), 0);
  EXPECT_EQ(file_.Open(), 3);  // ids are never reused
}

TEST_F(MemoryFileTest, ContentsOutliveTheHandlesUntilCreatedAgain) {
  ASSERT_EQ(file_.Write(id_, "kept", 4), 4);
  file_.Close(id_);
  EXPECT_EQ(file_.OpenCount(), 0);
  const std::int32_t again = file_.Open();
  // The contents belong to the file object, so closing the last handle leaves them for the next
  // Open. CreateFile is what empties them.
  EXPECT_EQ(ReadAt(again, 0, 10), "kept");
  file_.Close(again);
  const std::int32_t created = file_.CreateFile();
  EXPECT_EQ(file_.GetSize(), 0);
  EXPECT_EQ(ReadAt(created, 0, 10), "");
}

TEST_F(MemoryFileTest, WritesOutsideTheFileAreRefused) {
  struct Case {
    const char* name;
    std::int64_t position;
    std::int32_t count;
  } cases[] = {{"before the start", -1, 1},
               {"truncate before the start", -1, 0},
               {"beyond 2 GiB", TMemoryFile::kMaxSize - 1, 2},
               {"negative count", 0, -1}};
  // The rows share one file, so each refusal must leave size and allocation at zero for the next.
  // The 2 GiB row starts one byte below the limit and would end one byte above it.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    file_.Seek(id_, TBaseFile::kFromBeginning, row.position);
    EXPECT_EQ(file_.Write(id_, "ab", row.count), -1);
    EXPECT_EQ(file_.GetSize(), 0);
    EXPECT_EQ(file_.AllocatedSize(), 0);
  }
}

TEST_F(MemoryFileTest, RegionLocksRefuseEveryOverlap) {
  ASSERT_TRUE(file_.LockRegion(100, 10));  // bytes 100-109
  struct Case {
    const char* name;
    std::int64_t offset;
    std::int64_t length;
    bool granted;
  } cases[] = {{"same start", 100, 1, false},    {"last byte", 109, 1, false},
               {"first byte", 90, 11, false},    {"covering", 50, 100, false},
               {"adjacent after", 110, 5, true}, {"adjacent before", 95, 5, true},
               {"empty", 200, 0, false},         {"wrapping", 300, INT64_MAX, false}};
  // Granted rows stay locked while later rows run, so new rows must not touch 95-99 or 110-114 by
  // accident. The wrapping row has an end that does not fit in 64 bits and must be refused, not
  // treated as a small range.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(file_.LockRegion(row.offset, row.length), row.granted);
  }
  EXPECT_FALSE(file_.UnlockRegion(101, 9));
  // An unlock needs a held range that starts at its offset: 101 lies inside the range and fails,
  // while a length of 1 at 100 frees all ten bytes. The next unlock at 100 then finds nothing.
  EXPECT_TRUE(file_.UnlockRegion(100, 1));  // the start decides
  EXPECT_FALSE(file_.UnlockRegion(100, 10));
  EXPECT_TRUE(file_.LockRegion(100, 10));
}

TEST_F(MemoryFileTest, AnUnlockCoveringAdjacentRangesReleasesThemTogether) {
  for (const std::int64_t offset : {200, 201, 202, 204}) ASSERT_TRUE(file_.LockRegion(offset, 1));
  // Three one-byte locks at 200, 201 and 202 go in one call; 204 lies outside the span and stays
  // held.
  EXPECT_TRUE(file_.UnlockRegion(200, 3));
  EXPECT_TRUE(file_.LockRegion(200, 3));
  EXPECT_FALSE(file_.LockRegion(204, 1));
}

}  // namespace
