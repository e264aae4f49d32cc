// The buffer cache: hits, eviction, read-ahead, writing back, pre-images and undone flushes.
#include "dbengine/core/files/buffered_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "buffered_file_fixture.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/files/memory_file.h"
#include "error_code_of.h"
#include "memory_table_fixture.h"

namespace dbe {
namespace {

TEST_F(BufferedFileTest, HitsAreServedFromTheCacheAndMoveToHead) {
  Touch(1);
  Touch(2);
  Touch(3);
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{3, 2, 1}));
  Touch(1);  // beyond the search depth of 2: found by the binary search
  Touch(2);
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{2, 1, 3}));
  EXPECT_EQ(disk_.reads, (std::vector<Transfer>{{Position(1), kSize}, {Position(2), kSize},
                                                {Position(3), kSize}}));
  EXPECT_EQ(file_.change_tests, 3);
  EXPECT_EQ(Get(3)->Data()[0], 3);
}

// The near-head recall pins the memo's buffer where it stands while no more than
// kRecentBuffers - 1 others came to the head after it in a cache of at least kRecentRoom, and
// moves it to the head as PinRemembered does otherwise; a memo the cache no longer answers
// gives nothing.
TEST_F(BufferedFileTest, AMemoOfARecentBufferIsPinnedWhereItStands) {
  static_assert(TBufferedFile::kRecentBuffers == 8 && TBufferedFile::kRecentRoom == 16);
  struct Row {
    const char* name;
    std::int32_t max_buffers;
    std::int32_t used_after;  // other buffers put at the head after it
    bool moves;
  };
  const Row rows[] = {
      {"at the head", 16, 0, false},
      {"among the most recent", 16, 3, false},
      {"the last of the most recent", 16, 7, false},
      {"just past the most recent", 16, 8, true},
      {"in a cache too small to leave any where it stands", 15, 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_.ClearBuffers();
    file_.max_buffers = row.max_buffers;
    file_.ResetBuffers();
    Touch(5);
    const TBufferMemo memo = file_.Remember(*file_.FindCached(5));
    for (std::int32_t n = 6; n < 6 + row.used_after; ++n) Touch(n);
    std::vector<std::int32_t> expected = Recency();
    if (row.moves) {
      std::erase(expected, 5);
      expected.insert(expected.begin(), 5);
    }
    TBuffer* recalled = file_.PinRememberedNearHead(memo);
    ASSERT_NE(recalled, nullptr);
    EXPECT_EQ(recalled, file_.FindCached(5));
    EXPECT_EQ(recalled->PinCount, 1);
    EXPECT_EQ(Recency(), expected);
    file_.ReleaseBuffer(recalled);
    file_.ClearBuffers();
    EXPECT_EQ(file_.PinRememberedNearHead(memo), nullptr);
  }
}

// A memo of buffer 5 answers, pinned and at the head, while the cache still holds that buffer
// under 5; once the buffer has left the cache (freed, or kept as a spare with its old bytes) or
// moved to another number, it answers nothing and the caller looks the number up.
TEST_F(BufferedFileTest, AMemoAnswersOnlyWhileTheCacheHoldsItsBufferUnderItsNumber) {
  struct Row {
    const char* name;
    std::function<void()> step;
    bool answers;
  };
  const Row rows[] = {
      {"nothing happened", [] {}, true},
      {"other buffers were used", [this] { Touch(6); Touch(7); }, true},
      {"its bytes were put back by a rollback", [this] {
         file_.BeginPreImages();
         Modify(5, 0x55);
         file_.RollbackPreImages();
       }, true},
      {"evicted and reused for another number", [this] {
         for (std::int32_t n = 6; n <= 9; ++n) Touch(n);
         EXPECT_EQ(file_.FindCached(5), nullptr);
       }, false},
      {"trimmed out of the cache", [this] {
         Touch(6);
         file_.max_buffers = 1;
         file_.TrimBuffers();
         EXPECT_EQ(file_.FindCached(5), nullptr);
       }, false},
      {"the cache cleared, as when another process's change is found",
       [this] { file_.ClearBuffers(); }, false},
      {"the cache cleared for reuse", [this] { file_.ClearBuffersForReuse(); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_.ClearBuffers();
    file_.max_buffers = 3;
    file_.ResetBuffers();
    TBuffer* buffer = Get(5);
    const TBufferMemo memo = file_.Remember(*buffer);
    file_.ReleaseBuffer(buffer);
    row.step();
    TBuffer* recalled = file_.PinRemembered(memo);
    if (!row.answers) {
      EXPECT_EQ(recalled, nullptr);
      continue;
    }
    ASSERT_NE(recalled, nullptr);
    EXPECT_EQ(recalled, file_.FindCached(5));
    EXPECT_EQ(recalled, file_.Head());
    EXPECT_EQ(recalled->PinCount, 1);
    EXPECT_EQ(recalled->Data()[0], 5);
    file_.ReleaseBuffer(recalled);
  }
  // A buffer the rolled-back operation added is dropped with it.
  file_.BeginPreImages();
  TBuffer* added = Get(21);
  const TBufferMemo memo = file_.Remember(*added);
  file_.ReleaseBuffer(added);
  file_.RollbackPreImages();
  EXPECT_EQ(file_.PinRemembered(memo), nullptr);
}

// A reader's lookup of a cached number pins it and moves it to the head as a hit of GetBuffer
// does; a miss reads nothing and leaves the cache as it was.
TEST_F(BufferedFileTest, PinCachedServesHitsOnlyAndReadsNothing) {
  Touch(1);
  Touch(2);
  const std::size_t reads = disk_.reads.size();
  EXPECT_EQ(file_.PinCached(3), nullptr);
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{2, 1}));
  TBuffer* hit = file_.PinCached(1);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Number, 1);
  EXPECT_EQ(hit->PinCount, 1);
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(disk_.reads.size(), reads);
  file_.ReleaseBuffer(hit);
}

TEST_F(BufferedFileTest, ASharedFileEvictsTheLeastRecentlyUsedCleanBuffer) {
  Touch(1);
  Touch(2);
  Touch(3);
  Touch(1);
  Touch(4);  // full: 2 is the least recently used
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{4, 1, 3}));
  Modify(3, 0x33);
  Touch(5);  // 3 is older but modified: 1 goes
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{5, 3, 4}));
  EXPECT_EQ(file_.FindCached(1), nullptr);
  EXPECT_EQ(file_.BufferCapacity(), 3);

  // Only Reserve clean buffers beyond the dirty ones may go: with 3 dirty the cache grows.
  Modify(4, 0x44);
  Modify(5, 0x55);
  Touch(6);
  EXPECT_EQ(file_.BufferCapacity(), 3 + 4);
  EXPECT_EQ(file_.BufferCount(), 4);
  EXPECT_TRUE(disk_.writes.empty()) << "a shared file never writes to make room";
}

TEST_F(BufferedFileTest, AFullExclusiveFileFlushesThenReusesUnlessToldNotToEvict) {
  file_.Exclusive = true;
  Modify(1, 0x11);
  Modify(2, 0x22);
  Modify(3, 0x33);
  Touch(4);
  EXPECT_EQ(disk_.writes, (std::vector<Transfer>{{Position(1), 3 * kSize}}));
  EXPECT_EQ(file_.BufferCapacity(), 3);
  EXPECT_EQ(file_.FindCached(1), nullptr);

  file_.ClearBuffers();
  disk_.writes.clear();
  file_.NoEvict = true;
  Modify(1, 0x11);
  Modify(2, 0x22);
  Modify(3, 0x33);
  Touch(4);
  EXPECT_TRUE(disk_.writes.empty());
  EXPECT_EQ(file_.BufferCapacity(), 3 + 4);
}

TEST_F(BufferedFileTest, AllBuffersPinnedGrowTheCache) {
  TBuffer* pinned[] = {Get(1), Get(2), Get(3)};
  TBuffer* fourth = Get(4);
  EXPECT_EQ(fourth->Number, 4);
  EXPECT_EQ(file_.BufferCapacity(), 7);
  for (TBuffer* b : pinned) EXPECT_EQ(b->PinCount, 1);
}

// The room for a miss in a full cache is always the least recently used buffer that is neither
// modified, queued, Keep nor pinned, however the buffers passed over change between misses:
// each step changes the cache, then misses on an uncached number, and names the buffer that
// miss reuses (0: none, the cache grows). The cache holds 6 with a reserve of 1.
TEST_F(BufferedFileTest, AMissReusesTheLeastRecentBufferFreeToGo) {
  std::map<std::int32_t, TBuffer*> held;
  const auto hold = [&](std::int32_t n) { held[n] = Get(n); };
  const auto release = [&](std::int32_t n) {
    file_.ReleaseBuffer(held[n]);
    held.erase(n);
  };
  const auto touch_all = [&](std::int32_t from, std::int32_t to) {
    for (std::int32_t n = from; n <= to; ++n) Touch(n);
  };
  struct Step {
    std::function<void()> before;
    std::function<void()> miss;
    std::int32_t reused;
  };
  const auto miss = [&](std::int32_t n) { return [&, n] { Touch(n); }; };
  const std::function<void()> nothing = [] {};
  const auto flush = [&] { file_.FlushBuffers(); };
  struct Row {
    const char* name;
    bool exclusive;
    std::function<void()> setup;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"modified at the tail, until a flush writes them", false,
       [&] {
         Modify(1, 0x11);
         Modify(2, 0x22);
         touch_all(3, 6);
       },
       {{nothing, miss(7), 3}, {nothing, miss(8), 4}, {flush, miss(9), 1}, {nothing, miss(10), 2}}},
      {"pinned at the tail, until released", false,
       [&] {
         hold(1);
         hold(2);
         touch_all(3, 6);
       },
       {{nothing, miss(7), 3},
        {[&] { release(1); }, miss(8), 1},
        {nothing, miss(9), 4},
        {[&] { release(2); }, miss(10), 2}}},
      {"changed while pinned: queued when released, free after the flush", false,
       [&] {
         hold(1);
         touch_all(2, 6);
       },
       {{nothing, miss(7), 2},
        {[&] {
           const std::vector<std::uint8_t> data(kSize, 0x11);
           held[1]->SetData(data.data());
           release(1);
         },
         miss(8), 3},
        {flush, miss(9), 1}}},
      {"Keep at the tail, until a read-ahead over it clears it", false,
       [&] {
         touch_all(1, 6);
         file_.FindCached(1)->Keep = true;  // as a flush during a read-ahead leaves it
       },
       {{nothing, miss(7), 2},
        // 2 is read with 1, whose load is skipped: 1 is free again and makes room for 2.
        {[&] { file_.read_ahead = 2; },
         [&] { file_.ReleaseBuffer(Get(2, true, TBufferedFile::kBackward)); }, 1}}},
      {"a shared file keeps Reserve clean buffers beyond the dirty ones", false,
       [&] {
         for (std::int32_t n = 1; n <= 4; ++n) Modify(n, 0x10);
         touch_all(5, 6);
       },
       {{nothing, miss(7), 5}, {[&] { Modify(6, 0x66); }, miss(8), 0}}},
      {"rolled back to clean at the tail", false,
       [&] {
         file_.BeginPreImages();
         Modify(1, 0x11);
         Modify(2, 0x22);
         touch_all(3, 6);
       },
       {{nothing, miss(7), 3}, {[&] { file_.RollbackPreImages(); }, miss(8), 1}}},
      {"exclusive: flushed for room when every buffer is modified", true,
       [&] {
         for (std::int32_t n = 1; n <= 6; ++n) Modify(n, 0x10);
       },
       {{nothing, miss(7), 1},
        {[&] { Modify(2, 0x22); }, miss(8), 3},
        {nothing, miss(9), 4},
        {[&] { hold(5); }, miss(10), 6},
        // 10 9 8 7 modified, 5 pinned, 2 modified: the flush writes all but 5.
        {[&] {
           for (std::int32_t n = 7; n <= 10; ++n) Modify(n, 0x10);
         },
         miss(11), 2}}},
      {"exclusive: a held flush for room that fails grows the cache", true,
       [&] {
         for (std::int32_t n = 1; n <= 6; ++n) Modify(n, 0x10);
         file_.HoldFlushForRoomErrors();
         disk_.fail_writes = true;
       },
       {{nothing, miss(7), 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_.ClearBuffers();
    file_.Exclusive = row.exclusive;
    file_.max_buffers = 6;
    file_.read_ahead = 1;
    file_.ResetBuffers();
    row.setup();
    int step_no = 0;
    for (const Step& step : row.steps) {
      SCOPED_TRACE(++step_no);
      step.before();
      std::set<std::int32_t> before;
      for (TBuffer* b = file_.Head(); b != nullptr; b = b->Next) before.insert(b->Number);
      const std::int32_t capacity = file_.BufferCapacity();
      step.miss();
      std::set<std::int32_t> gone;
      for (const std::int32_t n : before) {
        if (file_.FindCached(n) == nullptr) gone.insert(n);
      }
      EXPECT_EQ(gone, (step.reused == 0 ? std::set<std::int32_t>{}
                                         : std::set<std::int32_t>{step.reused}));
      EXPECT_EQ(file_.BufferCapacity() > capacity, step.reused == 0);
    }
    while (!held.empty()) release(held.begin()->first);
    disk_.fail_writes = false;
    file_.ReleaseFlushForRoomErrors();
    file_.RollbackPreImages();
  }
}

TEST_F(BufferedFileTest, DirtyBuffersAreWrittenInRunsOfConsecutiveNumbers) {
  struct Case {
    const char* name;
    bool exclusive;
    std::vector<std::int32_t> release_order;
    std::vector<Transfer> writes;
  } cases[] = {
      {"exclusive: number order", true, {9, 12, 7, 8},
       {{Position(7), 3 * kSize}, {Position(12), kSize}}},
      {"shared: release order", false, {7, 8, 9, 12},
       {{Position(7), 3 * kSize}, {Position(12), kSize}}},
      {"shared: number order too", false, {9, 7, 8, 12},
       {{Position(7), 3 * kSize}, {Position(12), kSize}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    file_.ClearBuffers();
    file_.Exclusive = row.exclusive;
    file_.max_buffers = 8;
    file_.ResetBuffers();
    for (std::int32_t n : row.release_order) Modify(n, static_cast<std::uint8_t>(0x80 + n));
    disk_.writes.clear();
    table_.Written = false;
    EXPECT_TRUE(file_.FlushBuffers());
    EXPECT_EQ(disk_.writes, row.writes);
    EXPECT_TRUE(table_.Written);
    EXPECT_EQ(file_.DirtyCount(), 0);
    EXPECT_FALSE(file_.FlushBuffers());
    TBuffer* b = file_.FindCached(8);
    EXPECT_FALSE(b->Modified || b->Queued);
  }
  EXPECT_EQ(DiskBytes()[Position(12)], 0x80 + 12);
}

TEST_F(BufferedFileTest, AFailedFlushKeepsTheUnwrittenBuffersQueuedForTheNext) {
  file_.Exclusive = false;
  file_.max_buffers = 8;
  file_.ResetBuffers();
  Modify(7, 0x87);
  Modify(12, 0x8C);
  disk_.fail_writes = true;
  EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(); }), LEDRA_WRITEERR);
  EXPECT_EQ(file_.DirtyCount(), 2);
  disk_.fail_writes = false;
  disk_.writes.clear();
  EXPECT_TRUE(file_.FlushBuffers());
  const std::vector<Transfer> expected{{Position(7), kSize}, {Position(12), kSize}};
  EXPECT_EQ(disk_.writes, expected);
  EXPECT_EQ(file_.DirtyCount(), 0);
  for (std::int32_t n : {7, 12}) {
    TBuffer* b = file_.FindCached(n);
    EXPECT_FALSE(b->Modified || b->Queued);
  }
}

// A run longer than the staging area goes in slices, each at its own place; when a later slice
// falls short, every buffer of the run stays queued, and the next flush writes them all.
TEST_F(BufferedFileTest, ARunLongerThanTheStagingAreaIsWrittenInSlices) {
  const auto per_slice = static_cast<std::int32_t>(TBufferedFile::kWriteSliceBytes / kSize);
  const std::int32_t last = per_slice + 3;  // new buffers past 20 grow the file
  file_.Exclusive = true;
  file_.max_buffers = last + 1;
  file_.ResetBuffers();
  const auto fill = [](std::int32_t n) { return static_cast<std::uint8_t>(0x40 + n % 64); };
  for (std::int32_t n = 1; n <= last; ++n) Modify(n, fill(n));
  disk_.writes.clear();
  disk_.size_limit = Position(per_slice + 2);  // the second slice falls short

  EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(); }), LEDRA_WRITEERR);
  EXPECT_EQ(disk_.writes, (std::vector<Transfer>{{Position(1), per_slice * kSize},
                                                 {Position(per_slice + 1), 3 * kSize}}));
  EXPECT_EQ(file_.DirtyCount(), last);
  for (const std::int32_t n : {1, per_slice, last}) {
    const TBuffer* b = file_.FindCached(n);
    EXPECT_TRUE(b->Modified && b->Queued) << n;
  }

  disk_.size_limit = INT64_MAX;
  disk_.writes.clear();
  EXPECT_TRUE(file_.FlushBuffers());
  EXPECT_EQ(disk_.writes.size(), 2u);
  EXPECT_EQ(file_.DirtyCount(), 0);
  const std::vector<std::uint8_t> on_disk = DiskBytes();
  ASSERT_EQ(on_disk.size(), static_cast<std::size_t>(Position(last + 1)));
  for (std::int32_t n = 1; n <= last; ++n) {
    ASSERT_EQ(on_disk[static_cast<std::size_t>(Position(n))], fill(n)) << n;
    ASSERT_EQ(on_disk[static_cast<std::size_t>(Position(n + 1) - 1)], fill(n)) << n;
  }
}

TEST_F(BufferedFileTest, ReleasingTwiceQueuesOnce) {
  TBuffer* b = Get(5);
  b->Modified = true;
  file_.ReleaseBuffer(b);
  file_.ReleaseBuffer(b);
  file_.ReleaseBuffer(nullptr);
  EXPECT_EQ(file_.DirtyCount(), 1);
  EXPECT_EQ(b->PinCount, 0);
}

TEST_F(BufferedFileTest, OnePastTheLastIsANewZeroBufferAndZeroIsCorrupt) {
  TBuffer* added = Get(21);
  EXPECT_EQ(added->PinCount, 1);
  EXPECT_EQ(added->Data()[0], 0);
  EXPECT_EQ(file_.last_buffer, 21);
  EXPECT_TRUE(disk_.reads.empty());
  EXPECT_EQ(CodeOf([&] { Get(0); }), LEDRA_FILECORRUPT);
}

TEST_F(BufferedFileTest, AMissReadsAheadInOneReadAndSparesModifiedBuffers) {
  file_.max_buffers = 8;
  file_.ResetBuffers();
  file_.read_ahead = 4;
  Modify(7, 0x77);
  disk_.reads.clear();
  TBuffer* b = Get(5, true, TBufferedFile::kForward);
  EXPECT_EQ(b->Number, 5);
  EXPECT_EQ(disk_.reads, (std::vector<Transfer>{{Position(5), 4 * kSize}}));
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{5, 6, 8, 7}));
  EXPECT_EQ(file_.FindCached(7)->Data()[0], 0x77);
  EXPECT_EQ(file_.FindCached(8)->Data()[0], 8);

  file_.ReleaseBuffer(b);
  disk_.reads.clear();
  b = Get(12, true, TBufferedFile::kBackward);  // buffers 9..12
  EXPECT_EQ(disk_.reads, (std::vector<Transfer>{{Position(9), 4 * kSize}}));
  EXPECT_EQ(Recency().front(), 12);
  EXPECT_EQ(file_.FindCached(9)->Data()[0], 9);
  EXPECT_EQ(file_.ReadBytes(), 0);
}

TEST_F(BufferedFileTest, AScanThatModifiesWhatItReadsKeepsItsRunsLong) {
  // Every buffer read is modified and stays in the cache: a run loaded whole would push its own
  // far end out. A flush (as a commit makes) drops what waits unloaded; the run goes on.
  struct Case {
    const char* name;
    std::int32_t flush_every;  // 0: never
    std::vector<std::int32_t> read_lengths;
  };
  const Case cases[] = {
      {"no flush", 0, {1, 2, 4, 8, 5}},
      {"a flush every sixth buffer", 6, {1, 2, 4, 8, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file_.ClearBuffers();
    file_.max_buffers = 4;
    file_.ResetBuffers();
    file_.sequential = 8;
    disk_.reads.clear();
    for (std::int32_t n = 1; n <= 20; ++n) {
      TBuffer* buffer = Get(n, true, TBufferedFile::kForward);
      ASSERT_EQ(buffer->Data()[0], n);
      const std::vector<std::uint8_t> data(kSize, 0xAA);
      buffer->SetData(data.data());
      file_.ReleaseBuffer(buffer);
      if (c.flush_every > 0 && n % c.flush_every == 0) {
        EXPECT_TRUE(file_.FlushBuffers());
      }
    }
    std::vector<std::int32_t> lengths;
    std::int64_t next = Position(1);
    for (const Transfer& read : disk_.reads) {
      EXPECT_LE(read.position, next);  // never a buffer skipped
      next = read.position + read.count;
      lengths.push_back(static_cast<std::int32_t>(read.count / kSize));
    }
    EXPECT_EQ(lengths, c.read_lengths);
    file_.FlushBuffers();
    for (std::int32_t n = 1; n <= 20; ++n) {
      disk_.Seek(file_.Handle, TBaseFile::kFromBeginning, Position(n));
      std::uint8_t first = 0;
      disk_.Read(file_.Handle, &first, 1);
      WriteBlock(n, static_cast<std::uint8_t>(n));
      EXPECT_EQ(first, 0xAA);
    }
    disk_.reads.clear();
  }
}

TEST_F(BufferedFileTest, AChangedTableEndsTheMissWithoutReading) {
  file_.table_changed = true;
  TBuffer* buffer = nullptr;
  EXPECT_FALSE(file_.GetBuffer(nullptr, 0, 3, false, 0, buffer));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_TRUE(disk_.reads.empty());

  session_.SetStrictChangeDetection(true);
  EXPECT_TRUE(file_.GetBuffer(nullptr, 0, 3, false, 0, buffer));
}

TEST_F(BufferedFileTest, ShortReadsAreAcceptedOnlyWhereTheFileMayLagTheCache) {
  file_.max_buffers = 8;
  file_.ResetBuffers();
  file_.read_ahead = 4;
  file_.last_buffer = 24;  // four buffers appended in the cache, not yet on disk
  EXPECT_EQ(CodeOf([&] { Get(19, true, TBufferedFile::kForward); }), LEDRA_READERR);

  file_.Exclusive = true;
  table_.Written = true;
  TBuffer* b = Get(19, true, TBufferedFile::kForward);
  EXPECT_EQ(b->Data()[0], 19);
  EXPECT_NE(file_.FindCached(20), nullptr);
  EXPECT_EQ(file_.FindCached(21), nullptr);

  // Beyond the end nothing comes back, so the asked buffer is missing.
  EXPECT_EQ(CodeOf([&] { Get(22); }), LEDRA_FILECORRUPT);
}

TEST_F(BufferedFileTest, APartialTailBufferIsCorruptionEvenWhenShortReadsAreAccepted) {
  disk_.Seek(file_.Handle, 0, Position(20) + kSize / 2);
  disk_.Write(file_.Handle, nullptr, 0);  // cut buffer 20 in half
  file_.Exclusive = true;
  table_.Written = true;
  file_.read_ahead = 2;
  EXPECT_EQ(CodeOf([&] { Get(19, true, TBufferedFile::kForward); }), LEDRA_FILECORRUPT);
  EXPECT_EQ(file_.FindCached(19), nullptr);
  EXPECT_EQ(file_.ReadBytes(), 0);
}

TEST_F(BufferedFileTest, ABufferWrittenDuringAReadAheadKeepsItsNewerBytes) {
  file_.Exclusive = true;
  Modify(9, 0x99);
  Modify(5, 0x55);
  Modify(2, 0x22);  // a full cache of modified buffers, 2 the most recent
  file_.read_ahead = 3;
  disk_.writes.clear();
  // The read of 1..3 comes before the flush that makes room for 3, so it holds 2's old bytes.
  TBuffer* b = Get(1, true, TBufferedFile::kForward);
  EXPECT_EQ(b->Data()[0], 1);
  EXPECT_EQ(disk_.writes, (std::vector<Transfer>{{Position(2), kSize}, {Position(5), kSize},
                                                 {Position(9), kSize}}));
  ASSERT_NE(file_.FindCached(2), nullptr);
  EXPECT_EQ(file_.FindCached(2)->Data()[0], 0x22);
  EXPECT_FALSE(file_.FindCached(2)->Keep);
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{1, 3, 2}));
}

TEST_F(BufferedFileTest, AReadAheadNeverReloadsABufferItsFlushWrote) {
  file_.Exclusive = true;
  Modify(5, 0x55);
  Modify(1, 0x11);
  Modify(2, 0x22);  // a full cache of three modified buffers, 5 the least recently used
  file_.read_ahead = 3;
  // Buffers 4..6 are read before the flush that makes room writes 5's new bytes.
  TBuffer* b = Get(4, true, TBufferedFile::kForward);
  EXPECT_EQ(b->Data()[0], 4);
  file_.ReleaseBuffer(b);
  EXPECT_EQ(DiskBytes()[Position(5)], 0x55);
  if (TBuffer* five = file_.FindCached(5)) {
    EXPECT_EQ(five->Data()[0], 0x55);
  }
  EXPECT_EQ(Get(5)->Data()[0], 0x55);
  for (std::int32_t n = 1; n <= 6; ++n) {
    if (TBuffer* cached = file_.FindCached(n)) {
      EXPECT_FALSE(cached->Keep) << n;
    }
  }
}

TEST_F(BufferedFileTest, AUnitThatFailsToLoadLeavesTheCacheConsistent) {
  WriteBlock(3, kDamagedByte);
  for (bool full : {false, true}) {  // a new buffer, then a reused one
    SCOPED_TRACE(full ? "reused buffer" : "new buffer");
    if (full) {
      Touch(6);
      Touch(7);
    }
    EXPECT_EQ(CodeOf([&] { Get(3); }), LEDRA_FILECORRUPT);
    EXPECT_EQ(file_.FindCached(3), nullptr);
    EXPECT_EQ(Recency().size(), static_cast<std::size_t>(file_.BufferCount()));
    EXPECT_EQ(Get(4)->Data()[0], 4);  // walks the chain from Head
    file_.ReleaseBuffer(file_.FindCached(4));
    EXPECT_EQ(Recency().front(), 4);
  }
}

TEST_F(BufferedFileTest, ASaveThatRaisesInARunLeavesEveryBufferOfTheRunQueued) {
  file_.max_buffers = 8;
  file_.ResetBuffers();
  Modify(7, 0x87);
  Modify(8, kUnsavableByte);
  Modify(9, 0x89);
  EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(); }), LEDRA_FILECORRUPT);
  EXPECT_TRUE(disk_.writes.empty());
  EXPECT_EQ(file_.DirtyCount(), 3);
  for (std::int32_t n : {7, 8, 9}) {
    const TBuffer* b = file_.FindCached(n);
    EXPECT_TRUE(b->Modified && b->Queued) << n;
  }
  // Being modified, none of them makes room for others.
  for (std::int32_t n = 10; n <= 16; ++n) Touch(n);
  for (std::int32_t n : {7, 8, 9}) EXPECT_NE(file_.FindCached(n), nullptr) << n;

  Modify(8, 0x88);
  EXPECT_TRUE(file_.FlushBuffers());
  EXPECT_EQ(disk_.writes, (std::vector<Transfer>{{Position(7), 3 * kSize}}));
  EXPECT_EQ(DiskBytes()[Position(7)], 0x87);
}

TEST_F(BufferedFileTest, BytesThatDoNotReachTheDiskAreAWriteError) {
  file_.FlushOS();
  disk_.fail_flush = true;
  EXPECT_EQ(CodeOf([&] { file_.FlushOS(); }), LEDRA_WRITEERR);
}

// Emptying cuts the file back to its header. An exclusive file that this view cut there and that
// nothing has been written to since is not cut again: nobody else can have made it longer.
TEST_F(BufferedFileTest, EmptyingCutsTheFileUnlessAnExclusiveOneIsKnownToEndThere) {
  struct Case {
    const char* name;
    bool exclusive;
    bool write_between;
    bool cut_again;
  } const cases[] = {
      {"exclusive, nothing written since", true, false, false},
      {"exclusive, a buffer flushed since", true, true, true},
      {"shared, nothing written since", false, false, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    file_.Exclusive = row.exclusive;
    file_.Empty();
    file_.ClearBuffers();
    file_.last_buffer = 0;
    EXPECT_EQ(disk_.GetSize(), kOffset);
    if (row.write_between) {
      Modify(1, 0x11);
      EXPECT_TRUE(file_.FlushBuffers());
      file_.ClearBuffers();
      file_.last_buffer = 0;
    }
    disk_.writes.clear();
    file_.Empty();
    const Transfer cut{kOffset, 0};
    EXPECT_EQ(disk_.writes, row.cut_again ? std::vector{cut} : std::vector<Transfer>{});
    EXPECT_EQ(disk_.GetSize(), kOffset);
  }
}

TEST_F(BufferedFileTest, TrimFreesDownToTheBudget) {
  file_.max_buffers = 8;
  file_.ResetBuffers();
  for (std::int32_t n = 1; n <= 6; ++n) Touch(n);
  Modify(2, 0x22);
  file_.max_buffers = 2;
  file_.TrimBuffers();
  EXPECT_EQ(file_.BufferCount(), 2);
  EXPECT_NE(file_.FindCached(2), nullptr) << "a modified buffer is not freed";
  EXPECT_EQ(file_.BufferCapacity(), 2);
}

// Buffers a trim takes out stay as spares, holding their pieces: an operation's copies come
// from them with no new piece and roll back exactly; a small operation's commit frees the
// spares beyond the least the file keeps.
TEST_F(BufferedFileTest, TrimmedBuffersServeLaterCopiesAndASmallOperationFreesTheRest) {
  constexpr std::size_t kMinSpares = 16;
  file_.max_buffers = 40;
  file_.ResetBuffers();
  for (std::int32_t n = 1; n <= 20; ++n) Touch(n);
  file_.max_buffers = 2;
  file_.TrimBuffers();
  EXPECT_EQ(file_.BufferCount(), 2);
  EXPECT_EQ(file_.BufferBytes().PiecesOut(), 20u);  // 18 spares

  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    const std::size_t pieces = file_.BufferBytes().PiecesOut();
    file_.BeginPreImages();
    Modify(20, 0x41);  // cached: its copy is a spare that held another buffer's bytes
    EXPECT_EQ(file_.BufferBytes().PiecesOut(), pieces);
    if (commit) {
      file_.CommitPreImages();
      EXPECT_EQ(file_.FindCached(20)->Data()[0], 0x41);
    } else {
      file_.RollbackPreImages();
      const TBuffer* back = file_.FindCached(20);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(std::count(back->Data(), back->Data() + kSize, 20), kSize);
      EXPECT_FALSE(back->Modified);
    }
  }
  // The rolled-back copy was freed; the committed one's hand-over keeps the least.
  EXPECT_EQ(file_.BufferBytes().PiecesOut(), 2 + kMinSpares);
}

// A commit hands every copy its operation took over as a spare, wherever the notes of buffers
// added at the end stand among them: the next operation on the copied buffers takes them back
// and no piece is freed or made, and its rollback puts back the committed bytes.
TEST_F(BufferedFileTest, ACommitHandsEveryCopyOverWhereverItsNewBufferNotesStand) {
  struct Row {
    const char* name;
    std::vector<std::int32_t> changed;  // in order; 21 and on are new at the end
  };
  const Row rows[] = {{"one copy", {2}},
                      {"a note, then two copies", {21, 2, 3}},
                      {"two copies, then a note", {2, 3, 21}},
                      {"a copy between two notes", {21, 2, 22}},
                      {"notes only", {21, 22}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_.ClearBuffers();
    file_.max_buffers = 8;
    file_.ResetBuffers();
    file_.last_buffer = 20;
    file_.BeginPreImages();
    for (const std::int32_t n : row.changed) Modify(n, 0x40);
    const std::size_t pieces = file_.BufferBytes().PiecesOut();
    file_.CommitPreImages();
    EXPECT_EQ(file_.BufferBytes().PiecesOut(), pieces) << "a copy was freed, not spared";

    file_.BeginPreImages();
    for (const std::int32_t n : row.changed) {
      if (n <= 20) Modify(n, 0x50);  // those the first operation copied
    }
    EXPECT_EQ(file_.BufferBytes().PiecesOut(), pieces) << "a copy was made anew";
    file_.RollbackPreImages();
    for (const std::int32_t n : row.changed) {
      SCOPED_TRACE(n);
      const TBuffer* buffer = file_.FindCached(n);
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(std::count(buffer->Data(), buffer->Data() + kSize, 0x40), kSize);
    }
    file_.FlushBuffers();
  }
}

// An exclusive file's operation that changes buffers 1 to 3 (1 held an earlier, unflushed
// change), has them flushed by the full cache, adds buffer 21 and flushes it too, then rolls
// back: the disk gets the old bytes back and its old size, the cache its old contents and
// flags, and the earlier change to buffer 1 survives.
TEST_F(BufferedFileTest, ARolledBackOperationPutsTheCacheAndTheDiskBack) {
  file_.Exclusive = true;
  Modify(1, 0x11);
  std::vector<std::uint8_t> expected_disk = DiskBytes();
  std::memset(&expected_disk[Position(1)], 0x11, kSize);

  file_.BeginPreImages();
  Modify(1, 0x21);
  Modify(2, 0x22);
  Modify(3, 0x23);
  Touch(4);  // no clean buffer left: the exclusive file flushes 1 to 3
  EXPECT_EQ(disk_.writes, (std::vector<Transfer>{{Position(1), 3 * kSize}}));
  Modify(21, 0x55);  // new at the end
  EXPECT_EQ(file_.last_buffer, 21);
  file_.FlushBuffers();
  EXPECT_EQ(disk_.GetSize(), Position(22));
  file_.RollbackPreImages();
  EXPECT_FALSE(file_.KeepingPreImages());

  EXPECT_EQ(file_.last_buffer, 20);
  EXPECT_EQ(file_.FindCached(21), nullptr);
  EXPECT_EQ(DiskBytes(), expected_disk);
  for (const std::int32_t n : {1, 2, 3, 4}) {
    SCOPED_TRACE(n);
    const TBuffer* buffer = file_.FindCached(n);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Data()[0], n == 1 ? 0x11 : n);
    EXPECT_EQ(buffer->Modified, n == 1);
    EXPECT_EQ(buffer->Queued, n == 1);
  }

  // A committed operation keeps what it did.
  file_.BeginPreImages();
  Modify(2, 0x32);
  file_.CommitPreImages();
  EXPECT_EQ(file_.FindCached(2)->Data()[0], 0x32);
  EXPECT_TRUE(file_.FindCached(2)->Modified);
}

// Write operations one after the other reuse what the ones before kept (their logs, their
// copies): a rolled-back third operation still puts back exactly its own changes, and the
// committed ones before it stay.
TEST_F(BufferedFileTest, LaterOperationsRollBackOnlyTheirOwnChanges) {
  file_.max_buffers = 8;
  file_.ResetBuffers();
  file_.BeginPreImages();
  Modify(2, 0x12);
  Modify(3, 0x13);
  file_.CommitPreImages();
  file_.BeginPreImages();
  Modify(3, 0x23);
  Modify(21, 0x25);  // new at the end
  file_.CommitPreImages();
  EXPECT_EQ(file_.last_buffer, 21);

  file_.BeginPreImages();
  Modify(2, 0x32);
  Modify(4, 0x34);
  Modify(22, 0x36);
  file_.RollbackPreImages();

  EXPECT_EQ(file_.last_buffer, 21);
  EXPECT_EQ(file_.FindCached(22), nullptr);
  ExpectCached({{2, 0x12, true}, {3, 0x23, true}, {4, 4, false}, {21, 0x25, true}});
}

// An operation that keeps nothing (its transaction's rollback drops the cache instead) takes no
// copy and puts nothing back, while operations begun inside it join it; the next operation
// that keeps pre-images, in the same log, rolls back exactly its own changes again.
TEST_F(BufferedFileTest, AnOperationKeepingNothingPutsNothingBack) {
  file_.BeginPreImagesKeepingNothing();
  EXPECT_TRUE(file_.KeepingPreImages());
  EXPECT_FALSE(file_.TakingPreImages());
  Modify(2, 0x12);
  Modify(21, 0x25);  // new at the end
  file_.RollbackPreImages();
  EXPECT_FALSE(file_.KeepingPreImages());
  EXPECT_EQ(file_.last_buffer, 21);
  ASSERT_NE(file_.FindCached(21), nullptr);
  EXPECT_EQ(file_.FindCached(2)->Data()[0], 0x12);
  EXPECT_TRUE(file_.FindCached(2)->Modified);

  file_.BeginPreImages();
  EXPECT_TRUE(file_.TakingPreImages());
  Modify(2, 0x22);
  Modify(3, 0x23);
  Modify(22, 0x26);
  file_.RollbackPreImages();
  EXPECT_EQ(file_.last_buffer, 21);
  EXPECT_EQ(file_.FindCached(22), nullptr);
  ExpectCached({{2, 0x12, true}, {3, 3, false}, {21, 0x25, true}});
}

// A header snapshot goes into the room the last one left when that holds the same type, and
// replaces whatever else the state holds.
TEST(KeepHeaderStateTest, ASnapshotReplacesWhateverTheStateHeld) {
  struct Case {
    const char* name;
    std::any state;
  } cases[] = {
      {"empty", std::any()},
      {"the same type", std::any(std::int32_t{7})},
      {"another type", std::any(std::string("header"))},
  };
  for (Case& row : cases) {
    SCOPED_TRACE(row.name);
    KeepHeaderState(row.state, std::int32_t{42});
    ASSERT_NE(std::any_cast<std::int32_t>(&row.state), nullptr);
    EXPECT_EQ(std::any_cast<std::int32_t>(row.state), 42);
  }
}

// An operation over many rows gets the same buffers again and again: only the first copy
// counts, also for buffers it added, and the next operation takes its own copies afresh.
TEST_F(BufferedFileTest, ABufferChangedAgainInOneOperationRollsBackToItsFirstImage) {
  file_.max_buffers = 8;
  file_.ResetBuffers();
  file_.BeginPreImages();
  Modify(2, 0x12);
  Modify(21, 0x15);  // new at the end
  for (const std::uint8_t value : {0x22, 0x32}) {
    Modify(2, value);
    Modify(21, value);
    Modify(20, value);
  }
  file_.RollbackPreImages();
  EXPECT_EQ(file_.last_buffer, 20);
  EXPECT_EQ(file_.FindCached(21), nullptr);
  for (const std::int32_t n : {2, 20}) {
    SCOPED_TRACE(n);
    const TBuffer* buffer = file_.FindCached(n);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Data()[0], n);
    EXPECT_FALSE(buffer->Modified);
  }

  file_.BeginPreImages();
  Modify(2, 0x42);
  file_.CommitPreImages();
  file_.BeginPreImages();
  Modify(2, 0x52);
  Modify(2, 0x62);
  file_.RollbackPreImages();
  ASSERT_NE(file_.FindCached(2), nullptr);
  EXPECT_EQ(file_.FindCached(2)->Data()[0], 0x42);
  EXPECT_TRUE(file_.FindCached(2)->Modified);
}

// The undo of a second flush puts back what the first one wrote, not what lay there before
// it: nothing kept for the first flush is left over in the second's log.
TEST_F(BufferedFileTest, AnUndoneSecondFlushPutsBackTheFirstFlushsBytes) {
  file_.max_buffers = 8;
  file_.ResetBuffers();
  file_.BeginWriteUndo();
  Modify(5, 0x15);
  Modify(6, 0x16);
  file_.FlushBuffers();
  file_.DropWriteUndo();
  const std::vector<std::uint8_t> after_first = DiskBytes();

  Modify(21, 0x28);  // new at the end: the undo cuts the file back
  file_.BeginWriteUndo();
  Modify(6, 0x26);
  Modify(7, 0x27);
  file_.FlushBuffers();
  EXPECT_NE(DiskBytes(), after_first);
  EXPECT_TRUE(file_.UndoWrites());
  EXPECT_EQ(DiskBytes(), after_first);
  for (const std::int32_t n : {6, 7, 21}) {
    const TBuffer* buffer = file_.FindCached(n);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->Modified && buffer->Queued) << n;
  }
}

// A flush that writes the header twice (the second time over the start of buffer 1 too), three
// runs of buffers and one new buffer at the end, then fails or is undone: the disk gets its old
// bytes and size back, the header fields come back, and every buffer the flush had written is
// modified and queued again, so that the next flush writes the same changes.
TEST_F(BufferedFileTest, AnUndoneFlushPutsTheDiskBackAndQueuesItsBuffersAgain) {
  const std::int32_t handle = file_.Handle;
  const auto write_at = [&](std::int64_t position, std::int32_t count, std::uint8_t value) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), value);
    file_.Seek(TBaseFile::kFromBeginning, position);
    file_.WriteBuffer(bytes.data(), count);
  };
  const auto expect_undone = [&](const std::vector<std::uint8_t>& before) {
    EXPECT_TRUE(file_.UndoWrites());
    EXPECT_FALSE(file_.KeepingWriteUndo());
    EXPECT_EQ(DiskBytes(), before);
    EXPECT_EQ(file_.last_buffer, 21);
    EXPECT_EQ(file_.DirtyCount(), 5);
    for (const std::int32_t n : {1, 2, 3, 5, 21}) {
      SCOPED_TRACE(n);
      const TBuffer* buffer = file_.FindCached(n);
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(buffer->Data()[0], 0x40 + n);
      EXPECT_TRUE(buffer->Modified);
      EXPECT_TRUE(buffer->Queued);
    }
    // The next flush writes them all.
    file_.FlushBuffers();
    const std::vector<std::uint8_t> after = DiskBytes();
    for (const std::int32_t n : {1, 2, 3, 5, 21}) EXPECT_EQ(after[Position(n)], 0x40 + n);
  };
  struct Case {
    const char* name;
    std::int64_t size_limit;  // the new buffer at the end falls short past it
    bool undo;
  } const cases[] = {
      {"kept", INT64_MAX, false},
      {"undone after success", INT64_MAX, true},
      {"undone after a short write", Position(21) + kSize / 2, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    file_.max_buffers = 8;
    file_.ResetBuffers();
    for (const std::int32_t n : {1, 2, 3, 5, 21}) Modify(n, static_cast<std::uint8_t>(0x40 + n));
    const std::vector<std::uint8_t> before = DiskBytes();
    disk_.size_limit = row.size_limit;

    file_.BeginWriteUndo();
    file_.last_buffer = 30;  // the header fields as the flush leaves them
    write_at(0, static_cast<std::int32_t>(kOffset), 0xA1);
    write_at(kOffset / 2, static_cast<std::int32_t>(kOffset), 0xA2);
    const bool short_write = row.size_limit != INT64_MAX;
    EXPECT_EQ(CodeOf([&] { file_.FlushBuffers(); }), short_write ? LEDRA_WRITEERR : 0);
    EXPECT_NE(DiskBytes(), before);
    disk_.size_limit = INT64_MAX;
    if (row.undo) {
      expect_undone(before);
    } else {
      file_.DropWriteUndo();
      EXPECT_EQ(file_.DirtyCount(), 0);
      EXPECT_EQ(DiskBytes()[Position(21)], 0x40 + 21);
      EXPECT_EQ(file_.last_buffer, 30);
    }
    // Back to the fixture's disk for the next case.
    file_.ClearBuffers();
    file_.last_buffer = 20;
    disk_.Seek(handle, TBaseFile::kFromBeginning, 0);
    disk_.Write(handle, before.data(), static_cast<std::int32_t>(before.size()));
    disk_.Write(handle, nullptr, 0);
  }
}

// Commits one after the other: the undo of a failed one puts back the file exactly as the one
// before left it, where the failed one changed a buffer twice, grew the file, wrote a run over
// buffers written before, read only and new, wrote over part of a buffer, or followed another
// writer's change. The bytes the last flush wrote come from what it kept, and those of the
// buffer read last from the read area, not from the disk.
TEST_F(BufferedFileTest, AnUndoneFlushAfterOthersPutsBackWhatTheLastOneWrote) {
  const auto modify = [&](std::initializer_list<std::int32_t> numbers, std::uint8_t value) {
    for (const std::int32_t n : numbers) Modify(n, static_cast<std::uint8_t>(value + n));
  };
  const auto none = [] {};
  struct Case {
    const char* name;
    bool keeps_images;
    std::function<void()> first;    // changes of the flush that stands
    std::function<void()> between;  // what happens before the failing flush's changes
    std::function<void()> second;   // changes of the flush that fails
    std::function<void()> written;  // writes of that flush before its buffers
    std::int32_t writes_until_failure;
    std::size_t reads;  // of the failing flush
  } const cases[] = {
      {"a buffer changed twice", true, [&] { modify({5, 6}, 0x10); }, none,
       [&] {
         modify({5}, 0x20);
         modify({5, 9}, 0x30);
       },
       none, 1, 0},
      {"the same without kept images", false, [&] { modify({5, 6}, 0x10); }, none,
       [&] {
         modify({5}, 0x20);
         modify({5, 9}, 0x30);
       },
       none, 1, 1},
      {"the file grown by both", true, [&] { modify({21}, 0x10); }, none,
       [&] { modify({21, 22, 23, 3}, 0x20); }, none, 1, 0},
      {"a run over written, read-only and new buffers", true, [&] { modify({19, 20}, 0x10); },
       none, [&] { modify({17, 18, 19, 20, 21, 22, 3}, 0x20); }, none, 1, 1},
      {"a write over part of a written buffer", true, [&] { modify({1, 2}, 0x10); }, none,
       [&] { modify({2, 4}, 0x20); },
       [&] {
         const std::vector<std::uint8_t> bytes(kOffset + kSize / 2, 0xA1);
         file_.Seek(TBaseFile::kFromBeginning, kOffset / 2);
         file_.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
       },
       2, 1},
      {"another writer's change found", true, [&] { modify({5}, 0x10); },
       [&] {
         WriteBlock(5, 0x77);
         file_.ClearBuffers();
       },
       [&] { modify({5, 7}, 0x20); }, none, 1, 1},
  };
  const std::vector<std::uint8_t> original = DiskBytes();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    file_.keeps_written_images = row.keeps_images;
    file_.max_buffers = 16;
    file_.ResetBuffers();
    file_.BeginWriteUndo();
    row.first();
    file_.FlushBuffers();
    file_.DropWriteUndo();
    row.between();
    const std::vector<std::uint8_t> before = DiskBytes();

    row.second();
    disk_.reads.clear();
    disk_.writes_until_failure = row.writes_until_failure;
    file_.BeginWriteUndo();
    EXPECT_EQ(CodeOf([&] {
                row.written();
                file_.FlushBuffers();
              }),
              LEDRA_WRITEERR);
    disk_.writes_until_failure = -1;
    EXPECT_EQ(disk_.reads.size(), row.reads);
    EXPECT_TRUE(file_.UndoWrites());
    EXPECT_EQ(DiskBytes(), before);
    // The next flush writes every change the cache holds.
    file_.FlushBuffers();
    EXPECT_EQ(file_.DirtyCount(), 0);
    const std::vector<std::uint8_t> after = DiskBytes();
    for (const std::int32_t n : Recency()) {
      SCOPED_TRACE(n);
      const TBuffer* buffer = file_.FindCached(n);
      EXPECT_TRUE(std::equal(buffer->Data(), buffer->Data() + kSize, &after[Position(n)]));
    }

    file_.ClearBuffers();
    file_.last_buffer = 20;
    disk_.Seek(file_.Handle, TBaseFile::kFromBeginning, 0);
    disk_.Write(file_.Handle, original.data(), static_cast<std::int32_t>(original.size()));
    disk_.Write(file_.Handle, nullptr, 0);
  }
}

// A buffer added at the end is zeros however its bytes were come by: fresh from the arena, a
// reused victim, or a freed buffer's piece.
TEST_F(BufferedFileTest, ABufferAddedAtTheEndIsZeroFilledWhateverItsBytesHeldBefore) {
  const auto expect_new_is_zero = [&](const char* how) {
    SCOPED_TRACE(how);
    TBuffer* added = Get(file_.last_buffer + 1);
    EXPECT_EQ(std::count(added->Data(), added->Data() + kSize, 0), kSize);
    file_.ReleaseBuffer(added);
  };
  expect_new_is_zero("fresh");
  Touch(1);
  Touch(2);
  Touch(3);  // full: the next new buffer reuses 21's or 1's bytes
  expect_new_is_zero("a reused victim");
  file_.ClearBuffers();  // every piece back to the arena, holding the file's bytes
  Touch(4);
  expect_new_is_zero("a freed piece");
}

// Buffers cleared for reuse serve the next buffers the file makes, as new zero-filled ones,
// except a pinned one (its holder still points at it) and those beyond the cache's budget.
TEST_F(BufferedFileTest, BuffersClearedForReuseServeTheNextNewBuffers) {
  struct Case {
    const char* name;
    std::int32_t max_buffers_at_clear;
    bool pin_one;
    std::size_t kept;
  } const cases[] = {
      {"all kept", 3, false, 3},
      {"beyond the budget", 2, false, 2},
      {"a pinned one", 3, true, 2},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    file_.ClearBuffers();
    file_.max_buffers = 3;
    file_.ResetBuffers();
    file_.last_buffer = 20;
    Touch(1);
    Modify(2, 0x22);
    TBuffer* pinned = Get(3);
    if (!row.pin_one) file_.ReleaseBuffer(pinned);
    std::set<const TBuffer*> before;
    for (TBuffer* b = file_.Head(); b != nullptr; b = b->Next) {
      if (b != pinned || !row.pin_one) before.insert(b);
    }
    file_.max_buffers = row.max_buffers_at_clear;
    file_.ClearBuffersForReuse();
    file_.last_buffer = 0;  // as after the file was cut back
    file_.max_buffers = 3;
    file_.ResetBuffers();
    EXPECT_EQ(file_.BufferCount(), 0);
    EXPECT_EQ(file_.Head(), nullptr);
    EXPECT_EQ(file_.DirtyCount(), 0);
    EXPECT_EQ(file_.BufferBytes().PiecesOut(), row.kept);
    std::size_t reused = 0;
    for (std::int32_t n = 1; n <= 3; ++n) {
      TBuffer* added = Get(n);
      EXPECT_EQ(added->Number, n);
      EXPECT_FALSE(added->Modified);
      EXPECT_FALSE(added->Queued);
      EXPECT_EQ(std::count(added->Data(), added->Data() + kSize, 0), kSize);
      if (before.contains(added)) ++reused;
      file_.ReleaseBuffer(added);
    }
    EXPECT_GE(reused, row.kept);
    EXPECT_EQ(file_.BufferBytes().PiecesOut(), 3u);
    EXPECT_EQ(Recency(), (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_TRUE(disk_.writes.empty()) << "a cleared change is dropped unwritten";
  }
}

// --- Read-ahead loaded on demand -------------------------------------------------------------

// A batch reads runs a short gap apart in one piece, and serves the gap's images as well; runs
// further apart, or before the last one's end, take reads of their own.
TEST_F(BufferedFileTest, ABatchReadsRunsAShortGapApartInOnePiece) {
  constexpr auto kJoinedGap = static_cast<std::int32_t>(TBufferedFile::kJoinedGapBytes / kSize);
  constexpr std::int32_t kBlocks = 4 + kJoinedGap + 10;
  for (std::int32_t n = 21; n <= kBlocks; ++n) WriteBlock(n, static_cast<std::uint8_t>(n));
  file_.last_buffer = kBlocks;
  disk_.scatters = true;
  const std::int32_t far = 4 + kJoinedGap + 1;  // one buffer more than the gap allowed after 3
  const struct {
    const char* name;
    std::vector<TBufferedFile::TImageRun> runs;
    std::vector<Transfer> reads;
    std::vector<std::int32_t> served;  // from the batch, gaps included
    std::vector<std::int32_t> not_served;
  } cases[] = {
      {"rising, short gaps",
       {{3, 1}, {5, 1}, {7, 2}},
       {{Position(3), 6 * kSize}},
       {3, 4, 6, 8},
       {2, 9}},
      {"right behind", {{3, 2}, {5, 1}}, {{Position(3), 3 * kSize}}, {3, 5}, {6}},
      {"the widest gap",
       {{3, 1}, {far - 1, 1}},
       {{Position(3), (far - 3) * kSize}},
       {3, 100, far - 1},
       {far}},
      {"too far apart",
       {{3, 1}, {far, 1}},
       {{Position(3), kSize}, {Position(far), kSize}},
       {3, far},
       {4, 100}},
      {"falling", {{5, 1}, {3, 1}}, {{Position(5), kSize}, {Position(3), kSize}}, {3, 5}, {4}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    disk_.scattered_reads.clear();
    file_.PrefetchImages(row.runs);
    EXPECT_EQ(disk_.scattered_reads, row.reads);
    for (const std::int32_t n : row.served) {
      SCOPED_TRACE(n);
      EXPECT_TRUE(file_.Prefetched(n));
      const std::uint8_t* image = nullptr;
      ASSERT_TRUE(file_.PeekImage(nullptr, n, 1, image));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image[0], static_cast<std::uint8_t>(n));
    }
    for (const std::int32_t n : row.not_served) EXPECT_FALSE(file_.Prefetched(n)) << n;
  }
  EXPECT_TRUE(disk_.reads.empty());  // every image came from the batches
}

class OnDemandReadAheadTest : public BufferedFileTest {
 protected:
  OnDemandReadAheadTest() {
    file_.on_demand = true;
    file_.read_ahead = 4;
    file_.max_buffers = 8;
    file_.ResetBuffers();
  }
  // Reads 3..6 in one read, of which only 3 enters the cache.
  void ReadWindow() { file_.ReleaseBuffer(Get(3, true, TBufferedFile::kForward)); }
};

TEST_F(OnDemandReadAheadTest, OnlyTheAskedBufferIsLoadedAndTheRestComeWithoutAnotherRead) {
  ReadWindow();
  EXPECT_EQ(disk_.reads, (std::vector<Transfer>{{Position(3), 4 * kSize}}));
  EXPECT_EQ(file_.BufferCount(), 1);
  for (std::int32_t n : {6, 4, 5}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(file_.FindCached(n), nullptr);
    TBuffer* b = Get(n);
    EXPECT_EQ(b->Data()[0], n);
    EXPECT_EQ(b->PinCount, 1);
    file_.ReleaseBuffer(b);
  }
  EXPECT_EQ(disk_.reads.size(), 1u);
  EXPECT_EQ(Recency(), (std::vector<std::int32_t>{5, 4, 6, 3}));
  Touch(7);  // past the window: read
  EXPECT_EQ(disk_.reads.size(), 2u);
}

// After each step the window's buffers are read from the file again, with its current bytes.
TEST_F(OnDemandReadAheadTest, WhatEndsTheWindowMakesTheNextMissRead) {
  CheckWhatEndsTheReadArea(
      8, [this] { ReadWindow(); }, [this] { Touch(10); },
      [this] {
        TBuffer* b = Get(5);
        const int first = b->Data()[0];
        file_.ReleaseBuffer(b);
        return first;
      });
}

TEST_F(OnDemandReadAheadTest, ADamagedImageInTheWindowRaisesAndIsReadAgainNextTime) {
  WriteBlock(4, kDamagedByte);
  ReadWindow();
  EXPECT_EQ(CodeOf([&] { Get(4); }), LEDRA_FILECORRUPT);
  EXPECT_EQ(file_.FindCached(4), nullptr);
  const std::size_t reads = disk_.reads.size();
  Touch(5);  // the window went with the failure
  EXPECT_EQ(disk_.reads.size(), reads + 1);
}

// --- Images read without entering the cache ---------------------------------------------------

class PeekImageTest : public BufferedFileTest {
 protected:
  const std::uint8_t* Peek(std::int32_t n, std::int32_t count = 1) {
    const std::uint8_t* image = nullptr;
    EXPECT_TRUE(file_.PeekImage(nullptr, n, count, image));
    return image;
  }
  // The first byte of n's image, which holds n unless written beneath.
  int FirstByte(std::int32_t n) {
    const std::uint8_t* image = Peek(n);
    return image != nullptr ? image[0] : -1;
  }
};

TEST_F(PeekImageTest, AMissReadsTheRunOnceAndLoadsNothing) {
  ASSERT_NE(Peek(3, 4), nullptr);
  for (std::int32_t n : {3, 6, 4, 5, 4}) {
    SCOPED_TRACE(n);
    const std::uint8_t* image = Peek(n);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image[0], n);
    EXPECT_EQ(image[kSize - 1], n);
  }
  EXPECT_EQ(disk_.reads, (std::vector<Transfer>{{Position(3), 4 * kSize}}));
  EXPECT_EQ(file_.BufferCount(), 0);
  EXPECT_EQ(FirstByte(19), 19);  // past the area: read, and never past the file's end
  Peek(19, 8);
  EXPECT_EQ(disk_.reads.back(), (Transfer{Position(19), kSize}));
  EXPECT_EQ(disk_.reads.size(), 2u);
  EXPECT_EQ(CodeOf([&] { Peek(0); }), LEDRA_FILECORRUPT);
  EXPECT_EQ(CodeOf([&] { Peek(21); }), LEDRA_FILECORRUPT);
}

TEST_F(PeekImageTest, ACachedBufferIsLeftToGetBufferForItsNewerBytes) {
  Modify(4, 0x44);
  const std::size_t reads = disk_.reads.size();
  EXPECT_EQ(Peek(4, 4), nullptr);
  EXPECT_EQ(disk_.reads.size(), reads);
  EXPECT_EQ(FirstByte(5), 5);
}

// The cache's copy may be newer than the area's image: a run stops before a cached buffer,
// while buffers cached before the run leave it whole.
TEST_F(PeekImageTest, ARunOfImagesEndsBeforeTheFirstCachedBuffer) {
  Modify(1, 0x11);
  Modify(7, 0x77);
  const std::uint8_t* image = nullptr;
  std::int32_t following = -1;
  ASSERT_TRUE(file_.PeekImageRun(nullptr, 3, 8, image, following));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(following, 3);  // 4, 5 and 6
  const struct {
    std::int32_t number;
    std::int32_t most;
    std::int32_t count;
  } cases[] = {{3, 8, 4}, {3, 2, 2}, {8, 8, 3}, {8, 1, 1}, {2, 8, 0}, {11, 8, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.number);
    SCOPED_TRACE(row.most);
    const TBufferedFile::THeldImages held = file_.HeldImages(row.number, row.most);
    ASSERT_EQ(held.Count, row.count);
    for (std::int32_t i = 0; i < held.Count; ++i) {
      EXPECT_EQ(held.First[static_cast<std::size_t>(i) * kSize], row.number + i);
    }
  }
  EXPECT_EQ(file_.HeldImages(3, 8).First, image);
}

TEST_F(PeekImageTest, AChangedTableEndsThePeekWithoutReading) {
  file_.table_changed = true;
  const std::uint8_t dummy = 0;
  const std::uint8_t* image = &dummy;
  EXPECT_FALSE(file_.PeekImage(nullptr, 3, 2, image));
  EXPECT_EQ(image, nullptr);
  EXPECT_TRUE(disk_.reads.empty());
}

// After each step the image of 5 is read from the file again, with its current bytes.
TEST_F(PeekImageTest, WhatEndsTheAreaMakesTheNextPeekRead) {
  CheckWhatEndsTheReadArea(
      3, [this] { Peek(3, 4); }, [this] { Peek(12); }, [this] { return FirstByte(5); });
}

}  // namespace
}  // namespace dbe
