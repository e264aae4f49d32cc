#include "platform/os/file_mask.h"

#include <gtest/gtest.h>

#include "platform/os/code_page.h"

namespace {

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

TEST(FileMask, MatchesWildcards) {
  const MaskCase cases[] = {
      {"clips.bak", "*.bak", true},
      {"clips.bak.old", "*.bak", false},
      {"CLIPS.BAK", "*.bak", true},
      {"clips.bak", "clips.???", true},
      {"clips.ba", "clips.???", false},
      {"backup_01.db", "backup_*.db", true},
      {"backup.db", "backup_*.db", false},
      {"README", "*.*", true},
      {"a.b", "*", true},
      {"", "*", true},
      {"x", "", false},
      {"abcabc.txt", "*abc.txt", true},
      {"a*b", "a*b", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.name) + " ~ " + row.mask);
    EXPECT_EQ(os::MatchesFileMask(row.name, row.mask), row.matches);
  }
}

// A character the code page lacks is one escaped character of five bytes in a name: '?' stands
// for it whole, and '*' never stops inside it.
TEST(FileMask, AQuestionMarkTakesOneEscapedCharacter) {
  struct Case {
    const char* name;  // UTF-8, as on disk
    const char* mask;  // UTF-8
    bool matches;
  };
  const Case cases[] = {
      {"\xD0\x94.txt", "?.txt", true},                     // "Д.txt"
      {"\xD0\x94.txt", "?????.txt", false},
      {"\xD0\x94\xD0\x96.txt", "??.txt", true},          // "ДЖ.txt"
      {"\xD0\x94\xD0\x96.txt", "???.txt", false},
      {"a\xD0\x94" "b", "a?b", true},
      {"\xD0\x94", "*??", false},
      {"x\xD0\x94", "*??", true},
      {"\xD0\x94", "*?", true},
      {"\xD0\x94", "\xD0\x94", true},
      {"\xD0\x94x", "*\xD0\x94?", true},
      {"bad\xFF.bin", "bad?.bin", true},                   // a byte that is not UTF-8
      {"bad\xFF.bin", "bad??.bin", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.name) + " ~ " + row.mask);
    EXPECT_EQ(os::MatchesFileMask(os::Utf8ToCp1252Lossless(row.name),
                                  os::Utf8ToCp1252Lossless(row.mask)),
              row.matches);
  }
}

}  // namespace
