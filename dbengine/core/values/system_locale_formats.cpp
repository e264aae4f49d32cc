/*
 * Fills a copy of the caller's fallback settings with what ICU knows about a locale.
 * SystemLocaleFormats turns the id into a locale name and runs four steps for currency, dates,
 * times and names, each of which writes its own fields and so does not depend on the others. A
 * step overwrites a field only when ICU delivers something usable, which is how the fallback shows
 * through. ICU patterns are translated into the class library's letters, and texts go through
 * Showable and the code page conversion on the way.
 */
#include "dbengine/core/values/system_locale_formats.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dbengine/core/base/system_locales.h"
#include "platform/os/code_page.h"

namespace dbe {
namespace {

// Marks that only steer the direction of the text around them (as Arabic dates carry) show
// nothing; the narrow no-break space (French digit groups) is shown as the wide one.
icu::UnicodeString Showable(const icu::UnicodeString& text) {
  icu::UnicodeString shown;
  // Works on single UTF-16 units. The marks dropped here are one unit each and lie outside the
  // surrogate range, so surrogate pairs are copied whole.
  for (std::int32_t i = 0; i < text.length(); ++i) {
    const char16_t c = text.charAt(i);
    if (c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069)) {
      continue;
    }
    shown.append(static_cast<UChar>(c == 0x202F ? 0x00A0 : c));
  }
  return shown;
}

std::string Cp1252(const icu::UnicodeString& text) {
  std::string utf8;
  Showable(text).toUTF8String(utf8);
  return os::Utf8ToCp1252(utf8);
}

// A text of one character the code page holds into the field; anything else (an Arabic
// decimal sign, a group of characters) leaves the default, which can be shown.
void TakeSeparator(const icu::UnicodeString& text, char& field) {
  const icu::UnicodeString shown = Showable(text);
  // Counted after the invisible marks are gone, so a separator wrapped in direction marks still
  // qualifies. A character beyond the 16-bit range takes two units and is refused.
  if (shown.length() != 1) return;
  const char16_t c = shown.charAt(0);
  const char byte = os::CodePointToCp1252(c);
  // A '?' from the conversion is taken as "no such character" unless the source really is a
  // question mark.
  if (byte != '?' || c == u'?') field = byte;
}

// Replaces the field only when some text is left after conversion, so an empty ICU name keeps the
// fallback's.
void TakeText(const icu::UnicodeString& text, std::string& field) {
  std::string bytes = Cp1252(text);
  if (!bytes.empty()) field = std::move(bytes);
}

bool IsPatternSpace(char16_t c) { return c == u' ' || c == 0x00A0 || c == 0x202F; }

// The view borrows the string's buffer: text must outlive it and must not be changed while it is
// in use.
std::u16string_view View(const icu::UnicodeString& text) {
  return {reinterpret_cast<const char16_t*>(text.getBuffer()),
          static_cast<std::size_t>(text.length())};
}

// An ICU date pattern in the class library's letters: d and dd the day, ddd and dddd the
// weekday, M to MMMM the month, yy or yyyy the year; quoted text stays as it is.
std::string WindowsDatePattern(const icu::UnicodeString& pattern, bool four_digit_year) {
  // Works through the pattern in runs of one repeated character. For example, "EEEE, d. MMMM y"
  // becomes "dddd, d. MMMM yyyy".
  const std::string text = Cp1252(pattern);
  std::string result;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      // Quoted text is copied with its quotes, so letters inside it are not taken for fields.
      // Without a closing quote it reaches to the end of the pattern.
      const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
      result.append(text, i, stop - i);
      i = stop;
      continue;
    }
    std::size_t run = 1;
    while (i + run < text.size() && text[i + run] == c) ++run;
    const auto repeat = [&](char letter, std::size_t count) { result.append(count, letter); };
    switch (c) {
      case 'y':
      case 'u':
        // Two digits result only from a run of exactly two with four_digit_year off. TakeDates
        // passes true, so "d.M.yy" becomes "d.M.yyyy".
        result += four_digit_year || run != 2 ? "yyyy" : "yy";
        break;
      case 'M':
      case 'L':
        // Longer runs are cut to four letters, the longest month form in the target pattern.
        repeat('M', std::min<std::size_t>(run, 4));
        break;
      case 'd':
        // Must stay at two letters, since three or four would mean the weekday in the target
        // pattern.
        repeat('d', std::min<std::size_t>(run, 2));
        break;
      case 'E':
      case 'c':
        result += run >= 4 ? "dddd" : "ddd";
        break;
      default:
        // Leaves only the switch: the run is still skipped below, and the separators around the
        // dropped field stay in the result.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) break;  // no such field here
        result.append(run, c);
    }
    i += run;
  }
  return result;
}

// The first character between two fields of a pattern that is neither a letter nor a blank.
void TakePatternSeparator(const icu::UnicodeString& pattern, char& field) {
  const icu::UnicodeString shown = Showable(pattern);
  const std::u16string_view text = View(shown);
  // Punctuation ahead of the first letter cannot be a separator between fields, so it is ignored
  // until a letter has been seen.
  bool field_seen = false;
  for (const char16_t c : text) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (letter) {
      field_seen = true;
    } else if (field_seen && c != u'\'' && !IsPatternSpace(c)) {
      TakeSeparator(icu::UnicodeString(static_cast<UChar>(c)), field);
      // Stops at the first candidate even if TakeSeparator refuses it; the field then keeps its
      // fallback value.
      return;
    }
  }
}

// Returns ICU's pattern for the styles as UTF-8. Passing kNone for one of the two styles leaves a
// pattern with only the date or only the time.
std::string DatePattern(icu::DateFormat::EStyle date_style, icu::DateFormat::EStyle time_style,
                        const icu::Locale& locale, bool& found) {
  const std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(date_style, time_style, locale));
  // The cast yields null both when ICU created no format and when the format has no pattern to
  // read, so one test of found covers both.
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
  found = simple != nullptr;
  if (!found) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  std::string utf8;
  pattern.toUTF8String(utf8);
  return utf8;
}

void TakeDates(const icu::Locale& locale, TLocaleFormats& formats) {
  bool found = false;
  const icu::UnicodeString short_date = icu::UnicodeString::fromUTF8(
      DatePattern(icu::DateFormat::kShort, icu::DateFormat::kNone, locale, found));
  if (found && !short_date.isEmpty()) {
    formats.ShortDateFormat = WindowsDatePattern(short_date, true);
    // The separator is read from the short pattern only; the long one below is mostly words and
    // blanks.
    TakePatternSeparator(short_date, formats.DateSeparator);
  }
  const icu::UnicodeString long_date = icu::UnicodeString::fromUTF8(
      DatePattern(icu::DateFormat::kFull, icu::DateFormat::kNone, locale, found));
  if (found && !long_date.isEmpty()) formats.LongDateFormat = WindowsDatePattern(long_date, true);
}

// Hour with or without a leading zero, a 24-hour clock or the AM/PM mark, as the locale's
// short time shows them.
void TakeTimes(const icu::Locale& locale, TLocaleFormats& formats) {
  bool found = false;
  const icu::UnicodeString time = Showable(icu::UnicodeString::fromUTF8(
      DatePattern(icu::DateFormat::kNone, icu::DateFormat::kShort, locale, found)));
  const std::u16string_view text = View(time);
  // The hour letter tells both the clock and the leading zero: H or k means 24 hours, h or K means
  // 12, and two letters mean a leading zero.
  const std::size_t hour = text.find_first_of(u"HhKk");
  if (!found || hour == std::u16string_view::npos) return;
  std::size_t run = 1;
  while (hour + run < text.size() && text[hour + run] == text[hour]) ++run;
  const bool clock24 = text[hour] == u'H' || text[hour] == u'k';
  const std::string hour_part = run >= 2 ? "hh" : "h";
  const std::string suffix = clock24 ? "" : " AMPM";
  // The formats are rebuilt with a plain ':' and the locale's own sign goes into TimeSeparator.
  // "h:mm a" gives "h:mm AMPM" and "h:mm:ss AMPM"; "HH.mm" gives "hh:mm" with '.' as the
  // separator.
  formats.ShortTimeFormat = hour_part + ":mm" + suffix;
  formats.LongTimeFormat = hour_part + ":mm:ss" + suffix;
  // The character right after the hour is the candidate; a pattern that ends with the hour has
  // none.
  if (hour + run < text.size()) {
    TakeSeparator(icu::UnicodeString(static_cast<UChar>(text[hour + run])),
                  formats.TimeSeparator);
  }
}

void TakeNames(const icu::Locale& locale, TLocaleFormats& formats) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return;
  std::int32_t count = 0;
  const icu::UnicodeString* am_pm = symbols.getAmPmStrings(count);
  // Both marks are read by index, so they are taken only when ICU reports at least two.
  if (count >= 2) {
    TakeText(am_pm[0], formats.TimeAMString);
    TakeText(am_pm[1], formats.TimePMString);
  }
  using Symbols = icu::DateFormatSymbols;
  // Copies names from index first on, bounded by the size of the settings' array and by ICU's
  // count. Missing names leave their fields as they were, and surplus ones are not read.
  const auto take = [](const icu::UnicodeString* names, std::int32_t available, std::size_t first,
                       auto& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (static_cast<std::int32_t>(first + i) < available) TakeText(names[first + i], fields[i]);
    }
  };
  // Each call overwrites count, so the names must be taken before the next list is fetched.
  const icu::UnicodeString* names = symbols.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  take(names, count, 0, formats.ShortMonthNames);
  names = symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
  take(names, count, 0, formats.LongMonthNames);
  // ICU's weekdays start at index 1 with Sunday, as the settings' do at 0.
  names = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  take(names, count, 1, formats.ShortDayNames);
  names = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
  take(names, count, 1, formats.LongDayNames);
}

// The currency sign's place: 0 before, 1 after, 2 before with a blank, 3 after with a blank;
// a negative amount shows a leading minus in the same arrangement.
void TakeCurrency(const icu::Locale& locale, TLocaleFormats& formats) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return;
  TakeSeparator(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol),
                formats.DecimalSeparator);
  TakeSeparator(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol),
                formats.ThousandSeparator);
  TakeText(symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol), formats.CurrencyString);
  const std::unique_ptr<icu::NumberFormat> currency(
      icu::NumberFormat::createCurrencyInstance(locale, status));
  const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(currency.get());
  // The separators and the currency sign are already stored and stay; only the decimals and the
  // sign's place keep the fallback.
  if (U_FAILURE(status) || decimal == nullptr) return;
  formats.CurrencyDecimals = decimal->getMaximumFractionDigits();
  icu::UnicodeString pattern;
  decimal->toPattern(pattern);
  // A pattern may carry a second half for negative amounts after ';'. Only the positive half is
  // examined, so the positions found below belong to one arrangement.
  const std::u16string_view text = View(pattern).substr(0, View(pattern).find(u';'));
  const std::size_t sign = text.find(u'\u00A4');
  const std::size_t digits = text.find_first_of(u"#0");
  if (sign == std::u16string_view::npos || digits == std::u16string_view::npos) return;
  const bool after = sign > digits;
  const bool blank = after ? sign > 0 && IsPatternSpace(text[sign - 1])
                           : sign + 1 < text.size() && IsPatternSpace(text[sign + 1]);
  formats.CurrencyFormat = (after ? 1 : 0) + (blank ? 2 : 0);
  // "-$1.1", "-1.1$", "-$ 1.1", "-1.1 $"
  constexpr int kNegativeFormats[] = {1, 5, 9, 8};
  // CurrencyFormat was just set to a value from 0 to 3, which keeps the index inside the table.
  formats.NegCurrFormat = kNegativeFormats[formats.CurrencyFormat];
}

}  // namespace

TLocaleFormats SystemLocaleFormats(std::uint32_t locale_id, const TLocaleFormats& fallback) {
  TLocaleFormats formats = fallback;
  const std::string name = SystemLocaleName(locale_id);
  // An id without a name returns the fallback unchanged.
  if (name.empty()) return formats;
  const icu::Locale locale(name.c_str());
  if (locale.isBogus()) return formats;
  TakeCurrency(locale, formats);
  TakeDates(locale, formats);
  TakeTimes(locale, formats);
  TakeNames(locale, formats);
  return formats;
}

}  // namespace dbe
