/*
 * Checks in one table how the current and previous program names are matched against an exclude
 * list and an only list. Entries are compared without outer blanks or case, and a match in the
 * exclude list beats one in the only list.
 */
#include "capture/application_rules.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

// The previous program counts for both lists: with notepad.exe current and word.exe previous,
// excluding word.exe excludes the capture, while an only list of word.exe lets it through.
struct RuleCase {
  const char* name;
  std::string current;
  std::string previous;
  std::vector<std::string> excludes;
  std::vector<std::string> only;
  bool excluded;
};

TEST(ApplicationRules, ExcludeWinsOnlyListLimitsBlankLinesChangeNothing) {
  const std::vector<std::string> samples = {"sampleapp1.exe", "sampleapp2.exe"};
  const RuleCase cases[] = {
      {"exclude entry with blanks and case", "notepad.exe", "", {"  Notepad.EXE  "}, {}, true},
      {"not in exclude list", "word.exe", "", samples, {}, false},
      {"only list names another", "notepad.exe", "", {}, {"word.exe"}, true},
      {"only list names it in other case", "WORD.EXE", "", {}, {"word.exe"}, false},
      {"blank lines in only list", "notepad.exe", "", {"", "  "}, {"", "   "}, false},
      {"empty only list allows all", "any.exe", "", {}, {}, false},
      {"in both lists: excluded", "word.exe", "", {"word.exe"}, {"word.exe"}, true},
      {"previous program excluded", "notepad.exe", "word.exe", {"word.exe"}, {}, true},
      {"previous program listed in only", "notepad.exe", "word.exe", {}, {"word.exe"}, false},
      {"empty previous never matches", "notepad.exe", "", {""}, {}, false},
  };
  for (const RuleCase& row : cases) {
    // Names the row in a failure message, since all rows share one check.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsExcludedByApplicationLists(row.current, row.previous, row.excludes, row.only),
              row.excluded);
  }
}

}  // namespace
}  // namespace capture
