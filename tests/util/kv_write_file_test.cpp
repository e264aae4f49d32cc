#include "util/kv_write_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KvWriteBufferToFile, CreatesAndReplaces) {
  testing_support::TempDir dir;
  const std::string path = dir / "out.bin";
  const std::string bytes("a\0b\xFF", 4);
  KV_WriteBufferToFile(path, bytes.data(), bytes.size());
  EXPECT_EQ(ReadAll(path), bytes);

  KV_WriteBufferToFile(path, "xy", 2);  // a shorter content leaves nothing of the longer one
  EXPECT_EQ(ReadAll(path), "xy");

  KV_WriteBufferToFile(path, nullptr, 0);
  EXPECT_TRUE(os::IsFile(path));
  EXPECT_EQ(ReadAll(path), "");

  const auto entries = os::ListDirectory(dir.str());
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 1u);  // no temporary file left behind
}

TEST(KvWriteBufferToFile, UnwritablePlaceDoesNothing) {
  testing_support::TempDir dir;
  // Each failure says so: a caller reports it instead of a success.
  EXPECT_FALSE(KV_WriteBufferToFile(dir / "missing/out.bin", "x", 1));
  EXPECT_FALSE(os::IsFile(dir / "missing/out.bin"));
  EXPECT_FALSE(KV_WriteBufferToFile("", "x", 1));
  const std::string path = dir / "kept.bin";
  EXPECT_TRUE(KV_WriteBufferToFile(path, "old", 3));
  EXPECT_FALSE(KV_WriteBufferToFile(path, nullptr, 5));  // no bytes to write: the old content stays
  EXPECT_EQ(ReadAll(path), "old");
}

}  // namespace
