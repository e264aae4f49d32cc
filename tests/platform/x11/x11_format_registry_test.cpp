// The real desktop's registered formats keep their ids from run to run through their file.
#include "platform/x11/x11_format_registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(PersistentFormatRegistry, IdsSurviveARestartAndTheFileIsExact) {
  testing_support::TempDir dir;
  const std::string path = dir / "ClipboardFormats.txt";
  {
    // The inner scope destroys this registry before the file is read, as the end of a program run
    // would.
    x11::PersistentFormatRegistry registry(path);
    EXPECT_EQ(registry.RegisterFormat("QVN Placed Clipboard"), 0xC000u);
    EXPECT_EQ(registry.RegisterFormat("image/x-custom"), 0xC001u);
    EXPECT_EQ(registry.RegisterFormat("QVN Placed Clipboard"), 0xC000u);
    // A line break in a name would split its entry, since the file holds one per line. Both
    // refused names return 0 and, as the exact file text below shows, leave no line.
    EXPECT_EQ(registry.RegisterFormat("two\nlines"), 0u);
    EXPECT_EQ(registry.RegisterFormat(""), 0u);
  }
  EXPECT_EQ(ReadAll(path), "C000 QVN Placed Clipboard\nC001 image/x-custom\n");
  x11::PersistentFormatRegistry again(path);
  EXPECT_EQ(again.RegisteredFormatName(0xC001), "image/x-custom");
  EXPECT_EQ(again.RegisterFormat("text/x-new"), 0xC002u);
  EXPECT_EQ(again.RegisterFormat("image/x-custom"), 0xC001u);
}

TEST(PersistentFormatRegistry, DamagedLinesAreSkipped) {
  testing_support::TempDir dir;
  const std::string path = dir / "ClipboardFormats.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // registry opens it. The second C005 must not replace "good", and 0001 lies below the first id
  // given out, C000.
  std::ofstream(path) << "C005 good\nzzzz bad\n0001 standard\nC005 twice\nC007\nC009 last\n";
  x11::PersistentFormatRegistry registry(path);
  EXPECT_EQ(registry.RegisteredFormatName(0xC005), "good");
  EXPECT_EQ(registry.RegisteredFormatName(1), std::nullopt);
  EXPECT_EQ(registry.RegisteredFormatName(0xC009), "last");
  // Numbering goes on after the highest id read, C009 + 1 = C00A, and does not fill the gap at
  // C006.
  EXPECT_EQ(registry.RegisterFormat("next"), 0xC00Au);
}

}  // namespace
