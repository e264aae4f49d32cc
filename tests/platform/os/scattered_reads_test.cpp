/*
 * Checks that a batch of reads at scattered offsets fills each buffer with the right file bytes
 * and reports the right count. The tests run once per reader mode, and both modes must give the
 * same results. The expected bytes are cut from the content that was written to the file, so a
 * read that runs into the end is expected to come back short, and one past the end empty.
 */
#include "platform/os/scattered_reads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/descriptor_io.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// A file of size bytes, byte i holding (i * 7 + 3) mod 251, so that every offset is told apart.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // 251 is prime and the pattern repeats after that many bytes, so a read displaced by a block of
  // 512 or 4096 bytes shows up as wrong content.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
  return bytes;
}

struct Wanted {
  std::int64_t offset;
  std::int64_t count;
};

struct ReadCase {
  const char* name;
  std::vector<Wanted> reads;
};

// The parameter is the reader's mode, so a TEST_P of this suite runs for each mode listed at the
// end.
class ScatteredReadsTest : public testing::TestWithParam<os::ScatteredReader::Mode> {};

TEST_P(ScatteredReadsTest, EveryReadGetsTheFileBytesAtItsOffset) {
  constexpr std::size_t kFileBytes = 300000;
  TempDir dir;
  const std::string content = Pattern(kFileBytes);
  os::FileDescriptor fd = os::OpenOrCreateFile(dir / "f");
  ASSERT_TRUE(fd.IsOpen());
  ASSERT_TRUE(os::WriteBytes(fd.Get(), content));

  std::vector<Wanted> many;  // more than one ring submission holds
  // Neighbouring reads overlap by 561 bytes. The last starts at 149 * 1999 = 297851 and asks for
  // 2560 bytes, of which the file has 2149, so this row also holds a short read.
  for (std::int64_t i = 0; i < 150; ++i) many.push_back({i * 1999, 2560});
  const ReadCase cases[] = {
      {"none", {}},
      {"one aligned", {{4096, 4096}}},
      {"unaligned, out of order", {{90001, 2560}, {17, 513}, {250000, 1}}},
      {"overlapping", {{1000, 5000}, {3000, 5000}}},
      {"cut at the end", {{kFileBytes - 100, 512}}},
      {"past the end", {{kFileBytes + 10, 64}, {0, 0}}},
      {"many", many},
  };
  os::ScatteredReader reader(GetParam());
  // The other mode may or may not batch, depending on what the system offers, so nothing is
  // expected of it here.
  if (GetParam() == os::ScatteredReader::Mode::kOneByOne) {
    EXPECT_FALSE(reader.Batched());
  }
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> buffers;
    std::vector<os::PositionedRead> reads;
    // The buffers are complete before their addresses are taken: growing the vector moves the
    // strings, and a short string keeps its bytes inside the object, so an earlier pointer would
    // dangle.
    for (const Wanted& wanted : row.reads) {
      buffers.emplace_back(static_cast<std::size_t>(wanted.count), '\xEE');
    }
    for (std::size_t i = 0; i < row.reads.size(); ++i) {
      reads.push_back({row.reads[i].offset, row.reads[i].count, buffers[i].data(), 0});
    }
    reader.Read(fd.Get(), reads);
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const auto offset = static_cast<std::size_t>(row.reads[i].offset);
      // The test on the offset is needed because substr throws for a start beyond the end. At
      // kFileBytes - 100, a read of 512 is expected to give 100 bytes.
      const std::string expected = offset < kFileBytes ? content.substr(offset, buffers[i].size())
                                                       : std::string();
      // A read past the end must report 0, not the -1 of a failed read.
      ASSERT_EQ(reads[i].got, static_cast<std::int64_t>(expected.size())) << "read " << i;
      EXPECT_EQ(buffers[i].substr(0, expected.size()), expected) << "read " << i;
    }
  }
}

TEST_P(ScatteredReadsTest, AClosedDescriptorFailsEveryRead) {
  os::ScatteredReader reader(GetParam());
  char buffer[16];
  std::vector<os::PositionedRead> reads = {{0, 16, buffer, 0}, {100, 16, buffer, 0}};
  // The counts start at 0, so the reader has to write -1 into both entries; one failure must not
  // leave the rest untouched.
  reader.Read(-1, reads);
  for (const os::PositionedRead& read : reads) EXPECT_EQ(read.got, -1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScatteredReadsTest,
                         testing::Values(os::ScatteredReader::Mode::kRingWhereOffered,
                                         os::ScatteredReader::Mode::kOneByOne),
                         [](const testing::TestParamInfo<os::ScatteredReader::Mode>& info) {
                           // GoogleTest accepts just letters, digits and underscores in these name
                           // suffixes.
                           return info.param == os::ScatteredReader::Mode::kOneByOne
                                      ? std::string("OneByOne")
                                      : std::string("Ring");
                         });

}  // namespace
