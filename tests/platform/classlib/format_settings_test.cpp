/*
 * Checks that a new settings object starts from fixed values whatever the C locale is, and that
 * FormatSettings() hands out one shared object whose changes the next caller sees.
 */
#include "platform/classlib/format_settings.h"

#include <clocale>

#include <gtest/gtest.h>

namespace {

TEST(FormatSettings, StartFromFixedValuesWhateverTheCLocale) {
  std::setlocale(LC_ALL, "");
  const classlib::TFormatSettings fresh;
  EXPECT_EQ(fresh.DecimalSeparator, '.');
  EXPECT_EQ(fresh.ThousandSeparator, ',');
  EXPECT_EQ(fresh.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(fresh.ShortTimeFormat, "h:mm AMPM");
  EXPECT_EQ(fresh.LongMonthNames[11], "December");
  EXPECT_EQ(fresh.ShortDayNames[0], "Sun");
  std::setlocale(LC_ALL, "C");
}

TEST(FormatSettings, TheProcessHasOneInstance) {
  classlib::TFormatSettings& settings = classlib::FormatSettings();
  // A copy of the shared object, put back below so that later tests in the process find the old
  // values.
  const classlib::TFormatSettings saved = settings;
  settings.DateSeparator = '.';
  EXPECT_EQ(classlib::FormatSettings().DateSeparator, '.');
  settings = saved;
  EXPECT_EQ(classlib::FormatSettings(), saved);
}

}  // namespace
