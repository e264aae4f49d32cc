// An image file turned into the clipboard's device-independent bitmap: the BMP without its file
// header, the forced resolution in pixels per metre, nothing for a missing or foreign file.
#include <gtest/gtest.h>

#include <fstream>

#include "capture/image_file_dib.h"
#include "platform/classlib/image_encoders.h"
#include "support/temp_dir.h"

namespace capture {
namespace {

std::uint32_t Le32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageFileDib, APngBecomesAnInfoHeaderAndPaddedRowsWithTheForcedResolution) {
  testing_support::TempDir dir;
  const std::string png = dir / "p.png";
  WriteBytes(png, classlib::EncodePng(TBitmap(3, 2), {}));
  const struct {
    std::int64_t dpi;
    std::uint32_t per_meter;  // 0: the encoder's own, not checked
  } cases[] = {{96, 3780}, {300, 11811}, {0, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.dpi);
    const auto dib = ImageFileToDib(png, row.dpi);
    ASSERT_TRUE(dib.has_value());
    // 40-byte info header, then two rows of 3 pixels x 3 bytes padded to 12.
    ASSERT_EQ(dib->size(), 40u + 2 * 12);
    EXPECT_EQ(Le32At(*dib, 0), 40u);
    EXPECT_EQ(Le32At(*dib, 4), 3u);
    EXPECT_EQ(Le32At(*dib, 8), 2u);
    if (row.per_meter != 0) {
      EXPECT_EQ(Le32At(*dib, 24), row.per_meter);
      EXPECT_EQ(Le32At(*dib, 28), row.per_meter);
    }
  }
}

TEST(ImageFileDib, AMissingOrForeignFileGivesNothing) {
  testing_support::TempDir dir;
  const std::string text = dir / "t.txt";
  WriteBytes(text, {'h', 'i'});
  EXPECT_FALSE(ImageFileToDib(dir / "missing.png", 0).has_value());
  EXPECT_FALSE(ImageFileToDib(text, 0).has_value());
}

}  // namespace
}  // namespace capture
