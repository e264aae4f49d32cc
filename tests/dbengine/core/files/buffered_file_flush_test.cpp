// Flushes of the buffer cache by shape: which writes they make, the bytes they leave on the file,
// and the undo that puts every byte and the file's size back, after success and after failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "buffered_file_fixture.h"
#include "dbengine/core/engine/engine_error.h"
#include "error_code_of.h"

namespace dbe {
namespace {

TEST_F(BufferedFileTest, FlushShapesWriteTheirBytesAndUndoPutsTheFileBack) {
  struct Row {
    const char* name;
    std::vector<std::int32_t> written_before;  // flushed first: their images are known
    std::vector<std::int32_t> changed;         // in the order they are released
    std::vector<Transfer> writes;
    std::int64_t size_limit = INT64_MAX;     // a full disk past it
    std::int32_t writes_until_failure = -1;  // >= 0: so many succeed, then all fail
  } const rows[] = {
      {"one run of adjacent buffers", {}, {7, 8, 9}, {{Position(7), 3 * kSize}}},
      {"released out of number order", {}, {9, 12, 7, 8},
       {{Position(7), 3 * kSize}, {Position(12), kSize}}},
      {"a gap of unknown bytes", {}, {7, 9}, {{Position(7), kSize}, {Position(9), kSize}}},
      {"a gap bridged with the written bytes", {8}, {7, 9}, {{Position(7), 3 * kSize}}},
      {"the widest gap bridged", {8, 9, 10, 11}, {7, 12}, {{Position(7), 6 * kSize}}},
      {"a gap wider than the bridge", {8, 9, 10, 11, 12}, {7, 13},
       {{Position(7), kSize}, {Position(13), kSize}}},
      {"a bridge needs every image", {8, 10}, {7, 11},
       {{Position(7), kSize}, {Position(11), kSize}}},
      {"a run over a grown file", {19}, {18, 20, 21, 22}, {{Position(18), 5 * kSize}}},
      {"a partial write at a full disk", {8}, {7, 9}, {{Position(7), 3 * kSize}},
       Position(9) + kSize / 2},
      {"a full disk as the file grows", {}, {19, 20, 21, 22}, {{Position(19), 4 * kSize}},
       Position(21)},
      {"a write that fails after the first run", {}, {3, 7, 8},
       {{Position(3), kSize}, {Position(7), 2 * kSize}}, INT64_MAX, 1},
      {"a bridged write that fails", {8}, {3, 7, 9},
       {{Position(3), kSize}, {Position(7), 3 * kSize}}, INT64_MAX, 1},
  };
  const std::vector<std::uint8_t> fixture_disk = DiskBytes();
  // Pages written as the staged slice joined, and as pieces from their images: the same.
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "written as pieces" : "written joined");
    disk_.gathers = gathered;
    disk_.gathered_writes = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      file_.max_buffers = 24;
      file_.ResetBuffers();
      for (const std::int32_t n : row.written_before) {
        Modify(n, static_cast<std::uint8_t>(0x40 + n));
      }
      file_.FlushBuffers();
      const std::vector<std::uint8_t> before = DiskBytes();
      std::vector<std::uint8_t> after = before;
      for (const std::int32_t n : row.changed) {
        Modify(n, static_cast<std::uint8_t>(0x80 + n));
        after.resize(std::max(after.size(), static_cast<std::size_t>(Position(n + 1))));
        std::fill_n(after.begin() + Position(n), kSize, static_cast<std::uint8_t>(0x80 + n));
      }
      const bool fails = row.size_limit != INT64_MAX || row.writes_until_failure >= 0;
      disk_.writes.clear();
      disk_.size_limit = row.size_limit;
      disk_.writes_until_failure = row.writes_until_failure;

      file_.BeginWriteUndo();
      EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(); }), fails ? LEDRA_WRITEERR : 0);
      EXPECT_EQ(disk_.writes, row.writes);
      disk_.size_limit = INT64_MAX;
      disk_.writes_until_failure = -1;
      if (!fails) {
        EXPECT_EQ(DiskBytes(), after);
      }

      EXPECT_TRUE(file_.UndoWrites());
      EXPECT_EQ(DiskBytes(), before);
      for (const std::int32_t n : row.changed) {
        const TBuffer* buffer = file_.FindCached(n);
        ASSERT_NE(buffer, nullptr) << n;
        EXPECT_TRUE(buffer->Modified && buffer->Queued) << n;
      }
      // The next flush writes the same changes.
      EXPECT_TRUE(file_.FlushBuffers());
      EXPECT_EQ(DiskBytes(), after);

      RestoreDisk(fixture_disk);
    }
    // Every flush of the rows took the writes of pieces, or none did.
    EXPECT_EQ(disk_.gathered_writes > 0, gathered);
  }
}

// Flush after flush over the same buffers, each undoable, as a statement's interval commits go:
// the undo of each takes the images the one before wrote, uncopied, so that none reads the
// file, and an undo, after success or after a write failing part-way, puts back the bytes the
// one before left. A cache of one buffer writes the same bytes as one that holds them all.
TEST_F(BufferedFileTest, EachFlushUndoesToTheLastOneWithoutReadingTheFile) {
  struct Row {
    const char* name;
    std::int32_t max_buffers;
    std::int32_t writes_until_failure;  // in the last flush; -1: none fails
  } const rows[] = {
      {"a cache holding every buffer", 24, -1},
      {"a cache of one buffer", 1, -1},
      {"a write failing after the first run", 24, 1},
      {"a write failing at once", 24, 0},
      {"a cache of one buffer and a failing write", 1, 1},
  };
  const std::vector<std::uint8_t> fixture_disk = DiskBytes();
  const std::vector<std::int32_t> changed = {2, 3, 4, 7, 9, 10};
  // Pages written as the staged slice joined, and as pieces from their images: the same.
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "written as pieces" : "written joined");
    disk_.gathers = gathered;
    disk_.gathered_writes = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      file_.max_buffers = row.max_buffers;
      file_.ResetBuffers();
      std::vector<std::uint8_t> last = DiskBytes();
      for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        const bool last_round = round == 4;
        for (const std::int32_t n : changed) Modify(n, static_cast<std::uint8_t>(round * 16 + n));
        disk_.reads.clear();
        if (last_round) disk_.writes_until_failure = row.writes_until_failure;
        file_.BeginWriteUndo();
        const bool fails = last_round && row.writes_until_failure >= 0;
        EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(); }), fails ? LEDRA_WRITEERR : 0);
        disk_.writes_until_failure = -1;
        // Only the first flush has no image of what it covers.
        if (round > 1) {
          EXPECT_TRUE(disk_.reads.empty());
        }
        if (!last_round) {
          file_.DropWriteUndo();
          file_.TrimBuffers();  // a cache of one buffer reads the next changes back
          std::vector<std::uint8_t> now = DiskBytes();
          for (const std::int32_t n : changed) {
            EXPECT_EQ(now[static_cast<std::size_t>(Position(n))], round * 16 + n) << n;
          }
          last = std::move(now);
          continue;
        }
        EXPECT_TRUE(file_.UndoWrites());
        EXPECT_EQ(DiskBytes(), last);
        EXPECT_TRUE(file_.FlushBuffers());  // the same changes, written again
        const std::vector<std::uint8_t> now = DiskBytes();
        for (const std::int32_t n : changed) {
          EXPECT_EQ(now[static_cast<std::size_t>(Position(n))], round * 16 + n) << n;
        }
      }
      RestoreDisk(fixture_disk);
    }
    // Every flush of the rows took the writes of pieces, or none did.
    EXPECT_EQ(disk_.gathered_writes > 0, gathered);
  }
}

// The undo of a flush keeps the bytes the flush covers from what this process knows the file
// holds, where it knows them: the read area as it was read, the header region as it last wrote
// it, the written images. The rest is read, and so is whatever a write, a cut or another
// process may have changed since. Every row ends with the undo putting every byte back.
TEST_F(BufferedFileTest, AnUndoTakesTheBytesThisProcessKnowsAndReadsTheRest) {
  const auto read_ahead_5_to_8 = [&] {
    file_.read_ahead = 4;
    file_.ReleaseBuffer(Get(5, true, TBufferedFile::kForward));
    file_.read_ahead = 1;
  };
  const auto write_head = [&](std::uint8_t value) {
    const std::vector<std::uint8_t> bytes(kOffset, value);
    file_.Seek(TBaseFile::kFromBeginning, 0);
    file_.WriteBuffer(bytes.data(), static_cast<std::int32_t>(kOffset));
  };
  struct Row {
    const char* name;
    std::function<void()> before;  // what happened before the flush's changes
    std::vector<std::int32_t> changed;
    bool head;          // the flush writes the header first
    std::size_t reads;  // by the flush
    bool loads_change_area = false;
    std::int64_t size_limit = INT64_MAX;  // a full disk past it
  } const rows[] = {
      {"buffers a read-ahead brought", read_ahead_5_to_8, {5, 6, 7}, false, 0},
      {"the same where loading changes the area", read_ahead_5_to_8, {5, 6, 7}, false, 1,
       true},
      {"a read area partly written over since",
       [&] {
         read_ahead_5_to_8();
         Modify(6, 0x36);
         file_.FlushBuffers();
       },
       {5, 6, 7, 8}, false, 1},
      {"a cut inside the read area and the file grown again",
       [&] {
         read_ahead_5_to_8();
         file_.Seek(TBaseFile::kFromBeginning, Position(7));
         file_.WriteBuffer(nullptr, 0);
         file_.last_buffer = 6;
         Modify(7, 0x37);
         Modify(8, 0x38);
         file_.FlushBuffers();
       },
       {7, 8}, false, 1},
      {"the header as this process wrote it", [&] { write_head(0xA1); }, {}, true, 0},
      {"the header as this process read it", [&] { file_.ReadHeader(); }, {}, true, 0},
      {"the header another process wrote since",
       [&] {
         file_.ReadHeader();
         write_head(0xA1);
         const std::vector<std::uint8_t> bytes(kOffset, 0xB1);
         disk_.Seek(file_.Handle, TBaseFile::kFromBeginning, 0);
         disk_.Write(file_.Handle, bytes.data(), static_cast<std::int32_t>(kOffset));
         file_.ClearBuffers();  // as when its change is found
       },
       {}, true, 1},
      {"a full disk after a run from the read area", read_ahead_5_to_8, {7, 8, 21, 22}, false, 0,
       false, Position(22)},
  };
  const std::vector<std::uint8_t> fixture_disk = DiskBytes();
  file_.keeps_written_images = false;  // the other sources alone
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_.loads_change_area = row.loads_change_area;
    file_.max_buffers = 16;
    file_.ResetBuffers();
    row.before();
    const std::vector<std::uint8_t> before = DiskBytes();
    for (const std::int32_t n : row.changed) Modify(n, static_cast<std::uint8_t>(0x80 + n));
    disk_.reads.clear();
    disk_.size_limit = row.size_limit;

    file_.BeginWriteUndo();
    const bool fails = row.size_limit != INT64_MAX;
    EXPECT_EQ(CodeOf([&] {
                if (row.head) write_head(0xA2);
                file_.FlushBuffers();
              }),
              fails ? LEDRA_WRITEERR : 0);
    disk_.size_limit = INT64_MAX;
    EXPECT_EQ(disk_.reads.size(), row.reads);
    EXPECT_NE(DiskBytes(), before);
    EXPECT_TRUE(file_.UndoWrites());
    EXPECT_EQ(DiskBytes(), before);

    RestoreDisk(fixture_disk);
  }
}

// Pages read while the table takes part in a transaction are known images of the file's bytes:
// the commit's undo hands them over instead of reading them back, and the commit bridges the
// read pages between its runs. Outside a transaction, where the file loads change the area
// (decrypted in place), or where it keeps no images, the undo reads and nothing is bridged.
// Every row's undo, after success or after a write failing part-way, puts every byte back.
TEST_F(BufferedFileTest, PagesReadInATransactionAreKnownToTheCommitsUndoAndBridges) {
  struct Row {
    const char* name;
    bool in_transaction;
    bool loads_change_area;
    bool keeps_images;
    bool reads_back;  // the flush reads the bytes it covers
    std::vector<Transfer> writes;
    std::int32_t writes_until_failure = -1;  // >= 0: so many succeed, then all fail
  };
  // Read 5 to 13, changed 5, 7 and 13: the gap 6 is bridged, 8 to 12 is wider than the bridge.
  const std::vector<Transfer> bridged = {{Position(5), 3 * kSize}, {Position(13), kSize}};
  const std::vector<Transfer> apart = {
      {Position(5), kSize}, {Position(7), kSize}, {Position(13), kSize}};
  const Row rows[] = {
      {"in a transaction", true, false, true, false, bridged},
      {"in a transaction, the second write failing", true, false, true, false, bridged, 1},
      {"outside a transaction", false, false, true, true, apart},
      {"where loading changes the area", true, true, true, true, apart},
      {"where the file keeps no images", true, false, false, true, apart},
      {"where the file keeps no images, the second write failing", true, false, false, true,
       {{Position(5), kSize}, {Position(7), kSize}}, 1},
  };
  const std::vector<std::uint8_t> fixture_disk = DiskBytes();
  const std::vector<std::int32_t> changed = {5, 7, 13};
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "written as pieces" : "written joined");
    disk_.gathers = gathered;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      table_.InTransaction = row.in_transaction;
      file_.loads_change_area = row.loads_change_area;
      file_.keeps_written_images = row.keeps_images;
      file_.max_buffers = 24;
      file_.ResetBuffers();
      for (std::int32_t n = 5; n <= 13; ++n) Touch(n);
      const std::vector<std::uint8_t> before = DiskBytes();
      std::vector<std::uint8_t> after = before;
      for (const std::int32_t n : changed) {
        Modify(n, static_cast<std::uint8_t>(0x80 + n));
        std::fill_n(after.begin() + Position(n), kSize, static_cast<std::uint8_t>(0x80 + n));
      }
      disk_.reads.clear();
      disk_.writes.clear();
      disk_.writes_until_failure = row.writes_until_failure;

      file_.BeginWriteUndo();
      const bool fails = row.writes_until_failure >= 0;
      EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(); }), fails ? LEDRA_WRITEERR : 0);
      disk_.writes_until_failure = -1;
      EXPECT_EQ(disk_.reads.empty(), !row.reads_back);
      EXPECT_EQ(disk_.writes, row.writes);
      if (!fails) {
        EXPECT_EQ(DiskBytes(), after);
      }
      EXPECT_TRUE(file_.UndoWrites());
      EXPECT_EQ(DiskBytes(), before);
      EXPECT_TRUE(file_.FlushBuffers());  // the same changes, written again
      EXPECT_EQ(DiskBytes(), after);
      RestoreDisk(fixture_disk);
    }
  }
  table_.InTransaction = false;
}

// The undo keeps the bytes a read-ahead has just brought where they lie in the read area, with
// no copy and no read; a read of the file before the undo ends (into the same area, or into one
// grown for a longer run) first takes them into the undo's own room. Either way the undo puts
// every byte back, and the flush wrote what it should.
TEST_F(BufferedFileTest, AnUndoKeepsTheReadAreasBytesWhereTheyLieUntilTheNextRead) {
  struct Row {
    const char* name;
    std::function<void()> between;  // after the flush, before the undo
  } const rows[] = {
      {"nothing read between", [] {}},
      {"another buffer read", [&] { Touch(15); }},
      {"a longer run read into a grown area",
       [&] {
         file_.read_ahead = 8;
         file_.ReleaseBuffer(Get(12, true, TBufferedFile::kForward));
         file_.read_ahead = 1;
       }},
  };
  const std::vector<std::uint8_t> fixture_disk = DiskBytes();
  file_.keeps_written_images = false;  // the read area alone
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_.max_buffers = 16;
    file_.ResetBuffers();
    file_.read_ahead = 4;
    file_.ReleaseBuffer(Get(5, true, TBufferedFile::kForward));
    file_.read_ahead = 1;
    const std::vector<std::uint8_t> before = DiskBytes();
    std::vector<std::uint8_t> after = before;
    for (std::int32_t n = 5; n <= 8; ++n) {
      Modify(n, static_cast<std::uint8_t>(0x80 + n));
      std::fill_n(after.begin() + Position(n), kSize, static_cast<std::uint8_t>(0x80 + n));
    }
    disk_.reads.clear();
    file_.BeginWriteUndo();
    EXPECT_TRUE(file_.FlushBuffers());
    EXPECT_TRUE(disk_.reads.empty());
    EXPECT_EQ(DiskBytes(), after);
    row.between();
    EXPECT_TRUE(file_.UndoWrites());
    EXPECT_EQ(DiskBytes(), before);
    RestoreDisk(fixture_disk);
  }
}

// A flush told no other follows (the file closes after it) writes the same bytes but keeps no
// images of them: should a flush come after all, its undo reads back what that flush wrote,
// never an older image of the same pages, and puts the file back as that flush left it. A
// flush of that kind failing part-way is undone as any other, from the images before it.
TEST_F(BufferedFileTest, AFlushWithoutANextOneKeepsNoImagesAndLeavesNoneStale) {
  struct Row {
    const char* name;
    std::int32_t writes_until_failure;  // in the flush without a next one; -1: none fails
  } const rows[] = {
      {"the flush succeeds", -1},
      {"a write failing after the first run", 1},
      {"a write failing at once", 0},
  };
  const std::vector<std::uint8_t> fixture_disk = DiskBytes();
  const std::vector<std::int32_t> changed = {2, 3, 4, 7, 9, 10};
  const auto modify_all = [&](int round) {
    for (const std::int32_t n : changed) Modify(n, static_cast<std::uint8_t>(round * 16 + n));
  };
  const auto expect_round_on_disk = [&](int round) {
    const std::vector<std::uint8_t> now = DiskBytes();
    for (const std::int32_t n : changed) {
      EXPECT_EQ(now[static_cast<std::size_t>(Position(n))], round * 16 + n) << n;
    }
  };
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "written as pieces" : "written joined");
    disk_.gathers = gathered;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      file_.max_buffers = 24;
      file_.ResetBuffers();
      // Round 1 keeps the images of what it writes, as an interval commit does.
      modify_all(1);
      file_.BeginWriteUndo();
      EXPECT_TRUE(file_.FlushBuffers());
      file_.DropWriteUndo();
      const std::vector<std::uint8_t> after_first = DiskBytes();
      // Round 2: the last flush before the file would close.
      modify_all(2);
      disk_.reads.clear();
      disk_.writes_until_failure = row.writes_until_failure;
      file_.BeginWriteUndo();
      const bool fails = row.writes_until_failure >= 0;
      EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(TNextFlush::kNone); }),
                fails ? LEDRA_WRITEERR : 0);
      disk_.writes_until_failure = -1;
      EXPECT_TRUE(disk_.reads.empty());  // its undo took round 1's images
      if (fails) {
        EXPECT_TRUE(file_.UndoWrites());
        EXPECT_EQ(DiskBytes(), after_first);
        EXPECT_TRUE(file_.FlushBuffers(TNextFlush::kNone));  // the same changes, written again
      } else {
        file_.DropWriteUndo();
      }
      expect_round_on_disk(2);
      const std::vector<std::uint8_t> after_second = DiskBytes();
      // Round 3 comes after all: nothing of round 2 is known, so its undo reads it.
      modify_all(3);
      disk_.reads.clear();
      file_.BeginWriteUndo();
      EXPECT_TRUE(file_.FlushBuffers());
      EXPECT_FALSE(disk_.reads.empty());
      expect_round_on_disk(3);
      EXPECT_TRUE(file_.UndoWrites());
      EXPECT_EQ(DiskBytes(), after_second);
      RestoreDisk(fixture_disk);
    }
  }
}

}  // namespace
}  // namespace dbe
