/*
 * Checks text validation in two ways: a table of type, text and verdict rows goes through
 * IsValidValueText, whose keywords and number and date forms are fixed, while the IsLocale checks
 * are run after the format settings have been changed. Each row stands alone, so their order is
 * free.
 */
#include "dbengine/core/values/value_text_checks.h"

#include <gtest/gtest.h>

#include "support/scoped_format_settings.h"

namespace dbe {
namespace {

// Pairs sit on both sides of a limit: -32768 passes as a small integer and 32768 fails. A
// timestamp takes a date keyword or a bare time, but a date refuses CURRENT_TIME. BLOB text passes
// only when empty, and kDataTypeUInt32 accepts even "whatever".
TEST(ValueTextChecks, FieldTextsByType) {
  struct Row {
    TFieldDataType type;
    const char* text;
    bool valid;
  } const rows[] = {
      {kDataTypeString, "anything at all", true}, {kDataTypeBytes, "x", true},
      {kDataTypeVarBytes, "x", true},             {kDataTypeBlob, "x", false},
      {kDataTypeBlob, "", true},                  {kDataTypeDate, "current_date", true},
      {kDataTypeDate, "2005-02-28", true},        {kDataTypeDate, "2005-02-30", false},
      {kDataTypeDate, "CURRENT_TIME", false},     {kDataTypeTime, "Current_Time", true},
      {kDataTypeTime, "10:30 PM", true},          {kDataTypeTime, "1030", false},
      {kDataTypeTimestamp, "CURRENT_DATE", true}, {kDataTypeTimestamp, "current_timestamp", true},
      {kDataTypeTimestamp, "10:30", true},        {kDataTypeTimestamp, "2005-01-01 10:30", true},
      {kDataTypeTimestamp, "soon", false},        {kDataTypeBoolean, "TRUE", true},
      {kDataTypeBoolean, "yes", false},           {kDataTypeSmallInt, "-32768", true},
      {kDataTypeSmallInt, "32768", false},        {kDataTypeWord, "65535", true},
      {kDataTypeWord, "-1", false},               {kDataTypeInteger, "-2147483648", true},
      {kDataTypeInteger, "2147483648", false},    {kDataTypeLargeInt, "2147483648", true},
      {kDataTypeLargeInt, "1.5", false},          {kDataTypeFloat, "1.5E3", true},
      {kDataTypeFloat, "1,5", false},             {kDataTypeBcd, "-12.3456", true},
      {kDataTypeBcd, "1e30", false},              {kDataTypeUInt32, "whatever", true},
  };
  for (const Row& row : rows) {
    // Names the failing row by type number and text, since every row shares one expectation.
    SCOPED_TRACE(::testing::Message() << static_cast<int>(row.type) << " " << row.text);
    EXPECT_EQ(IsValidValueText(row.text, row.type), row.valid);
  }
}

TEST(ValueTextChecks, LocaleTextsFollowTheFormatSettings) {
  testing_support::ScopedFormatSettings settings;
  settings->ShortDateFormat = "dd.MM.yyyy";
  // Set together with the pattern, so that both use the dot.
  settings->DateSeparator = '.';
  EXPECT_TRUE(IsLocaleDateStr("31.12.2024"));
  EXPECT_FALSE(IsLocaleDateStr("12/31/2024"));
  EXPECT_TRUE(IsLocaleTimeStr("10:30 PM"));
  EXPECT_TRUE(IsLocaleDateTimeStr("31.12.2024 10:30"));
  // The ISO form fails here because the day-first pattern governs, though a similar text passes as
  // a kDataTypeDate value above.
  EXPECT_FALSE(IsLocaleDateTimeStr("2024-12-31"));
}

}  // namespace
}  // namespace dbe
