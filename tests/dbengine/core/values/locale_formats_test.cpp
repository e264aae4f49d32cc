/*
 * Checks which formats a locale id yields and how the process-wide settings travel to and from a
 * TLocaleFormats record. The fixture owns a TEngineLocales and a copy of the global settings taken
 * before the test body runs. Tests of the lookup ask GetLocaleFormats for an id and compare the
 * fields, while the others write to the global settings and pass them through the static
 * SaveFormatSettings and RestoreFormatSettings. Because the global object is shared by the whole
 * process, any test that writes to it depends on the fixture to undo the change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dbengine/core/engine/engine_locales.h"
#include "platform/classlib/format_settings.h"

namespace {

// Puts the process-wide settings back however a test leaves them.
class FormatSettingsTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test and destroys it after the body, also when an
  // ASSERT has left the body early, so the settings go back without a cleanup step in the tests.
  ~FormatSettingsTest() override { classlib::FormatSettings() = saved_; }

  dbe::TEngineLocales locales_{nullptr};

 private:
  // Held by value and initialised while the fixture is constructed, so later writes through
  // FormatSettings() do not reach it. As a reference it would follow those writes and the
  // destructor would restore nothing.
  classlib::TFormatSettings saved_ = classlib::FormatSettings();
};

TEST_F(FormatSettingsTest, AnsiStandardHasFixedFormats) {
  // Id 0 selects the ANSI standard formats rather than a locale of the system.
  const dbe::TLocaleFormats formats = locales_.GetLocaleFormats(0);
  struct Case {
    const char* name;
    // Separators are single characters, so the table turns each into a string of length one. That
    // lets characters and texts share one comparison loop.
    std::string actual;
    std::string expected;
  } cases[] = {
      {"CurrencyString", formats.CurrencyString, ""},
      {"ThousandSeparator", std::string(1, formats.ThousandSeparator), ","},
      {"DecimalSeparator", std::string(1, formats.DecimalSeparator), "."},
      {"DateSeparator", std::string(1, formats.DateSeparator), "-"},
      {"ShortDateFormat", formats.ShortDateFormat, "yyyy-mm-dd"},
      {"LongDateFormat", formats.LongDateFormat, "dddd, mmmm dd, yyyy"},
      {"TimeSeparator", std::string(1, formats.TimeSeparator), ":"},
      {"TimeAMString", formats.TimeAMString, "AM"},
      {"TimePMString", formats.TimePMString, "PM"},
      {"ShortTimeFormat", formats.ShortTimeFormat, "hh:mm"},
      {"LongTimeFormat", formats.LongTimeFormat, "hh:mm:ss"},
      {"first short month", formats.ShortMonthNames[0], "Jan"},
      {"last short month", formats.ShortMonthNames[11], "Dec"},
      {"ninth long month", formats.LongMonthNames[8], "September"},
      {"last long month", formats.LongMonthNames[11], "December"},
      {"short days start on Sunday", formats.ShortDayNames[0], "Sun"},
      {"last short day", formats.ShortDayNames[6], "Sat"},
      {"long days start on Sunday", formats.LongDayNames[0], "Sunday"},
      {"fourth long day", formats.LongDayNames[3], "Wednesday"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.actual, row.expected);
  }
  // These fields are integers and do not fit the table of strings, so they are compared on their
  // own.
  EXPECT_EQ(formats.CurrencyFormat, 0);
  EXPECT_EQ(formats.NegCurrFormat, 0);
  EXPECT_EQ(formats.CurrencyDecimals, 2);
}

TEST_F(FormatSettingsTest, AnsiStandardFormatsIgnoreTheProcessSettings) {
  // Both values differ from the ANSI ones. A lookup that started from the process settings would
  // return the comma and the dotted date below.
  classlib::FormatSettings().DecimalSeparator = ',';
  classlib::FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  const dbe::TLocaleFormats formats = locales_.GetLocaleFormats(0);
  EXPECT_EQ(formats.DecimalSeparator, '.');
  EXPECT_EQ(formats.ShortDateFormat, "yyyy-mm-dd");
}

TEST_F(FormatSettingsTest, ALocaleTheSystemTellsNothingAboutGetsTheDefaults) {
  // An unknown id does not fall back to the formats of id 0: the date separator is '/' here and
  // '-' there, and the currency sign is "$" instead of an empty text.
  const dbe::TLocaleFormats formats = locales_.GetLocaleFormats(0x7F7F);
  EXPECT_EQ(formats.CurrencyString, "$");
  EXPECT_EQ(formats.DecimalSeparator, '.');
  EXPECT_EQ(formats.DateSeparator, '/');
  EXPECT_EQ(formats.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(formats.LongDateFormat, "dddd, MMMM dd, yyyy");
  EXPECT_EQ(formats.ShortTimeFormat, "h:mm AMPM");
  EXPECT_EQ(formats.LongTimeFormat, "h:mm:ss AMPM");
  EXPECT_EQ(formats.LongMonthNames[0], "January");
  // The day names start on Sunday at index 0, so index 1 is Monday.
  EXPECT_EQ(formats.ShortDayNames[1], "Mon");
}

// A locale the system knows gives its own separators, names, clock and currency sign (texts in
// Windows-1252: the euro sign is 0x80, a-umlaut 0xE4).
TEST_F(FormatSettingsTest, ASystemLocaleGivesItsOwnFormats) {
  struct Case {
    std::uint32_t locale_id;
    std::string currency;
    int currency_format;
    char decimal, thousand, date_separator;
    std::string short_date, long_date, short_time, long_time;
    std::string march, sunday, short_sunday;
  } const cases[] = {
      {0x0407, "\x80", 3, ',', '.', '.', "dd.MM.yyyy", "dddd, d. MMMM yyyy", "hh:mm",
       "hh:mm:ss", "M\xE4rz", "Sonntag", "So."},
      {0x0409, "$", 0, '.', ',', '/', "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm AMPM",
       "h:mm:ss AMPM", "March", "Sunday", "Sun"},
  };
  for (const Case& row : cases) {
    // The trace prints the id in decimal: 0x0407 appears as 1031 and 0x0409 as 1033.
    SCOPED_TRACE(row.locale_id);
    const dbe::TLocaleFormats formats = locales_.GetLocaleFormats(row.locale_id);
    EXPECT_EQ(formats.CurrencyString, row.currency);
    EXPECT_EQ(formats.CurrencyFormat, row.currency_format);
    // The currency decimals and, further down, the time separator are the same for both rows, so
    // they are literals and not columns of the table.
    EXPECT_EQ(formats.CurrencyDecimals, 2);
    EXPECT_EQ(formats.DecimalSeparator, row.decimal);
    EXPECT_EQ(formats.ThousandSeparator, row.thousand);
    EXPECT_EQ(formats.DateSeparator, row.date_separator);
    EXPECT_EQ(formats.ShortDateFormat, row.short_date);
    EXPECT_EQ(formats.LongDateFormat, row.long_date);
    EXPECT_EQ(formats.TimeSeparator, ':');
    EXPECT_EQ(formats.ShortTimeFormat, row.short_time);
    EXPECT_EQ(formats.LongTimeFormat, row.long_time);
    // Months count from 0, so index 2 is March. It is the German month whose name has a character
    // outside ASCII, which makes it a check of the code page conversion too.
    EXPECT_EQ(formats.LongMonthNames[2], row.march);
    EXPECT_EQ(formats.LongDayNames[0], row.sunday);
    EXPECT_EQ(formats.ShortDayNames[0], row.short_sunday);
  }
}

TEST_F(FormatSettingsTest, SaveCopiesEveryProcessSetting) {
  // The reference matters: the assignments below have to change the process-wide object, since
  // SaveFormatSettings takes no argument and reads from there.
  classlib::TFormatSettings& settings = classlib::FormatSettings();
  settings.CurrencyString = "EUR";
  settings.CurrencyFormat = 3;
  // A different number from CurrencyFormat, so a copy that mixed up the two fields would fail.
  settings.NegCurrFormat = 8;
  settings.ThousandSeparator = '.';
  settings.DecimalSeparator = ',';
  settings.CurrencyDecimals = 1;
  settings.DateSeparator = '.';
  settings.ShortDateFormat = "dd.MM.yyyy";
  settings.LongDateFormat = "dddd, d. MMMM yyyy";
  settings.TimeSeparator = '.';
  settings.TimeAMString = "vorm.";
  settings.TimePMString = "nachm.";
  settings.ShortTimeFormat = "HH.mm";
  settings.LongTimeFormat = "HH.mm.ss";
  // A hex escape takes in every hex digit that follows it. It ends after E4 here only because 'r'
  // is not one; a letter from a to f would have to go into a separate literal.
  settings.ShortMonthNames[2] = "M\xE4r";
  settings.LongMonthNames[2] = "M\xE4rz";
  settings.ShortDayNames[0] = "So";
  settings.LongDayNames[6] = "Samstag";

  const dbe::TLocaleFormats saved = dbe::TEngineLocales::SaveFormatSettings();
  EXPECT_EQ(saved.CurrencyString, "EUR");
  EXPECT_EQ(saved.CurrencyFormat, 3);
  EXPECT_EQ(saved.NegCurrFormat, 8);
  EXPECT_EQ(saved.ThousandSeparator, '.');
  EXPECT_EQ(saved.DecimalSeparator, ',');
  EXPECT_EQ(saved.CurrencyDecimals, 1);
  EXPECT_EQ(saved.DateSeparator, '.');
  EXPECT_EQ(saved.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(saved.LongDateFormat, "dddd, d. MMMM yyyy");
  EXPECT_EQ(saved.TimeSeparator, '.');
  EXPECT_EQ(saved.TimeAMString, "vorm.");
  EXPECT_EQ(saved.TimePMString, "nachm.");
  EXPECT_EQ(saved.ShortTimeFormat, "HH.mm");
  EXPECT_EQ(saved.LongTimeFormat, "HH.mm.ss");
  EXPECT_EQ(saved.ShortMonthNames[2], "M\xE4r");
  EXPECT_EQ(saved.LongMonthNames[2], "M\xE4rz");
  // Index 3 was not assigned above, so this shows that the untouched neighbour of a changed name
  // is copied as well. It expects the process to start with English month names.
  EXPECT_EQ(saved.ShortMonthNames[3], "Apr");
  EXPECT_EQ(saved.ShortDayNames[0], "So");
  EXPECT_EQ(saved.LongDayNames[6], "Samstag");
}

// Every separator of every locale is a character the code page shows: one the code page lacks
// (an Arabic decimal sign) leaves the default, the narrow no-break space becomes the no-break
// space, and the marks that steer the direction of Arabic dates are left out.
TEST_F(FormatSettingsTest, EveryLocaleGetsSeparatorsTheCodePageShows) {
  // The list has to be loaded before Count and Locale are used. The lookups by id in the tests
  // above do without this call.
  locales_.LoadLocales();
  // A short or empty list would let the loop below pass with little or nothing checked, so the
  // test stops here in that case.
  ASSERT_GT(locales_.Count(), 200);
  for (std::int32_t i = 0; i < locales_.Count(); ++i) {
    const dbe::TDataLocale& locale = locales_.Locale(i);
    SCOPED_TRACE(locale.Name());
    const dbe::TLocaleFormats formats = locales_.GetLocaleFormats(locale.LocaleId());
    for (const char separator : {formats.ThousandSeparator, formats.DecimalSeparator,
                                 formats.DateSeparator, formats.TimeSeparator}) {
      // A question mark is the usual substitute for a character that a code page lacks, so finding
      // one means a separator was converted without a fallback.
      EXPECT_NE(separator, '?');
    }
    // With equal separators a text such as "1,234" could mean either a whole number or a fraction.
    EXPECT_NE(formats.ThousandSeparator, formats.DecimalSeparator);
  }
  struct Case {
    std::uint32_t locale_id;
    // '\xA0' is the no-break space in Windows-1252. It is written as an escape because it would
    // look like a plain space in the source.
    char thousand, decimal, date_separator;
    std::string short_date;
  } const cases[] = {
      {0x040C, '\xA0', ',', '/', "dd/MM/yyyy"},  // French (France)
      {0x0C01, ',', '.', '/', "d/M/yyyy"},       // Arabic (Egypt)
      {0x0429, ',', '.', '/', "yyyy/M/d"},       // Persian (Iran)
      {0x0405, '\xA0', ',', '.', "dd.MM.yyyy"},  // Czech: a no-break space already
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.locale_id);
    const dbe::TLocaleFormats formats = locales_.GetLocaleFormats(row.locale_id);
    EXPECT_EQ(formats.ThousandSeparator, row.thousand);
    EXPECT_EQ(formats.DecimalSeparator, row.decimal);
    EXPECT_EQ(formats.DateSeparator, row.date_separator);
    EXPECT_EQ(formats.ShortDateFormat, row.short_date);
  }
}

// The format upgrade's pattern: save, install the table's locale, convert, put the saved back.
TEST_F(FormatSettingsTest, RestoreInstallsALocaleAndPutsTheSavedSettingsBack) {
  // The two changes differ from the ANSI formats, so both the installation and the return to the
  // old state can be seen.
  classlib::FormatSettings().DecimalSeparator = ',';
  classlib::FormatSettings().LongDayNames[0] = "Sonntag";
  const classlib::TFormatSettings before = classlib::FormatSettings();

  // Saving has to come before the first restore, which overwrites the process settings and would
  // leave nothing to go back to.
  const dbe::TLocaleFormats saved = dbe::TEngineLocales::SaveFormatSettings();
  const dbe::TLocaleFormats ansi = locales_.GetLocaleFormats(0);
  // Despite its name the call installs whatever record it is given, here one that was never saved
  // from the process.
  dbe::TEngineLocales::RestoreFormatSettings(ansi);
  EXPECT_EQ(dbe::TEngineLocales::SaveFormatSettings(), ansi);
  EXPECT_EQ(classlib::FormatSettings().DecimalSeparator, '.');
  EXPECT_EQ(classlib::FormatSettings().ShortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(classlib::FormatSettings().CurrencyString, "");
  EXPECT_EQ(classlib::FormatSettings().LongDayNames[0], "Sunday");

  dbe::TEngineLocales::RestoreFormatSettings(saved);
  // Compares the whole settings object with the copy made at the start, so a field lost on the way
  // out or back would show even if it is not named in this test.
  EXPECT_EQ(classlib::FormatSettings(), before);
}

}  // namespace

