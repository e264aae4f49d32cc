/*
 * Tests the text helpers that need no files: line ends, escaping for web addresses, number
 * parsing, fitting to a width, character classes, random numbers and the date as text. Most are
 * plain functions checked with tables. The date depends on the clock, so its test installs a fixed
 * one, and the random range is tested through its scaling step, which is predictable.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/os/clock.h"
#include "util/kv_char_class.h"
#include "util/kv_convert.h"
#include "util/kv_escape.h"
#include "util/kv_line_ends.h"
#include "util/kv_now_text.h"
#include "util/kv_random.h"
#include "util/kv_text.h"
#include "support/fixed_clock.h"

namespace kv_text_forms_test {

// Conversion to LF also turns a lone CR into a break, while conversion to CR LF only completes an
// LF that has no CR before it. The line count is one plus the number of CRs, so "\n\n" counts as
// one line and "\r\r\n" as three.
TEST(KvbLineEnds, Conversions) {
  const struct {
    std::string text;
    std::string lf;
    std::string crlf;
    int lines;
  } cases[] = {
      {"a\r\nb\rc\nd", "a\nb\nc\nd", "a\r\nb\rc\r\nd", 3},
      {"\n\n", "\n\n", "\r\n\r\n", 1},
      {"\r\r\n", "\n\n", "\r\r\n", 3},
      {"", "", "", 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    std::string lf = row.text;
    Kvb_ConvertLineEndsToLf(lf);
    EXPECT_EQ(lf, row.lf);
    std::string crlf = row.text;
    Kvb_ConvertLineEndsToCrLf(crlf);
    EXPECT_EQ(crlf, row.crlf);
    EXPECT_EQ(Kvb_CountLines(row.text), row.lines);
  }
}

// The percent sign is left alone, so a text that is already escaped is not escaped twice.
TEST(KvbEscapeSpacesAndQuotes, OnlyBlanksAndQuotes) {
  std::string text = "a \"b\"%20+";
  Kvb_EscapeSpacesAndQuotes(text);
  EXPECT_EQ(text, "a%20%22b%22%20+");
}

// Bytes above 127 are read as Windows-1252 and written as UTF-8: \x80 is the euro sign and becomes
// three escaped bytes. The percent sign is escaped too, so a second call would change the text
// again.
TEST(KvEscapeUrlQueryComponent, KeepsEveryCharacterInsideTheComponent) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a \"b\"", "a%20%22b%22"},
      {"C++ & C# = 100%", "C%2B%2B%20%26%20C%23%20%3D%20100%25"},
      {"-._~/?", "-._~%2F%3F"},
      {"caf\xE9 \x80", "caf%C3%A9%20%E2%82%AC"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(KV_EscapeUrlQueryComponent(row.text), row.expected);
  }
}

// High bytes are escaped as they are, without conversion to UTF-8. The strict flag adds '=', '&'
// and '%' to the escaped characters, and the plus flag writes a blank as '+'. A real plus is
// escaped in either case, so the two can't be confused. Hex digits are lower case except in "%2B".
TEST(KvUrlEncode, Cases) {
  const struct {
    std::string text;
    bool strict;
    bool plus;
    std::string expected;
  } cases[] = {
      {"a b+c", false, true, "a+b%2Bc"},
      {"a b+c", false, false, "a b%2Bc"},
      {"k=v&x%", false, false, "k=v&x%"},
      {"k=v&x%", true, false, "k%3dv%26x%25"},
      {"-_.~!*()'", false, false, "%2d%5f%2e~!*()'"},
      {"\xE9\n/", false, false, "%e9%0a%2f"},
      {"AZaz09", true, true, "AZaz09"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(KV_UrlEncode(row.text, row.strict, row.plus), row.expected);
  }
}

// The default of -1 marks the rejected rows. Leading blanks are accepted, but anything after the
// digits is not, even a blank. A value outside 32 bits gives the default instead of wrapping.
TEST(KvbStringToIntDefault, Cases) {
  const struct {
    std::string text;
    std::int32_t expected;
  } cases[] = {
      {"42", 42},          {"  -7", -7},        {"+3", 3},         {"", -1},
      {"12a", -1},         {"1 ", -1},          {"-", -1},         {"2147483647", 2147483647},
      {"2147483648", -1},  {"-2147483648", -2147483647 - 1},       {"99999999999", -1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Kvb_StringToIntDefault(row.text, -1), row.expected);
  }
}

// A text that is too long keeps width - 2 characters before the two dots, so width 4 makes "ab..".
// Widths below 3 act as 3, which is why "ab" at width 1 is padded to "ab-" and the result can
// exceed the width asked for. An empty text is not padded in that case.
TEST(KvbFitToWidth, Cases) {
  const struct {
    std::string text;
    std::int32_t width;
    std::string expected;
  } cases[] = {
      {"abcdef", 4, "ab.."}, {"ab", 4, "ab--"}, {"abcdef", 1, "a.."}, {"abcd", 4, "abcd"},
      {"ab", 1, "ab-"},      {"", 0, ""},       {"abcdef", -5, "a.."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text + "/" + std::to_string(row.width));
    EXPECT_EQ(Kvb_FitToWidth(row.text, row.width, '-'), row.expected);
  }
}

TEST(KvbCharClasses, AsciiOnly) {
  EXPECT_TRUE(Kvb_IsAlphaChar('q'));
  EXPECT_TRUE(Kvb_IsAlphaChar('Q'));
  // The byte is an accented letter in Latin-1. Where char is signed it is negative, a value that
  // the standard character functions must not be given.
  EXPECT_FALSE(Kvb_IsAlphaChar('\xE9'));
  EXPECT_FALSE(Kvb_IsAlphaChar('1'));
  for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(Kvb_IsSpaceChar(c));
  EXPECT_FALSE(Kvb_IsSpaceChar('\xA0'));
  for (char c : std::string("!\"#.,;:?/[]{}~")) EXPECT_TRUE(Kvb_IsPunctuationChar(c)) << c;
  for (char c : std::string("'-a0 \x7F\xBF")) EXPECT_FALSE(Kvb_IsPunctuationChar(c)) << c;
}

TEST(KvRandomInRange, ScalingAndRange) {
  EXPECT_EQ(util::ScaleToRange(10, 20, 0), 10);
  // The raw number runs from 0 to 32767 and is divided by 32768: 10 + 10 * 16384 / 32768 = 15.
  EXPECT_EQ(util::ScaleToRange(10, 20, 16384), 15);
  EXPECT_EQ(util::ScaleToRange(10, 20, 32767), 20);  // 19.9997 rounds up
  EXPECT_EQ(util::ScaleToRange(0, 100, 1639), 5);    // 5.0018
  // The drawn values are not predictable, so only the bounds are checked, and both ends are
  // allowed.
  for (int i = 0; i < 200; ++i) {
    const auto value = KV_RandomInRange(-3, 3);
    EXPECT_GE(value, -3);
    EXPECT_LE(value, 3);
  }
  EXPECT_EQ(KV_RandomInRange(7, 7), 7);
}

// A fixed wall clock for the date texts.
using testing_support::FixedClock;
using testing_support::LocalMoment;

// The hour is on the 12-hour clock with two digits: 0:30 becomes "12:30am", noon "12:00pm" and
// 15:07 "03:07pm". The long form changes only the names of the day and the month.
TEST(KvbNowAsText, Forms) {
  const struct {
    int hour;
    int minute;
    bool long_form;
    bool with_time;
    const char* expected;
  } cases[] = {
      {15, 7, true, false, "Sunday January 05, 2025"},
      {15, 7, false, false, "Sun Jan 05, 2025"},
      {15, 7, false, true, "Sun Jan 05, 2025 at 03:07pm"},
      {0, 30, true, true, "Sunday January 05, 2025 at 12:30am"},
      {12, 0, false, true, "Sun Jan 05, 2025 at 12:00pm"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.expected);
    // Declared before the override, so it is destroyed after it and outlives its use as the
    // current clock.
    FixedClock clock(LocalMoment(2025, 1, 5, row.hour, row.minute));
    os::ScopedClockOverride use(clock);
    EXPECT_EQ(Kvb_NowAsText(row.long_form, row.with_time), row.expected);
  }
}

}  // namespace kv_text_forms_test
