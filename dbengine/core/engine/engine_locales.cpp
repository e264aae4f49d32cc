/*
 * Builds the list of locales from the operating system and answers lookups by name and by id, for
 * sort tables and for format settings. LoadLocales adds and sorts the system's locales and then
 * puts locale 0 in front, and GetLocaleSortTable relies on that front entry as its fallback.
 * Format settings do not come from the list: they are fixed for locale 0 and otherwise asked of
 * the system. SaveFormatSettings and RestoreFormatSettings copy the same fields in opposite
 * directions, so a caller can switch the process-wide settings and put them back.
 */
#include "dbengine/core/engine/engine_locales.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/base/system_locales.h"
#include "dbengine/core/values/system_locale_formats.h"
#include "platform/classlib/format_settings.h"

namespace dbe {
namespace {

constexpr const char* kAnsiStandardName = "ANSI Standard";
constexpr const char* kAnsiStandardAbbreviation = "ANSI";

// Every field but the two-digit-year window, which belongs to the process, not to a locale.
TLocaleFormats FormatsOf(const classlib::TFormatSettings& settings) {
  // A field added here needs its counterpart in RestoreFormatSettings, or a switch of settings
  // would not put it back.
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

// What a locale gives when the system reports none of its values: the class library's starting
// settings (English names, a 12-hour clock without a leading zero).
TLocaleFormats DefaultLocaleFormats() { return FormatsOf(classlib::TFormatSettings{}); }

// Locale 0 has no operating-system locale behind it: its formats are fixed, the defaults with
// ISO-like dates, a 24-hour clock and no currency sign.
TLocaleFormats AnsiStandardFormats() {
  // Fields not set below, such as the decimal separator and the month names, keep the class
  // library's starting values and do not follow the process's current settings.
  TLocaleFormats formats = DefaultLocaleFormats();
  formats.CurrencyString = "";
  formats.DateSeparator = '-';
  formats.ShortDateFormat = "yyyy-mm-dd";
  formats.LongDateFormat = "dddd, mmmm dd, yyyy";
  formats.ShortTimeFormat = "hh:mm";
  formats.LongTimeFormat = "hh:mm:ss";
  return formats;
}

}  // namespace

TEngineLocales::TEngineLocales(TDataEngine* engine)
    : engine_(engine), unloaded_ansi_standard_(engine) {
  unloaded_ansi_standard_.SetName(kAnsiStandardName);
  unloaded_ansi_standard_.SetAbbreviation(kAnsiStandardAbbreviation);
}

void TEngineLocales::LoadLocales() {
  // Emptying first makes a second load replace the list instead of adding to it. References
  // obtained from Locale before the call are invalid afterwards.
  FreeLocales();
  const auto add = [this](std::uint32_t locale_id, std::string name, std::string abbreviation) {
    auto locale = std::make_unique<TDataLocale>(engine_);
    locale->SetLocaleId(locale_id);
    locale->SetName(std::move(name));
    locale->SetAbbreviation(std::move(abbreviation));
    locales_.push_back(std::move(locale));
  };
  for (TSystemLocale& system : EnumerateSystemLocales()) {
    if (system.Abbreviation.empty()) continue;
    // The low 16 bits of a locale id are the language id; the cast drops the sort id above them,
    // so 0x00010407 would give 0x0407.
    const auto language = static_cast<std::uint16_t>(system.LocaleId);
    add(system.LocaleId, std::move(system.Name), std::move(system.Abbreviation));
    // German as used in Germany is language 0x0407, that is primary language 7 with sublanguage 1.
    // It gets a second entry with sort id 1, locale 0x00010407, for the phone book order.
    if (PrimaryLangID(language) == 7 && SubLangID(language) == 1) {
      add(MakeLCID(language, 1), "German (German Phone Book)", "DEP");
    }
  }
  // A stable sort keeps entries whose names compare equal in the order they were added, which
  // matters because name lookups take the first match.
  std::stable_sort(locales_.begin(), locales_.end(), [](const auto& a, const auto& b) {
    return CompareLocaleNames(*a, *b) < 0;
  });
  // Inserted after the sort, so that it stands first wherever its name would have sorted.
  auto ansi_standard = std::make_unique<TDataLocale>(engine_);
  ansi_standard->SetLocaleId(0);
  ansi_standard->SetName(kAnsiStandardName);
  ansi_standard->SetAbbreviation(kAnsiStandardAbbreviation);
  locales_.insert(locales_.begin(), std::move(ansi_standard));
}

void TEngineLocales::FreeLocales() {
  while (!locales_.empty()) locales_.pop_back();
}

bool TEngineLocales::IsValidLocaleId(std::uint32_t locale_id) const {
  // The system is asked here, not the list, so an id that LoadLocales skipped for want of an
  // abbreviation can still be valid.
  return locale_id == 0 || IsInstalledLocale(locale_id);
}

bool TEngineLocales::IsLocaleName(std::string_view name) const {
  return std::any_of(locales_.begin(), locales_.end(), [name](const auto& locale) {
    return CompareIgnoreCase(locale->Name(), name) == 0;
  });
}

std::uint32_t TEngineLocales::LocaleIdFromName(std::string_view name) const {
  for (const auto& locale : locales_) {
    if (CompareIgnoreCase(locale->Name(), name) == 0) return locale->LocaleId();
  }
  // 0 is also the id of "ANSI Standard", so a caller that must tell an unknown name from that
  // locale needs IsLocaleName.
  return 0;
}

TSortTable TEngineLocales::GetLocaleSortTable(std::uint32_t locale_id) {
  TDataLocale* chosen = locales_.empty() ? &unloaded_ansi_standard_ : locales_.front().get();
  for (const auto& locale : locales_) {
    if (locale->LocaleId() == locale_id) {
      chosen = locale.get();
      break;
    }
  }
  // The search above needs no lock because the list stays unchanged between start-up and shutdown.
  // GetSortTable may build the table on first use, and two threads must not do that at once.
  const std::lock_guard<std::mutex> hold(sort_table_lock_);
  return chosen->GetSortTable();
}

TLocaleFormats TEngineLocales::GetLocaleFormats(std::uint32_t locale_id) const {
  return locale_id == 0 ? AnsiStandardFormats()
                        : SystemLocaleFormats(locale_id, DefaultLocaleFormats());
}

TLocaleFormats TEngineLocales::SaveFormatSettings() {
  return FormatsOf(classlib::FormatSettings());
}

void TEngineLocales::RestoreFormatSettings(const TLocaleFormats& formats) {
  // Each assignment changes the process-wide settings at once, so the engine lock must cover the
  // whole run, or another thread could format with a mixture of two locales.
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
