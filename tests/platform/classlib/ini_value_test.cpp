// The settings storage's value grammar: each kind written as the storage writes it and read
// back, the text rules (quotes, text: with $HH), values that do not decode, and numbers that
// do not follow the locale.
#include "platform/classlib/ini_value.h"

#include <gtest/gtest.h>

#include "support/scoped_comma_locale.h"

namespace classlib {
namespace {

// One row serves both directions: stored is the exact text expected from encoding, and decoding it
// must give value again.
struct EncodeRow {
  const char* name;
  TPropertyValue value;
  const char* stored;
};

// Control characters switch a text to the text: form, where a dollar is doubled and a control
// becomes $ with two hex digits; without them "$1" stays as it is. Each line of a list ends in
// $0D$0A, the last one too.
const EncodeRow kEncodeRows[] = {
    {"true", true, "\"True\""},
    {"false", false, "\"False\""},
    {"integer", std::int64_t{-49233}, "-49233"},
    {"day count", 45678.25, "45678.25"},
    {"tiny fraction", 0.1, "0.1"},
    {"plain text", std::string("Ann Smith"), "\"Ann Smith\""},
    {"empty text", std::string(), "\"\""},
    {"padded text", std::string("  a  "), "\"  a  \""},
    {"dollar without controls", std::string("$1"), "\"$1\""},
    {"quoted text quoted again", std::string("\"x\""), "\"\"x\"\""},
    {"control characters", std::string("a$b\r\n\x01"), "text:\"a$$b$0D$0A$01\""},
    {"lines", TStringLines{"a", "", "b"}, "text:\"a$0D$0A$0D$0Ab$0D$0A\""},
    {"no lines", TStringLines{}, "\"\""},
    {"named colour", TColorValue{clWindow}, "clWindow"},
    {"plain colour", TColorValue{0x123456}, "$00123456"},
    {"enumeration", TIdentValue{"fpFixed"}, "fpFixed"},
    {"set", TSetValue{{"fsBold", "fsItalic"}}, "[fsBold,fsItalic]"},
    {"empty set", TSetValue{}, "[]"},
};

TEST(IniValueTest, WritesEachKindAndReadsItBack) {
  for (const EncodeRow& row : kEncodeRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EncodeIniValue(row.value), row.stored);
    // The second argument tells the decoder which kind to read, since the stored text alone does
    // not settle it.
    EXPECT_EQ(DecodeIniValue(row.stored, row.value), row.value);
  }
}

// The like member gives the kind to decode as; an empty value means the stored text must be
// refused.
struct DecodeRow {
  const char* name;
  const char* stored;
  TPropertyValue like;
  std::optional<TPropertyValue> value;
};

// The like values of the boolean and number rows that succeed differ from the results, so handing
// like back would fail. The text: prefix counts only outside the quotes: text:"$ZZ" is refused for
// its bad hex, while "text:$ZZ" is plain text. A lone $0A or $0D ends a line, and a last line
// without an ending still counts.
const DecodeRow kDecodeRows[] = {
    {"bare True", "True", false, true},
    {"spaced and quoted False", "  \"False\"  ", true, false},
    {"lower-case true", "true", false, std::nullopt},
    {"quoted number", "\"17\"", std::int64_t{0}, std::int64_t{17}},
    {"bad number", "12abc", std::int64_t{0}, std::nullopt},
    {"number too big", "99999999999999999999", std::int64_t{0}, std::nullopt},
    {"empty number", "", std::int64_t{0}, std::nullopt},
    {"decimal comma", "1,5", 0.0, std::nullopt},
    {"not finite", "inf", 0.0, std::nullopt},
    {"unquoted text", "abc def", std::string(), std::string("abc def")},
    {"single quotes", "'x'", std::string(), std::string("x")},
    {"text: lower-case hex", "text:\"$0d$0a\"", std::string(), std::string("\r\n")},
    {"text: cut escape", "text:\"ab$0\"", std::string(), std::nullopt},
    {"text: bad hex", "text:\"$ZZ\"", std::string(), std::nullopt},
    {"text: lone dollar at end", "text:\"a$\"", std::string(), std::nullopt},
    {"quoted text: prefix is text", "\"text:$ZZ\"", std::string(), std::string("text:$ZZ")},
    {"lines ending in LF or CR", "text:\"a$0Ab$0Dc\"", TStringLines{}, TStringLines{"a", "b", "c"}},
    {"decimal colour", "255", TColorValue{}, TColorValue{0xFF}},
    {"colour name any case", "CLWINDOW", TColorValue{}, TColorValue{clWindow}},
    {"bad colour", "$12G", TColorValue{}, std::nullopt},
    {"bad enumeration", "fp Fixed", TIdentValue{}, std::nullopt},
    {"bad set", "[fsBold,,x]", TSetValue{}, std::nullopt},
    {"set without brackets", "fsBold", TSetValue{}, std::nullopt},
};

TEST(IniValueTest, DecodesHandEditedValuesOrRefusesThem) {
  for (const DecodeRow& row : kDecodeRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeIniValue(row.stored, row.like), row.value);
  }
}

TEST(IniValueTest, EveryByteOfATextRoundTrips) {
  std::string text;
  // The counter is an int because a byte-wide one would wrap before reaching 256. The control
  // characters in this text force the text: form, so the edge cases below cover plain quoting.
  for (int byte = 0; byte < 256; ++byte) text += static_cast<char>(byte);
  EXPECT_EQ(DecodeIniText(EncodeIniText(text)), text);
  for (const std::string edge : {"\"", "\"\"", "\"a\"b\"", "text:\"x\"", "'a'"}) {
    SCOPED_TRACE(edge);
    EXPECT_EQ(DecodeIniText(EncodeIniText(edge)), edge);
  }
}

TEST(IniValueTest, NumbersIgnoreADecimalCommaLocale) {
  testing_support::ScopedCommaLocale locale;
  // Without the comma locale the checks below would pass without testing anything, so its absence
  // is a failure.
  ASSERT_TRUE(locale.Active()) << "de_DE.UTF-8 is missing: run tools/setup.sh";
  EXPECT_EQ(EncodeIniValue(45678.5), "45678.5");
  EXPECT_EQ(DecodeIniValue("45678.5", 0.0), TPropertyValue(45678.5));
  // The comma is refused even though the active locale writes decimals that way.
  EXPECT_EQ(DecodeIniValue("45678,5", 0.0), std::nullopt);
  EXPECT_EQ(EncodeIniValue(std::int64_t{1234567}), "1234567");
}

}  // namespace
}  // namespace classlib
