/*
 * Fills a fixed buffer through the byte writer and checks that a write either fits completely or
 * throws and leaves buffer and position as they were.
 */
#include "capture/blob_byte_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/exception.h"

namespace {

using capture::BlobByteWriter;

TEST(BlobByteWriter, WritesBytesUpToTheEndAndNotOnePast) {
  struct Case {
    const char* name;
    std::size_t buffer_bytes;
    std::size_t written_before;  // bytes the writer already holds
    std::string bytes;
    bool fits;
  };
  // Three bytes held plus five make exactly 8 and fit; four plus five make 9 and are refused. The
  // row with zero bytes passes its length, as the text would otherwise end at the first one.
  const Case cases[] = {
      {"exact fit", 8, 3, "abcde", true},
      {"empty into a full buffer", 4, 4, "", true},
      {"one byte over", 8, 4, "abcde", false},
      {"into nothing", 0, 0, "a", false},
      {"zero bytes included", 6, 0, std::string("a\0b\xff\0c", 6), true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Filler and earlier bytes differ, so a stray write past the held bytes shows up.
    std::vector<std::uint8_t> buffer(row.buffer_bytes, 0xEE);
    BlobByteWriter writer(buffer);
    for (std::size_t i = 0; i < row.written_before; ++i) writer.WriteUInt8(0x11);
    if (row.fits) {
      writer.WriteBytes(row.bytes);
      EXPECT_EQ(writer.Written(), row.written_before + row.bytes.size());
      EXPECT_EQ(std::string(buffer.begin() + static_cast<std::ptrdiff_t>(row.written_before),
                            buffer.begin() + static_cast<std::ptrdiff_t>(writer.Written())),
                row.bytes);
    } else {
      EXPECT_THROW(writer.WriteBytes(row.bytes), classlib::Exception);
      // Refused whole: nothing of it was written.
      EXPECT_EQ(writer.Written(), row.written_before);
      for (std::size_t i = row.written_before; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE);
    }
  }
}

}  // namespace
