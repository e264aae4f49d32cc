#include "platform/os/file_mask.h"

#include <gtest/gtest.h>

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

}  // namespace
