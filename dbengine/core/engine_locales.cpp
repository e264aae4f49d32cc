/*
 * Keeps the engine's list of locales and answers questions about them: whether an id or name is
 * valid, which sort table applies and which date, number and currency formats to use. LoadLocales
 * fills the list, and the name lookups search only that list, while sort tables and formats can be
 * had before loading. A second part copies the class library's format settings out and back in, so
 * that a caller can change them for a while and then restore them.
 */
#include "dbengine/core/engine_locales.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "dbengine/core/locale_text.h"
#include "platform/classlib/format_settings.h"

namespace dbe {
namespace {

// Shared by the constructor and LoadLocales, so the spare locale and the listed one carry the same
// name.
constexpr const char* kAnsiStandardName = "ANSI Standard";
constexpr const char* kAnsiStandardAbbreviation = "ANSI";

constexpr std::array<const char*, 12> kShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kLongMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first, at index 0; the long names below follow the same order, as one loop fills
// both.
constexpr std::array<const char*, 7> kShortDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> kLongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

// Fills month and day names in English for both format sets below, so a locale other than 0 gets
// English names too.
void SetEnglishNames(TLocaleFormats& formats) {
  for (std::size_t i = 0; i < kShortMonthNames.size(); ++i) {
    formats.ShortMonthNames[i] = kShortMonthNames[i];
    formats.LongMonthNames[i] = kLongMonthNames[i];
  }
  for (std::size_t i = 0; i < kShortDayNames.size(); ++i) {
    formats.ShortDayNames[i] = kShortDayNames[i];
    formats.LongDayNames[i] = kLongDayNames[i];
  }
}

// Locale 0 has no operating-system locale behind it: its formats are fixed, ISO-like dates and
// a 24-hour clock.
TLocaleFormats AnsiStandardFormats() {
  TLocaleFormats formats;
  formats.CurrencyString = "";
  formats.CurrencyFormat = 0;
  formats.NegCurrFormat = 0;
  formats.ThousandSeparator = ',';
  formats.DecimalSeparator = '.';
  formats.CurrencyDecimals = 2;
  formats.DateSeparator = '-';
  // Gives dates such as 2024-03-09, with month and day padded to two digits; the separator in the
  // pattern matches DateSeparator above.
  formats.ShortDateFormat = "yyyy-mm-dd";
  formats.LongDateFormat = "dddd, mmmm dd, yyyy";
  formats.TimeSeparator = ':';
  formats.TimeAMString = "AM";
  formats.TimePMString = "PM";
  formats.ShortTimeFormat = "hh:mm";
  formats.LongTimeFormat = "hh:mm:ss";
  SetEnglishNames(formats);
  return formats;
}

// What a locale gives when the system reports none of its values: every field falls back to its
// default, the clock to 12 hours without a leading zero.
TLocaleFormats DefaultLocaleFormats() {
  TLocaleFormats formats;
  formats.CurrencyString = "$";
  formats.CurrencyFormat = 0;
  formats.NegCurrFormat = 0;
  formats.ThousandSeparator = ',';
  formats.DecimalSeparator = '.';
  formats.CurrencyDecimals = 2;
  formats.DateSeparator = '/';
  formats.ShortDateFormat = "M/d/yyyy";
  formats.LongDateFormat = "dddd, MMMM dd, yyyy";
  formats.TimeSeparator = ':';
  formats.TimeAMString = "AM";
  formats.TimePMString = "PM";
  // The pieces join to "h:mm AMPM" and "h:mm:ss AMPM", so both time formats share the same hour
  // part and suffix.
  const std::string hour_part = "h";
  const std::string suffix = " AMPM";
  formats.ShortTimeFormat = hour_part + ":mm" + suffix;
  formats.LongTimeFormat = hour_part + ":mm:ss" + suffix;
  SetEnglishNames(formats);
  return formats;
}

}  // namespace

// Prepares a spare ANSI locale held outside the list. It lets GetLocaleSortTable answer while the
// list is empty, but IsLocaleName does not find it.
TEngineLocales::TEngineLocales(TDataEngine* engine)
    : engine_(engine), unloaded_ansi_standard_(engine) {
  unloaded_ansi_standard_.SetName(kAnsiStandardName);
  unloaded_ansi_standard_.SetAbbreviation(kAnsiStandardAbbreviation);
}

// The operating system enumerates no locales here, so nothing follows locale 0 and no sort by
// name is needed.
void TEngineLocales::LoadLocales() {
  // Empties the list first, so loading again replaces the entries instead of adding a second
  // locale 0. Pointers to the earlier locale objects are invalid afterwards.
  FreeLocales();
  auto ansi_standard = std::make_unique<TDataLocale>(engine_);
  ansi_standard->SetLocaleId(0);
  ansi_standard->SetName(kAnsiStandardName);
  ansi_standard->SetAbbreviation(kAnsiStandardAbbreviation);
  // Locale 0 goes to the front because GetLocaleSortTable falls back to the first entry.
  locales_.insert(locales_.begin(), std::move(ansi_standard));
}

void TEngineLocales::FreeLocales() {
  while (!locales_.empty()) locales_.pop_back();
}

// Id 0 is valid even while no locale is loaded; other ids must be installed.
bool TEngineLocales::IsValidLocaleId(std::uint32_t locale_id) const {
  return locale_id == 0 || IsInstalledLocale(locale_id);
}

// Compares without regard to case, so "ansi standard" matches once the list is loaded. On an empty
// list the answer is false for every name.
bool TEngineLocales::IsLocaleName(std::string_view name) const {
  return std::any_of(locales_.begin(), locales_.end(), [name](const auto& locale) {
    return CompareIgnoreCase(locale->Name(), name) == 0;
  });
}

std::uint32_t TEngineLocales::LocaleIdFromName(std::string_view name) const {
  for (const auto& locale : locales_) {
    if (CompareIgnoreCase(locale->Name(), name) == 0) return locale->LocaleId();
  }
  // An unknown name gives the same 0 as "ANSI Standard". A caller that has to tell the two apart
  // asks IsLocaleName first.
  return 0;
}

// Picks the locale with this id and returns its sort table. An unknown id raises no error: it gets
// the table of the first listed locale, or of the spare one when the list is empty.
TSortTable TEngineLocales::GetLocaleSortTable(std::uint32_t locale_id) {
  TDataLocale* chosen = locales_.empty() ? &unloaded_ansi_standard_ : locales_.front().get();
  for (const auto& locale : locales_) {
    if (locale->LocaleId() == locale_id) {
      chosen = locale.get();
      break;
    }
  }
  // The lock lets one thread at a time obtain a sort table through this object. It does not cover
  // the search above, so the list must not be loaded or freed while another thread is in this
  // method.
  const std::lock_guard<std::mutex> hold(sort_table_lock_);
  return chosen->GetSortTable();
}

// Only id 0 is told apart; other ids share one default set and are not checked for validity. Id 0
// gives the short date "yyyy-mm-dd", while id 5 gives "M/d/yyyy".
TLocaleFormats TEngineLocales::GetLocaleFormats(std::uint32_t locale_id) const {
  return locale_id == 0 ? AnsiStandardFormats() : DefaultLocaleFormats();
}

// Copies the settings field by field into a value the caller owns, so later changes to the class
// library's settings do not reach the copy. RestoreFormatSettings writes back the same fields: one
// added here must be added there as well, or it is saved but not restored.
TLocaleFormats TEngineLocales::SaveFormatSettings() {
  const classlib::TFormatSettings& settings = classlib::FormatSettings();
  TLocaleFormats formats;
  formats.CurrencyString = settings.CurrencyString;
  formats.CurrencyFormat = settings.CurrencyFormat;
  formats.NegCurrFormat = settings.NegCurrFormat;
  formats.ThousandSeparator = settings.ThousandSeparator;
  formats.DecimalSeparator = settings.DecimalSeparator;
  formats.CurrencyDecimals = settings.CurrencyDecimals;
  formats.DateSeparator = settings.DateSeparator;
  formats.ShortDateFormat = settings.ShortDateFormat;
  formats.LongDateFormat = settings.LongDateFormat;
  formats.TimeSeparator = settings.TimeSeparator;
  formats.TimeAMString = settings.TimeAMString;
  formats.TimePMString = settings.TimePMString;
  formats.ShortTimeFormat = settings.ShortTimeFormat;
  formats.LongTimeFormat = settings.LongTimeFormat;
  formats.ShortMonthNames = settings.ShortMonthNames;
  formats.LongMonthNames = settings.LongMonthNames;
  formats.ShortDayNames = settings.ShortDayNames;
  formats.LongDayNames = settings.LongDayNames;
  return formats;
}

void TEngineLocales::RestoreFormatSettings(const TLocaleFormats& formats) {
  // A reference, not a copy: the assignments below change the class library's own settings, for
  // other code that reads them too. Formats from GetLocaleFormats have the same type, so they can
  // be put in force this way as well as saved ones.
  classlib::TFormatSettings& settings = classlib::FormatSettings();
  settings.CurrencyString = formats.CurrencyString;
  settings.CurrencyFormat = formats.CurrencyFormat;
  settings.NegCurrFormat = formats.NegCurrFormat;
  settings.ThousandSeparator = formats.ThousandSeparator;
  settings.DecimalSeparator = formats.DecimalSeparator;
  settings.CurrencyDecimals = formats.CurrencyDecimals;
  settings.DateSeparator = formats.DateSeparator;
  settings.ShortDateFormat = formats.ShortDateFormat;
  settings.LongDateFormat = formats.LongDateFormat;
  settings.TimeSeparator = formats.TimeSeparator;
  settings.TimeAMString = formats.TimeAMString;
  settings.TimePMString = formats.TimePMString;
  settings.ShortTimeFormat = formats.ShortTimeFormat;
  settings.LongTimeFormat = formats.LongTimeFormat;
  settings.ShortMonthNames = formats.ShortMonthNames;
  settings.LongMonthNames = formats.LongMonthNames;
  settings.ShortDayNames = formats.ShortDayNames;
  settings.LongDayNames = formats.LongDayNames;
}

}  // namespace dbe
