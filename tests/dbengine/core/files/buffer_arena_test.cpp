// The arena that gives a file's buffers their bytes: pieces of one size, zero-filled, reused.
#include "dbengine/core/files/buffer_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "dbengine/core/files/buffer.h"
#include "dbengine/core/format/blob_file.h"
#include "memory_table_fixture.h"

namespace dbe {
namespace {

bool ArenaPieceIsZero(const std::uint8_t* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

TEST(BufferArenaTest, PiecesAreDistinctZeroFilledAndReusedAfterGiveBack) {
  TBufferArena arena;
  constexpr std::size_t kSize = 600;  // not a multiple of the alignment
  std::vector<std::uint8_t*> pieces;
  std::set<std::uint8_t*> distinct;
  for (int i = 0; i < 1000; ++i) {  // several chunks
    std::uint8_t* piece = arena.Take(kSize);
    ASSERT_NE(piece, nullptr);
    ASSERT_TRUE(ArenaPieceIsZero(piece, kSize));
    std::fill(piece, piece + kSize, std::uint8_t{0xAB});
    pieces.push_back(piece);
    distinct.insert(piece);
  }
  EXPECT_EQ(distinct.size(), pieces.size());
  // No two pieces overlap: each still holds only its own fill.
  for (std::uint8_t* piece : pieces) {
    EXPECT_TRUE(std::all_of(piece, piece + kSize, [](std::uint8_t b) { return b == 0xAB; }));
  }
  EXPECT_EQ(arena.PiecesOut(), 1000u);

  arena.Give(pieces[10]);
  std::uint8_t* again = arena.Take(kSize);
  EXPECT_EQ(again, pieces[10]);
  EXPECT_TRUE(ArenaPieceIsZero(again, kSize));
  EXPECT_EQ(arena.PiecesOut(), 1000u);
}

TEST(BufferArenaTest, ABigCacheGetsZeroFilledDistinctPiecesFromLargeBlocksToo) {
  TBufferArena arena;
  constexpr std::size_t kSize = 4096;
  constexpr int kPieces = 2048;  // 8 MB: past the small chunks into huge-page blocks
  std::vector<std::uint8_t*> pieces;
  for (int i = 0; i < kPieces; ++i) {
    std::uint8_t* piece = arena.Take(kSize);
    ASSERT_NE(piece, nullptr);
    ASSERT_TRUE(ArenaPieceIsZero(piece, kSize)) << "piece " << i;
    std::fill(piece, piece + kSize, static_cast<std::uint8_t>(i % 251 + 1));
    pieces.push_back(piece);
  }
  for (int i = 0; i < kPieces; ++i) {
    const auto fill = static_cast<std::uint8_t>(i % 251 + 1);
    const auto holds_fill = [&](std::uint8_t b) { return b == fill; };
    ASSERT_TRUE(std::all_of(pieces[i], pieces[i] + kSize, holds_fill)) << "piece " << i;
  }
  arena.Give(pieces.back());
  std::uint8_t* again = arena.Take(kSize);
  EXPECT_EQ(again, pieces.back());
  EXPECT_TRUE(ArenaPieceIsZero(again, kSize));
  for (std::uint8_t* piece : pieces) arena.Give(piece);
  EXPECT_TRUE(arena.Release());
  EXPECT_TRUE(ArenaPieceIsZero(arena.Take(kSize), kSize));
}

// Pieces given back serve the next takes, the one given back last first, whatever order they
// come back in and however many chunks they span: a cache emptied and filled again takes no
// new chunk.
TEST(BufferArenaTest, PiecesGivenBackAreTakenLastGivenFirst) {
  constexpr std::size_t kSize = 160;
  constexpr std::size_t kPieces = 4000;  // past two chunks
  struct Row {
    const char* name;
    bool taken_unzeroed;
    std::vector<std::size_t> (*order)(std::size_t count);  // of the pieces given back
  };
  const Row rows[] = {
      {"in the order taken", false,
       [](std::size_t count) {
         std::vector<std::size_t> order(count);
         for (std::size_t i = 0; i < count; ++i) order[i] = i;
         return order;
       }},
      {"last taken first", true,
       [](std::size_t count) {
         std::vector<std::size_t> order(count);
         for (std::size_t i = 0; i < count; ++i) order[i] = count - 1 - i;
         return order;
       }},
      {"every other one, then the rest", true,
       [](std::size_t count) {
         std::vector<std::size_t> order;
         for (std::size_t i = 0; i < count; i += 2) order.push_back(i);
         for (std::size_t i = 1; i < count; i += 2) order.push_back(i);
         return order;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferArena arena;
    std::vector<std::uint8_t*> pieces;
    for (std::size_t i = 0; i < kPieces; ++i) {
      std::uint8_t* piece = arena.TakeUnzeroed(kSize);
      ASSERT_NE(piece, nullptr);
      std::fill(piece, piece + kSize, std::uint8_t{0xCD});
      pieces.push_back(piece);
    }
    const std::vector<std::size_t> order = row.order(kPieces);
    for (const std::size_t i : order) arena.Give(pieces[i]);
    EXPECT_EQ(arena.PiecesOut(), 0u);
    for (std::size_t n = order.size(); n-- > 0;) {
      std::uint8_t* piece = row.taken_unzeroed ? arena.TakeUnzeroed(kSize) : arena.Take(kSize);
      ASSERT_EQ(piece, pieces[order[n]]) << "take " << order.size() - n;
      if (!row.taken_unzeroed) {
        ASSERT_TRUE(ArenaPieceIsZero(piece, kSize));
      }
      std::fill(piece, piece + kSize, std::uint8_t{0xEF});
    }
    EXPECT_EQ(arena.PiecesOut(), kPieces);
    // Every piece given back came out again; the next one is new, and overlaps none of them.
    std::uint8_t* fresh = arena.Take(kSize);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(ArenaPieceIsZero(fresh, kSize));
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), fresh), 0);
    for (std::uint8_t* piece : pieces) {
      ASSERT_TRUE(std::all_of(piece, piece + kSize, [](std::uint8_t b) { return b == 0xEF; }));
    }
    arena.Give(fresh);
    for (std::uint8_t* piece : pieces) arena.Give(piece);
    EXPECT_TRUE(arena.Release());
  }
}

TEST(BufferArenaTest, AnotherSizeIsRefusedUntilReleased) {
  TBufferArena arena;
  EXPECT_EQ(arena.Take(0), nullptr);
  std::uint8_t* piece = arena.Take(512);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(arena.Take(4096), nullptr);
  EXPECT_FALSE(arena.Release());  // a piece is out
  arena.Give(piece);
  EXPECT_TRUE(arena.Release());
  std::uint8_t* other = arena.Take(4096);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(ArenaPieceIsZero(other, 4096));
  arena.Give(other);
}

// A buffer growing past its piece keeps its bytes; its piece serves the next buffer.
class ArenaBufferTest : public MemoryTableTest {};

TEST_F(ArenaBufferTest, AGrowingBufferKeepsItsBytesAndGivesItsPieceBack) {
  TBufferedFile& file = table_.BlobFile();
  std::int32_t piece_size = 0;
  std::uint8_t* first_piece = nullptr;
  {
    TBuffer buffer(file);  // sized as the file's buffers, when it knows them
    if (buffer.Allocated() == 0) buffer.SetDataSize(64);
    piece_size = buffer.Allocated();
    first_piece = buffer.Data();
    std::fill(buffer.Data(), buffer.Data() + piece_size, std::uint8_t{7});
    EXPECT_EQ(file.BufferBytes().PiecesOut(), 1u);
    buffer.SetDataSize(3 * piece_size);
    EXPECT_EQ(buffer.Allocated(), 3 * piece_size);
    EXPECT_EQ(file.BufferBytes().PiecesOut(), 0u);
    EXPECT_TRUE(std::all_of(buffer.Data(), buffer.Data() + piece_size,
                            [](std::uint8_t b) { return b == 7; }));
    EXPECT_TRUE(ArenaPieceIsZero(buffer.Data() + piece_size, 2 * piece_size));
  }
  TBuffer next(file);
  if (next.Allocated() == 0) next.SetDataSize(piece_size);
  EXPECT_EQ(next.Data(), first_piece);
  EXPECT_TRUE(ArenaPieceIsZero(next.Data(), piece_size));
}

// A buffer's bytes read as zeros after a clear and on a piece that held other bytes, through
// either accessor; a load writes over them, and what it does not cover reads as zeros.
TEST_F(ArenaBufferTest, ClearedAndReusedBytesReadAsZerosAndALoadWritesOverThem) {
  TBufferedFile& file = table_.BlobFile();
  std::int32_t size = 0;
  {
    TBuffer buffer(file);
    if (buffer.Allocated() == 0) buffer.SetDataSize(64);
    size = buffer.Allocated();
    std::fill(buffer.Data(), buffer.Data() + size, std::uint8_t{9});
    buffer.Clear(0);
    EXPECT_TRUE(ArenaPieceIsZero(buffer.Data(), size));
    std::fill(buffer.Data(), buffer.Data() + size, std::uint8_t{9});
  }  // its piece, full of nines, goes back
  TBuffer reused(file);
  if (reused.Allocated() == 0) reused.SetDataSize(size);
  const TBuffer& read_only = reused;
  EXPECT_TRUE(ArenaPieceIsZero(read_only.Data(), size));

  std::fill(reused.Data(), reused.Data() + size, std::uint8_t{9});
  reused.Clear(0);
  const std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0x5A);
  reused.LoadFrom(image.data());
  const std::int32_t loaded = std::min(file.GetBufferDataSize(), size);
  EXPECT_TRUE(std::all_of(reused.Data(), reused.Data() + loaded,
                          [](std::uint8_t b) { return b == 0x5A; }));
  EXPECT_TRUE(ArenaPieceIsZero(reused.Data() + loaded, size - loaded));
}

}  // namespace
}  // namespace dbe
