/*
 * Fixes the bytes of the lock file and the lock ranges as written-out numbers, so that a layout
 * change fails here even if encoder and decoder still agree. The file is a little-endian 32-bit
 * change counter, a 32-bit list length, then names with a length byte each. The ranges come from
 * TLockLayout, which counts them downwards from the top offset it is given.
 */
#include "dbengine/core/format/lock_file_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace dbe {
namespace lock_file_layout_test {

using Bytes = std::vector<std::uint8_t>;

TEST(LockFileLayoutTest, EncodesTheCounterTheListLengthAndTheNames) {
  // The length includes its own four bytes: 4 for no names, 4 + 6 + 3 = 13 for "Clips" and "ab".
  EXPECT_EQ(EncodeLockFile(1, {}), (Bytes{1, 0, 0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(EncodeLockFile(0x01020304, {"Clips", "ab"}),
            (Bytes{4, 3, 2, 1, 13, 0, 0, 0, 5, 'C', 'l', 'i', 'p', 's', 2, 'a', 'b'}));
  const Bytes long_name = EncodeLockFile(7, {std::string(300, 'x')});
  // A name is cut to the 255 characters its length byte can express.
  ASSERT_EQ(long_name.size(), 8u + 256u);
  EXPECT_EQ(DecodeLockFileInt(std::span(long_name).subspan<4, 4>()), 4 + 256);
  EXPECT_EQ(long_name[8], 255);
}

TEST(LockFileLayoutTest, NamesDecodeBackAndDamageIsReported) {
  const Bytes file = EncodeLockFile(3, {"Clips", "", "Notes"});
  std::vector<std::string> names;
  ASSERT_TRUE(DecodeLockFileNames(std::span(file).subspan(8), names));
  EXPECT_EQ(names, (std::vector<std::string>{"Clips", "", "Notes"}));
  EXPECT_EQ(DecodeLockFileInt(std::span(file).first<4>()), 3);

  // The length byte announces 5 characters but only 2 follow.
  const Bytes overrun{5, 'a', 'b'};
  EXPECT_FALSE(DecodeLockFileNames(overrun, names));
  const Bytes too_many(kMaxLockFileTables + 1, 0);  // 4097 empty names
  EXPECT_FALSE(DecodeLockFileNames(too_many, names));
  const Bytes most(kMaxLockFileTables, 0);
  EXPECT_TRUE(DecodeLockFileNames(most, names));
  EXPECT_EQ(names.size(), 4096u);
}

TEST(LockFileLayoutTest, TheCounterWrapsToOne) {
  EXPECT_EQ(NextLockFileChangeCount(0), 1);
  EXPECT_EQ(NextLockFileChangeCount(41), 42);
  // Past the largest value the count skips zero and the negative numbers.
  EXPECT_EQ(NextLockFileChangeCount(std::numeric_limits<std::int32_t>::max()), 1);
}

TEST(LockFileLayoutTest, RangesLieWhereTheProtocolPutsThem) {
  constexpr std::int64_t kLarge = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kSmall = 0xFFFFFFFFll;
  for (const std::int64_t top : {kLarge, kSmall}) {
    SCOPED_TRACE(top);
    const TLockLayout layout(top);
    // Table n starts n x 65535 below top - 69631, where TransAll begins: 69631 + 65535 = 135166.
    EXPECT_EQ(layout.TableWriteRange(1), (TLockRange{top - 135166, 65535}));
    EXPECT_EQ(layout.TableReadSlotBase(2), top - 69631 - 2 * 65535);
    EXPECT_EQ(layout.ContentsReadSlotBase(), top - 65535);
    EXPECT_EQ(layout.ContentsWriteRange(), (TLockRange{top - 65535, 65535}));
    EXPECT_EQ(layout.TransByte(1), (TLockRange{top - 65536, 1}));
    EXPECT_EQ(layout.TransByte(4096), (TLockRange{top - 69631, 1}));
    EXPECT_EQ(layout.TransAll(), (TLockRange{top - 69631, 4096}));
    // The 4096 table ranges together, ending where TransAll begins.
    EXPECT_EQ(layout.WriteAll(), (TLockRange{top - 69631 - 65535ll * 4096, 268431360}));
    EXPECT_EQ(layout.WriteAll().Offset, layout.TableWriteRange(4096).Offset);
    EXPECT_EQ(layout.RecordLock(1), (TLockRange{top - 1, 1}));
    EXPECT_EQ(layout.AllRecords(200000000), (TLockRange{top - 200000000, 200000000}));
    EXPECT_EQ(layout.Semaphore(200000000, 1024), (TLockRange{top - 200000000 - 1024, 1}));
  }
  EXPECT_EQ(TLockLayout(kSmall).TableWriteRange(1).Offset, 4294832129ll);
}

}  // namespace lock_file_layout_test
}  // namespace dbe
