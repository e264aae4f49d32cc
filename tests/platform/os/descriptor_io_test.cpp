/*
 * Exercises reading, writing, seeking and truncating on an open descriptor, and the type that owns
 * it. The plain calls share the descriptor's file position, so each step of a test starts where
 * the last one left off. The gathered write takes its own offset and must leave that position
 * alone. Failed calls return -1 or a descriptor that is not open, and the reason is then read from
 * the last error code.
 */
#include "platform/os/descriptor_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/os/last_error.h"
#include "support/scoped_file_size_limit.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(DescriptorIoTest, ReadsWritesSeeksAndTruncates) {
  TempDir dir;
  os::FileDescriptor fd = os::OpenOrCreateFile(dir / "f");
  ASSERT_TRUE(fd.IsOpen());
  const std::string text = "0123456789";
  EXPECT_EQ(os::WriteFully(fd.Get(), text.data(), 10), 10);
  // Four bytes before the end of ten is position 6, so the read below finds just four bytes
  // although it asks for sixteen.
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kEnd, -4), 6);
  char buffer[16] = {};
  EXPECT_EQ(os::ReadFully(fd.Get(), buffer, 16), 4);  // short at the end
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kBegin, 3), 3);
  ASSERT_TRUE(os::TruncateAtPosition(fd.Get()));
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kEnd, 0), 3);
  // From position 3 this would land at -1, before the start of the file, so the seek is refused.
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kCurrent, -4), -1);
  EXPECT_TRUE(os::SyncDescriptor(fd.Get()));
}

// Pieces written where one write of their bytes joined would put them, whatever their number
// and sizes; a file that cannot take them all keeps what fitted and the call fails.
TEST(DescriptorIoTest, GatheredWritesLayThePiecesOneAfterTheOther) {
  struct Row {
    const char* name;
    std::vector<std::int64_t> sizes;
    std::int64_t offset;
  };
  std::vector<std::int64_t> many(150, 3);  // more pieces than one call takes
  // One empty piece among the many: 149 pieces of 3 bytes remain, 447 bytes in all.
  many[70] = 0;
  const Row rows[] = {
      {"one piece", {5}, 0},
      {"pieces of every size", {1, 4096, 7, 300}, 10},
      {"empty pieces between", {4, 0, 0, 6}, 2},
      {"more pieces than a call takes", many, 1},
      {"past the end: a hole of zeros before", {8, 8}, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    os::FileDescriptor fd = os::OpenOrCreateFile(dir / "f");
    ASSERT_TRUE(fd.IsOpen());
    const std::string before(40, '.');
    ASSERT_EQ(os::WriteFully(fd.Get(), before.data(), 40), 40);
    std::vector<std::string> bytes;
    std::vector<os::WritePiece> pieces;
    std::string joined;
    for (std::size_t i = 0; i < row.sizes.size(); ++i) {
      // Neighbouring pieces get different letters, so a swapped, lost or repeated piece changes
      // the result.
      bytes.emplace_back(static_cast<std::size_t>(row.sizes[i]), static_cast<char>('a' + i % 26));
      joined += bytes.back();
    }
    // The pieces point into the strings, so they are made only once the vector is complete. While
    // it grows, its strings may move, and short ones keep their characters inside themselves.
    for (const std::string& piece : bytes) {
      pieces.push_back({piece.data(), static_cast<std::int64_t>(piece.size())});
    }
    const auto total = static_cast<std::int64_t>(joined.size());
    EXPECT_EQ(os::WriteGatheredAt(fd.Get(), pieces, row.offset), total);
    EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kCurrent, 0), 40);  // stays
    std::string expected = before;
    // For the two 8-byte pieces at offset 100 the file becomes 116 bytes: 40 dots, 60 zeros and 16
    // letters.
    if (expected.size() < static_cast<std::size_t>(row.offset + total)) {
      expected.resize(static_cast<std::size_t>(row.offset + total), '\0');
    }
    expected.replace(static_cast<std::size_t>(row.offset), joined.size(), joined);
    // Room for eight bytes more than expected makes a file that came out too long show up in the
    // count read.
    std::string got(expected.size() + 8, '?');
    ASSERT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kBegin, 0), 0);
    EXPECT_EQ(os::ReadFully(fd.Get(), got.data(), static_cast<std::int64_t>(got.size())),
              static_cast<std::int64_t>(expected.size()));
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
  }

  // A file that may not grow past 64 bytes: what fits lands, the call fails.
  TempDir dir;
  os::FileDescriptor fd = os::OpenOrCreateFile(dir / "limited");
  ASSERT_TRUE(fd.IsOpen());
  const std::string first(40, 'x');
  const std::string second(40, 'y');
  const os::WritePiece pieces[] = {{first.data(), 40}, {second.data(), 40}};
  {
    // The limit covers only the gathered write. Of 80 bytes 64 fit, all of the first piece and 24
    // of the second, and the call still reports failure.
    testing_support::ScopedFileSizeLimit limit(64);
    EXPECT_EQ(os::WriteGatheredAt(fd.Get(), pieces, 0), -1);
    EXPECT_EQ(os::LastErrorCode(), EFBIG);
  }
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kEnd, 0), 64);
  std::string got(64, '?');
  ASSERT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kBegin, 0), 0);
  ASSERT_EQ(os::ReadFully(fd.Get(), got.data(), 64), 64);
  EXPECT_EQ(got, first + second.substr(0, 24));
}

TEST(DescriptorIoTest, OpenAndCreateReportTheReason) {
  TempDir dir;
  EXPECT_FALSE(os::OpenExistingFile(dir / "missing", os::FileAccess::kRead).IsOpen());
  EXPECT_EQ(os::LastErrorCode(), ENOENT);
  ASSERT_TRUE(os::CreateNewFile(dir / "new").IsOpen());
  // The descriptor from the line above is already gone, but the file remains, and its name alone
  // makes this call fail.
  EXPECT_FALSE(os::CreateNewFile(dir / "new").IsOpen());
  EXPECT_EQ(os::LastErrorCode(), EEXIST);
}

TEST(FileDescriptorTest, MovesOwnershipAndClosesOnce) {
  TempDir dir;
  os::FileDescriptor a = os::OpenOrCreateFile(dir / "f");
  const int raw = a.Get();
  os::FileDescriptor b = std::move(a);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(b.Get(), raw);
  EXPECT_TRUE(b.Close());
  EXPECT_FALSE(b.IsOpen());
  // Closing a descriptor that is already closed counts as success.
  EXPECT_TRUE(b.Close());
}

}  // namespace
