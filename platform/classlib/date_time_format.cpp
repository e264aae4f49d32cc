/*
 * Renders a date-time value by walking a format string of letter runs, quoted text and separators.
 * FormatDateTime checks the range, then a TFormatter decodes the value once and appends to a
 * single text. Letters that stand for a configured format call Append again with that format, one
 * nesting level deeper. Names, separators and those nested formats come from FormatSettings. The
 * twelve-hour choice and the letter remembered for telling minutes from months are local to each
 * Append call, so a nested format does not affect the one around it.
 */
#include "platform/classlib/date_time_format.h"

#include <cctype>
#include <cmath>

#include "platform/classlib/format_settings.h"

namespace classlib {

namespace {

// Nested formats (c, ddddd, t ...) may not nest without end.
constexpr int kMaxNesting = 2;

// toupper is undefined for negative values other than EOF, hence the cast for characters above
// 127.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(text[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

// The width is a minimum: 7 at width 3 gives "007", while a longer number is kept whole.
std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  }
  return text;
}

// Needed before formatting starts, because the hour usually stands ahead of the marker, as in
// "h:nn AM/PM". Quoted text is skipped, so a marker inside quotes does not switch the hour to
// twelve-hour form.
bool HoldsAmPm(std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (Upper(c) == 'A' &&
               (StartsWithNoCase(format.substr(i), "AM/PM") ||
                StartsWithNoCase(format.substr(i), "A/P") ||
                StartsWithNoCase(format.substr(i), "AMPM"))) {
      return true;
    }
  }
  return false;
}

class TFormatter {
 public:
  explicit TFormatter(TDateTime value) : value_(value) {
    DecodeDate(value, year_, month_, day_);
    DecodeTime(value, hour_, minute_, second_, millisecond_);
  }

  void Append(std::string_view format, int nesting) {
    // Levels 0 to 2 are expanded and deeper ones add nothing. This stops a configured format that
    // refers to itself, such as a short date format containing "c".
    if (nesting > kMaxNesting) return;
    const bool twelve_hour = HoldsAmPm(format);
    char last_letter = ' ';
    std::size_t i = 0;
    while (i < format.size()) {
      const char c = format[i];
      const char u = Upper(c);
      // The run counts equal letters regardless of case. Each case then lowers it to the number of
      // letters it used, and the remainder is read as a new specifier on the next pass.
      std::size_t run = 1;
      while (i + run < format.size() && Upper(format[i + run]) == u) ++run;
      switch (u) {
        case '"':
        case '\'': {
          const std::size_t close = format.find(c, i + 1);
          // Without a closing quote the rest of the format is copied literally. This branch moves
          // i itself, so the continue skips the common advance by run.
          const std::size_t end = close == std::string_view::npos ? format.size() : close;
          text_.append(format.substr(i + 1, end - i - 1));
          i = end == format.size() ? end : end + 1;
          continue;
        }
        case 'C':
          Append(FormatSettings().ShortDateFormat, nesting + 1);
          // A value with no fraction shows the date alone, so exact midnight gets no time part.
          if (value_ != std::trunc(value_)) {
            text_ += ' ';
            Append(FormatSettings().LongTimeFormat, nesting + 1);
          }
          run = 1;
          break;
        case 'D':
          // One or two letters give the day number, three or four its name, five or six a
          // configured date format. DayOfWeek starts at 1 for Sunday, so 1 is taken off to index
          // the names.
          if (run == 1) text_ += std::to_string(day_);
          else if (run == 2) text_ += Padded(day_, 2);
          else if (run == 3) text_ += FormatSettings().ShortDayNames[DayOfWeek(value_) - 1];
          else if (run == 4) text_ += FormatSettings().LongDayNames[DayOfWeek(value_) - 1];
          else if (run == 5) Append(FormatSettings().ShortDateFormat, nesting + 1);
          else Append(FormatSettings().LongDateFormat, nesting + 1);
          run = std::min<std::size_t>(run, 6);
          break;
        case 'M':
          // One or two letters after an hour mean minutes, so in "hh:mm" the "mm" is the minute,
          // while "mmm" is still a month name. After that M becomes the last letter, and a further
          // "mm" is the month.
          if (last_letter == 'H' && run <= 2) {
            text_ += run == 1 ? std::to_string(minute_) : Padded(minute_, 2);
          } else if (run == 1) {
            text_ += std::to_string(month_);
          } else if (run == 2) {
            text_ += Padded(month_, 2);
          } else if (run == 3) {
            // The month is 0 when the day lies outside years 1..9999, which the range check still
            // lets through; without the test the index would be -1.
            if (month_ >= 1) text_ += FormatSettings().ShortMonthNames[month_ - 1];
          } else {
            if (month_ >= 1) text_ += FormatSettings().LongMonthNames[month_ - 1];
            run = 4;
          }
          break;
        case 'Y':
          // One or two letters give the year within its century, so 2005 becomes "05"; three or
          // more give at least four digits.
          text_ += run <= 2 ? Padded(year_ % 100, 2) : Padded(year_, 4);
          run = run <= 2 ? run : std::min<std::size_t>(run, 4);
          break;
        case 'H': {
          int hour = hour_;
          if (twelve_hour) {
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            hour %= 12;
            if (hour == 0) hour = 12;
          }
          run = std::min<std::size_t>(run, 2);
          text_ += run == 1 ? std::to_string(hour) : Padded(hour, 2);
          break;
        }
        case 'N':
          run = std::min<std::size_t>(run, 2);
          text_ += run == 1 ? std::to_string(minute_) : Padded(minute_, 2);
          break;
        case 'S':
          run = std::min<std::size_t>(run, 2);
          text_ += run == 1 ? std::to_string(second_) : Padded(second_, 2);
          break;
        case 'Z':
          // Three letters are used together and pad 7 to "007"; a shorter run is taken one letter
          // at a time, unpadded.
          run = run >= 3 ? 3 : 1;
          text_ += run == 1 ? std::to_string(millisecond_) : Padded(millisecond_, 3);
          break;
        case 'T':
          run = std::min<std::size_t>(run, 2);
          Append(run == 1 ? FormatSettings().ShortTimeFormat : FormatSettings().LongTimeFormat,
                 nesting + 1);
          break;
        case 'A':
          run = AppendAmPm(format.substr(i));
          break;
        case '/':
          text_ += FormatSettings().DateSeparator;
          run = 1;
          break;
        case ':':
          text_ += FormatSettings().TimeSeparator;
          run = 1;
          break;
        default:
          text_ += c;
          run = 1;
          break;
      }
      // Separators, quoted text and the AM/PM marker leave last_letter alone, which is how an "m"
      // after "h:" still finds the hour before it.
      if (u == 'D' || u == 'M' || u == 'Y' || u == 'H' || u == 'N' || u == 'S' || u == 'Z') {
        last_letter = u;
      }
      i += run;
    }
  }

  // Moves the text out, so it can be called only on an expiring formatter, as FormatDateTime does
  // with std::move.
  std::string Text() && { return std::move(text_); }

 private:
  // The specifier's length; a lone "a" is copied.
  std::size_t AppendAmPm(std::string_view rest) {
    // Uses the 24-hour value, so noon is PM and midnight AM whatever the displayed hour is.
    const bool pm = hour_ >= 12;
    if (StartsWithNoCase(rest, "AM/PM")) {
      // The case of the specifier's letters is kept.
      text_ += pm ? rest.substr(3, 2) : rest.substr(0, 2);
      return 5;
    }
    if (StartsWithNoCase(rest, "A/P")) {
      text_ += pm ? rest[2] : rest[0];
      return 3;
    }
    if (StartsWithNoCase(rest, "AMPM")) {
      text_ += pm ? FormatSettings().TimePMString : FormatSettings().TimeAMString;
      return 4;
    }
    text_ += rest[0];
    return 1;
  }

  TDateTime value_;
  int year_ = 0, month_ = 0, day_ = 0;
  int hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
  std::string text_;
};

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value) {
  // Refuses NaN, infinities and out-of-range values before the formatter is built, so DayOfWeek
  // cannot raise halfway through the text.
  CheckDateTimeRange(value);
  TFormatter formatter(value);
  formatter.Append(format, 0);
  return std::move(formatter).Text();
}

}  // namespace classlib
