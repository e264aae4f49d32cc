/*
 * Exercises file size queries, appending the head of one file to another, and whole-file copies.
 * Each test builds its sources in a fresh temporary folder, calls the helper and reads the
 * resulting bytes back. The failure cases also look at the target afterwards, because a failed
 * call must neither create a target nor damage an existing one. One test works past 2 GiB with
 * sparse files, so that offsets beyond 32-bit signed range are really used.
 */
#include "util/kv_file_ops.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/sparse_file.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

TEST(GetFileSize, SizeOrZero) {
  TempDir dir;
  WriteFileBytes(dir / "five", "12345");
  WriteFileBytes(dir / "empty", "");
  EXPECT_EQ(KV_GetFileSize((dir / "five").c_str()), 5);
  EXPECT_EQ(KV_GetFileSize((dir / "empty").c_str()), 0);
  EXPECT_EQ(KV_GetFileSize((dir / "missing").c_str()), 0);
  // A folder, a missing file and an empty file all give 0, so a caller cannot tell them apart by
  // size.
  EXPECT_EQ(KV_GetFileSize(dir.str().c_str()), 0);
  EXPECT_EQ(KV_GetFileSize(nullptr), 0);
}

TEST(AppendFileHead, AppendsTheHeadOfTheSource) {
  struct Case {
    const char* name;
    // Zero or less asks for the whole source, and a count above the size is limited to it.
    std::int64_t count;
    std::string appended;
  } cases[] = {
      {"count 0: whole source", 0, "abcdef"},
      {"negative count: whole source", -4, "abcdef"},
      {"count beyond the size: whole source", 100, "abcdef"},
      {"count equal to the size", 6, "abcdef"},
      {"head only", 3, "abc"},
  };
  TempDir dir;
  WriteFileBytes(dir / "source", "abcdef");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Rewritten for each row, since appending would otherwise pile up the results of earlier rows.
    WriteFileBytes(dir / "target", "xy");
    EXPECT_TRUE(KV_AppendFileHead((dir / "source").c_str(), (dir / "target").c_str(), row.count));
    EXPECT_EQ(ReadFileBytes(dir / "target"), "xy" + row.appended);
  }
}

TEST(AppendFileHead, CreatesAMissingTargetAndCopiesManyBlocks) {
  TempDir dir;
  std::string source;
  // As 7 and 256 share no factor, the pattern passes through all 256 byte values, zero included,
  // before it repeats. A copy that treats the data as text would show up.
  for (int i = 0; i < 10000; ++i) source += static_cast<char>(i * 7);
  WriteFileBytes(dir / "source", source);
  EXPECT_TRUE(KV_AppendFileHead((dir / "source").c_str(), (dir / "new").c_str(), 0));
  EXPECT_EQ(ReadFileBytes(dir / "new"), source);
}

TEST(AppendFileHead, SparseSourcePastTwoGibibytesIsCopiedWhole) {
  constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
  constexpr std::int64_t kSize = 2'300'000'000;
  TempDir dir;
  const std::string source = dir / "source";
  // The middle piece straddles the 2 GiB mark: "ac" lies before it and "ross" starts exactly on
  // it.
  testing_support::MakeSparseFile(
      source, kSize, {{0, "head"}, {k2GiB - 2, "across"}, {kSize - 4, "tail"}});
  EXPECT_EQ(KV_GetFileSize(source.c_str()), kSize);

  const std::string head = dir / "head";
  WriteFileBytes(head, "xy");
  // One byte past 2 GiB is 2147483649, too large for a signed 32-bit count. The last byte copied
  // is the "r" of "across", and the two bytes already in the target shift everything by 2.
  ASSERT_TRUE(KV_AppendFileHead(source.c_str(), head.c_str(), k2GiB + 1));
  EXPECT_EQ(KV_GetFileSize(head.c_str()), 2 + k2GiB + 1);
  EXPECT_EQ(testing_support::ReadFileRange(head, 0, 6), "xyhead");
  EXPECT_EQ(testing_support::ReadFileRange(head, 2 + k2GiB - 2, 10), "acr");

  const std::string whole = dir / "whole";
  ASSERT_TRUE(KV_AppendFileHead(source.c_str(), whole.c_str(), 0));
  EXPECT_EQ(KV_GetFileSize(whole.c_str()), kSize);
  EXPECT_EQ(testing_support::ReadFileRange(whole, k2GiB - 2, 6), "across");
  EXPECT_EQ(testing_support::ReadFileRange(whole, kSize - 4, 10), "tail");
  // The holes stayed holes: the copy took no room of its own.
  struct stat info {};
  ASSERT_EQ(stat(whole.c_str(), &info), 0);
  // Blocks are counted in units of 512 bytes, so a file of 2.3 GB must occupy less than 1 MiB on
  // disk.
  EXPECT_LT(info.st_blocks * 512, 1 << 20);
}

TEST(AppendFileHead, FailsWithoutASourceAndCreatesNothing) {
  TempDir dir;
  EXPECT_FALSE(KV_AppendFileHead((dir / "missing").c_str(), (dir / "target").c_str(), 0));
  // The source has to prove readable before the target is created, or an empty file would be left
  // here.
  EXPECT_FALSE(os::IsFile(dir / "target"));
  EXPECT_FALSE(KV_AppendFileHead(nullptr, (dir / "target").c_str(), 0));
}

TEST(CopyFile, FailIfExistsLeavesTheTarget) {
  TempDir dir;
  WriteFileBytes(dir / "source", "new");
  WriteFileBytes(dir / "target", "old");
  EXPECT_FALSE(Kvb_CopyFile(dir / "source", dir / "target", true));
  EXPECT_EQ(ReadFileBytes(dir / "target"), "old");
  EXPECT_TRUE(Kvb_CopyFile(dir / "source", dir / "fresh", true));
  EXPECT_EQ(ReadFileBytes(dir / "fresh"), "new");
}

TEST(CopyFile, ReplacesTheTargetWhole) {
  TempDir dir;
  WriteFileBytes(dir / "source", "new");
  WriteFileBytes(dir / "target", "older and longer");
  EXPECT_TRUE(Kvb_CopyFile(dir / "source", dir / "target", false));
  // Writing over the old text without cutting it off would leave "newer and longer".
  EXPECT_EQ(ReadFileBytes(dir / "target"), "new");
  // Just the source and the target may remain, with no helper file beside them.
  EXPECT_EQ(os::ListDirectory(dir.str())->size(), 2u);
}

TEST(CopyFile, AMissingSourceFails) {
  TempDir dir;
  WriteFileBytes(dir / "target", "old");
  EXPECT_FALSE(Kvb_CopyFile(dir / "missing", dir / "target", false));
  EXPECT_FALSE(Kvb_CopyFile(dir / "missing", dir / "other", true));
  EXPECT_EQ(ReadFileBytes(dir / "target"), "old");
  EXPECT_FALSE(os::IsFile(dir / "other"));
}

}  // namespace
