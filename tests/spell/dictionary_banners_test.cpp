// The dictionary banners, frozen byte for byte: files written with them must stay readable.
#include "spell/dictionary_banners.h"

#include <gtest/gtest.h>

#include <string>

namespace spell {
namespace {

TEST(DictionaryBannersTest, StayByteForByte) {
  const std::string lines2to5_41 =
      "(c) Quillvane Project, 1995-2008\r\nhttps://www.quillvane.net/lexicon\r\n"
      "dictionary.team@quillvane.net\r\n\r\n";
  // The 4.0 text is not just the 4.1 text with another digit: these lines differ too and make each
  // 4.0 banner 20 bytes shorter.
  const std::string lines2to5_40 =
      "(c) Quillvane Project, 1995-2000\r\nhttp://www.quillvane.net/\r\ndic@quillvane.net\r\n\r\n";
  struct Row {
    const char* name;
    std::string_view banner;
    std::string expected;
    std::size_t length;
  } rows[] = {
      {"main 4.1", kMainBanner41, "  Orto Dictionary Compiler, Version 4.1\r\n" + lines2to5_41, 143},
      {"main 4.0", kMainBanner40, "  Orto Dictionary Compiler, Version 4.0\r\n" + lines2to5_40, 123},
      {"user 4.1", kUserBanner41, "  Orto User Dictionary, Version 4.1\r\n" + lines2to5_41, 139},
      {"user 4.0", kUserBanner40, "  Orto User Dictionary, Version 4.0\r\n" + lines2to5_40, 119},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.banner, row.expected);
    // The length matters in itself, because the fields of a user dictionary start two bytes after
    // its banner: at 141 for 4.1 and at 121 for 4.0.
    EXPECT_EQ(row.banner.size(), row.length);
  }
  // Index 38 is the digit after the point in the main banners, the last character of their first
  // line.
  EXPECT_EQ(kMainBanner41[38], '1');
  EXPECT_EQ(kMainBanner40[38], '0');
}

}  // namespace
}  // namespace spell
