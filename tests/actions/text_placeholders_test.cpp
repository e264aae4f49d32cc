/*
 * Checks the helpers that fill placeholders into text, format dates with strftime fields and turn
 * typed escapes into real characters. Tests that depend on the present moment run on a fixture
 * that pins both the time zone and the clock, so their expected texts are constants. The other
 * tests pass in their text or date and need no fixture. Most tests walk a table of rows, and the
 * row's name is traced so that a failure tells which row it came from.
 */
#include "actions/text_placeholders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "actions/strftime_date.h"
#include "platform/classlib/date_time.h"
#include "platform/os/clock.h"
#include "support/scoped_time_zone.h"
#include "support/fixed_clock.h"

namespace {

// 2041-03-05 13:02:03 UTC: past the end of 32-bit seconds.
constexpr std::int64_t kFixedMomentSeconds = 2246101323;

// The fixed clock, read in UTC.
class TextPlaceholdersTest : public ::testing::Test {
 protected:
  testing_support::ScopedTimeZone utc_{"UTC"};
  testing_support::FixedClock clock_{testing_support::UnixMoment(kFixedMomentSeconds)};
  // Refers to clock_, so it must be declared after it: members are built in order and destroyed in
  // reverse, which ends the override before its clock goes.
  os::ScopedClockOverride use_clock_{clock_};
};

TEST(ReplaceAllOccurrencesTest, CountsHitsAndNeverSearchesAReplacementAgain) {
  struct Case {
    const char* name;
    std::string text;
    std::string search;
    std::string replacement;
    // True puts the replacement at the first hit only and removes the later hits, which still
    // count in hits.
    bool delete_later;
    std::string expected;
    int hits;
  };
  // In the first row each of the three "a" becomes "aa", giving six; searching the new text again
  // would never end. In the last row "%e%%ee" gives "1" for the first hit, then loses the "%e" in
  // the middle. The "%" and "e" left on either side join to a new "%e", which stays, so there are
  // 2 hits and "1%e".
  const Case cases[] = {
      {"replacement holds the search", "aaa", "a", "aa", false, "aaaaaa", 3},
      {"delete later hits", "%e%e%e", "%e", "15", true, "15", 3},
      {"delete later keeps other text", "x%ey%ez", "%e", "5", true, "x5yz", 2},
      {"no hit", "abc", "x", "y", false, "abc", 0},
      {"empty search", "abc", "", "y", false, "abc", 0},
      {"case-sensitive", "%Date%", "%date%", "d", false, "%Date%", 0},
      {"a hit that a removal joins before it stays", "%e%%ee", "%e", "1", true, "1%e", 2},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    // The text is changed in place and the hit count is returned, so each row checks both.
    EXPECT_EQ(actions::ReplaceAllOccurrences(text, row.search, row.replacement, row.delete_later),
              row.hits);
    EXPECT_EQ(text, row.expected);
  }
}

TEST_F(TextPlaceholdersTest, ExpandsDatesAndTheFactsOfTheLastActiveWindow) {
  capture::LastActiveWindowInfo window;
  // The title holds a placeholder itself, which is filled in after the title is inserted: "Report
  // - writer".
  window.ActiveWindowTitle = "Report - %filename%";
  window.ActiveAppPath = "/usr/bin/writer";
  window.ActiveAppFileName = "writer";
  window.ActiveAppDescription = "Word processor";
  window.ActiveAppFileVersion = "7.1";
  window.ActiveAppInternalName = "wr";
  window.ActiveBrowserUrl = "https://example.org/";
  window.ActiveAppCompany = "Example";
  window.ActiveAppProductName = "Writer";
  window.ActiveAppVersionString = "7.1.0";
  window.ActiveAppNiceName = "Writer (Word processor)";

  struct Case {
    const char* name;
    std::string text;
    bool delete_later;
    std::string expected;
  };
  const Case cases[] = {
      {"three characters stay", "%d%", false, "%d%"},
      {"date", "%date%", false, "3/5/2041"},
      {"time", "%time%", false, "1:02:03 PM"},
      {"datetime before date and time", "%datetime%", false, "3/5/2041 , 1:02:03 PM"},
      {"custom date past 2038", "[%customdate%]", false, "[2041-03-05 13:02]"},
      {"title, then its own placeholder", "%windowtitle%", false, "Report - writer"},
      {"program facts",
       "%fullfilename%|%filename%|%description%|%fileversion%|%ActiveWindowInternalName%",
       false, "/usr/bin/writer|writer|Word processor|7.1|wr"},
      {"more facts", "%ActiveWindowBrowserUrl%|%company%|%productname%|%versionstring%|%nicename%",
       false, "https://example.org/|Example|Writer|7.1.0|Writer (Word processor)"},
      {"placeholders are case-sensitive", "%activewindowinternalname% %Date%", false,
       "%activewindowinternalname% %Date%"},
      {"delete later", "%date% and %date%", true, "3/5/2041 and "},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The last argument is the format behind %customdate%.
    EXPECT_EQ(actions::ExpandTextVariables(row.text, row.delete_later, window, "%Y-%m-%d %H:%M"),
              row.expected);
  }
  // An empty window record has no file name, so the placeholder vanishes and only "!" is left.
  EXPECT_EQ(actions::ExpandTextVariables("%filename%!", false, {}, ""), "!");
}

TEST_F(TextPlaceholdersTest, FormatsTheCurrentTimeWithAStrftimeFormat) {
  EXPECT_EQ(actions::FormatCurrentTime(""), "");
  EXPECT_EQ(actions::FormatCurrentTime("%A %d %B %Y, %H:%M:%S"),
            "Tuesday 05 March 2041, 13:02:03");
  // %j is the day of the year in three digits: 31 + 28 + 5 = 64, as 2041 is no leap year.
  EXPECT_EQ(actions::GetCustomDateText("%j/%y"), "064/41");
  // Longer than the original 253 characters: it comes back whole.
  std::string long_format;
  // Each %Y yields four digits, so 100 of them make 400 characters.
  for (int i = 0; i < 100; ++i) long_format += "%Y";
  EXPECT_EQ(actions::FormatCurrentTime(long_format).size(), 400u);
}

TEST(FormatDateTimeStrftimeTest, FormatsTheDateTimesOwnFields) {
  struct Case {
    const char* name;
    classlib::TDateTime value;
    std::string format;
    std::string expected;
  };
  // A date value counts days, so 0.5 / 86400 is half a second; the tiny 1e-9 pushes it just past
  // the half and it rounds up to 00:00:01. A value outside the calendar gives empty text, not an
  // error.
  const Case cases[] = {
      {"day without leading zero", classlib::EncodeDate(2024, 3, 5), "%e.%m.", "5.03."},
      {"only the first %e", classlib::EncodeDate(2024, 3, 5), "%e-%e-%e", "5--"},
      {"time of day",
       classlib::EncodeDate(2040, 2, 29) + classlib::EncodeTime(23, 59, 59, 0),
       "%Y-%m-%d %H:%M:%S", "2040-02-29 23:59:59"},
      {"rounded to the second", classlib::EncodeDate(2001, 1, 1) + 0.5 / 86400.0 + 1e-9,
       "%H:%M:%S", "00:00:01"},
      {"before 1970", classlib::EncodeDate(1900, 1, 1), "%Y-%m-%d %a", "1900-01-01 Mon"},
      {"far future", classlib::EncodeDate(9999, 12, 31), "%Y-%m-%d", "9999-12-31"},
      {"outside the calendar", 1e12, "%Y", ""},
      {"empty format", classlib::EncodeDate(2024, 3, 5), "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(actions::FormatDateTimeStrftime(row.format, row.value), row.expected);
  }
}

TEST(CustomDateFormatHelpTest, ListsEveryFieldOnALineOfItsOwn) {
  const std::string help = actions::GetCustomDateFormatHelp();
  // With position 0, rfind can match only at the start, so this is a prefix check.
  EXPECT_EQ(help.rfind("Fields for use in custom date format (from strftime function in c "
                       "library):\r\n  %a\t Abbreviated weekday name\r\n",
                       0),
            0u);
  EXPECT_NE(help.find("\r\n  %d\t Day of month as decimal number (01 \x96 31) [%e no leading "
                      "0]\r\n"),
            std::string::npos);
  const std::string last = "  %z\t Time-zone name (%Z for abbreviation)\r\n";
  EXPECT_EQ(help.substr(help.size() - last.size()), last);
  std::size_t lines = 0;
  // Steps over both characters of each line end; the 22 found are the heading and 21 lines below
  // it.
  for (std::size_t at = help.find("\r\n"); at != std::string::npos; at = help.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 22u);
}

TEST(UnescapeNewlinesAndTabsTest, TurnsTheTwoEscapesIntoTheirCharacters) {
  struct Case {
    const char* name;
    std::string text;
    bool crlf;
    std::string expected;
  };
  // In the last row the text is two backslashes and an n: the first backslash stays, and the
  // second forms the escape with the n.
  const Case cases[] = {
      {"crlf", "a\\nb", true, "a\r\nb"},
      {"lf", "a\\nb", false, "a\nb"},
      {"tab", "x\\ty\\t", false, "x\ty\t"},
      {"other escapes stay", "\\r\\q\\", true, "\\r\\q\\"},
      {"a doubled backslash is not special", "\\\\n", false, "\\\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(actions::UnescapeNewlinesAndTabs(row.text, row.crlf), row.expected);
  }
}

}  // namespace
