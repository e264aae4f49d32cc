/*
 * Parses dates and times typed as text, following the process format settings. Each public reader
 * puts a scanner on the text, and ScanDate or ScanTime moves it past the parts they recognise. The
 * reader then requires that nothing but blanks is left, so trailing text makes the parse fail. The
 * Try functions report failure as false, and the StrTo functions wrap them and throw EConvertError
 * instead. Settings are fetched anew on each call, so a change applies to the next parse.
 */
#include "platform/classlib/date_time_text.h"

#include <cctype>
#include <string>

#include "platform/classlib/convert_error.h"
#include "platform/classlib/format_settings.h"

namespace classlib {

namespace {

enum class TDateOrder { kMDY, kDMY, kYMD };

// The first y, m or d in the format decides, in either case: "yyyy-mm-dd" gives kYMD. A format
// with none of them counts as month first.
TDateOrder DateOrder(std::string_view format) {
  for (char c : format) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'Y': return TDateOrder::kYMD;
      case 'M': return TDateOrder::kMDY;
      case 'D': return TDateOrder::kDMY;
      default: break;
    }
  }
  return TDateOrder::kMDY;
}

int CurrentYear() {
  int year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  return year;
}

// A cursor over the text with the small scanners both readers share.
class TScanner {
 public:
  explicit TScanner(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  bool AtEnd() const { return at_ == text_.size(); }

  // Unsigned decimal of at most 9 digits; digits counts them.
  bool Number(int& value, int& digits) {
    SkipBlanks();
    value = 0;
    digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Nine digits reach at most 999999999, which fits a 32-bit int; a tenth fails before the
      // multiplication could overflow.
      if (++digits > 9) return false;
      value = value * 10 + (text_[at_++] - '0');
    }
    return digits > 0;
  }

  bool Char(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // A word compared without regard to ASCII letter case.
  bool Word(std::string_view word) {
    SkipBlanks();
    // An empty word must not match: an empty AM setting would otherwise mark every time as AM, and
    // 14:30 would be refused.
    if (word.empty() || text_.size() - at_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(text_[at_ + i])) !=
          std::toupper(static_cast<unsigned char>(word[i]))) {
        return false;
      }
    }
    at_ += word.size();
    return true;
  }

  std::size_t Position() const { return at_; }
  void SetPosition(std::size_t at) { at_ = at; }

 private:
  // Only a view: the caller's text must outlive the scanner.
  std::string_view text_;
  std::size_t at_ = 0;
};

bool ScanDate(TScanner& scanner, TDateTime& value) {
  const TFormatSettings& settings = FormatSettings();
  int n1 = 0, n2 = 0, n3 = 0, d1 = 0, d2 = 0, d3 = 0;
  if (!scanner.Number(n1, d1) || !scanner.Char(settings.DateSeparator) ||
      !scanner.Number(n2, d2)) {
    return false;
  }
  int year = 0, month = 0, day = 0, year_digits = 0;
  const TDateOrder order = DateOrder(settings.ShortDateFormat);
  const std::size_t before_third = scanner.Position();
  // The separator may be consumed before the number turns out to be missing, hence the saved
  // position. In "3/4/" the cursor goes back before the last slash, which the caller then refuses
  // as trailing text.
  if (scanner.Char(settings.DateSeparator) && scanner.Number(n3, d3)) {
    switch (order) {
      case TDateOrder::kMDY: month = n1; day = n2; year = n3; year_digits = d3; break;
      case TDateOrder::kDMY: day = n1; month = n2; year = n3; year_digits = d3; break;
      case TDateOrder::kYMD: year = n1; year_digits = d1; month = n2; day = n3; break;
    }
    // The digits typed count, not the value: "99" is expanded, while "0099" stays year 99.
    if (year_digits <= 2) year = ExpandTwoDigitYear(year);
  } else {
    scanner.SetPosition(before_third);
    year = CurrentYear();
    // Without a year, kYMD leaves month then day, the same as kMDY.
    if (order == TDateOrder::kDMY) {
      day = n1;
      month = n2;
    } else {
      month = n1;
      day = n2;
    }
  }
  return TryEncodeDate(year, month, day, value);
}

bool ScanTime(TScanner& scanner, TDateTime& value) {
  const TFormatSettings& settings = FormatSettings();
  int hour = 0, minute = 0, second = 0, millisecond = 0, digits = 0;
  if (!scanner.Number(hour, digits) || !scanner.Char(settings.TimeSeparator) ||
      !scanner.Number(minute, digits)) {
    return false;
  }
  if (scanner.Char(settings.TimeSeparator)) {
    // Once a second separator is read the seconds are required, so "10:20:" fails.
    if (!scanner.Number(second, digits)) return false;
    if (scanner.Char(settings.DecimalSeparator) && !scanner.Number(millisecond, digits)) {
      return false;
    }
  }
  const bool am = scanner.Word(settings.TimeAMString) || scanner.Word("AM");
  const bool pm = !am && (scanner.Word(settings.TimePMString) || scanner.Word("PM"));
  if (am || pm) {
    if (hour > 12) return false;
    // On the 12-hour clock 12 counts as 0: 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
    if (hour == 12) hour = 0;
    if (pm) hour += 12;
  }
  return TryEncodeTime(hour, minute, second, millisecond, value);
}

[[noreturn]] void RaiseNotValid(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

}  // namespace

int ExpandTwoDigitYear(int year) {
  const int window = FormatSettings().TwoDigitYearCenturyWindow;
  const int pivot = CurrentYear() - window;
  int expanded = pivot / 100 * 100 + year;
  // With window 50 in 2024 the pivot is 1974: 80 becomes 1980, while 30 gives 1930, below the
  // pivot, and so 2030.
  if (window > 0 && expanded < pivot) expanded += 100;
  return expanded;
}

bool TryStrToDate(std::string_view text, TDateTime& value) {
  TScanner scanner(text);
  if (!ScanDate(scanner, value)) return false;
  scanner.SkipBlanks();
  return scanner.AtEnd();
}

bool TryStrToTime(std::string_view text, TDateTime& value) {
  TScanner scanner(text);
  if (!ScanTime(scanner, value)) return false;
  scanner.SkipBlanks();
  return scanner.AtEnd();
}

bool TryStrToDateTime(std::string_view text, TDateTime& value) {
  TScanner scanner(text);
  TDateTime date = 0;
  if (ScanDate(scanner, date)) {
    scanner.SkipBlanks();
    if (scanner.AtEnd()) {
      value = date;
      return true;
    }
    TDateTime time = 0;
    // After a valid date the rest must be a time; there is no falling back to reading the whole
    // text as one.
    if (!ScanTime(scanner, time)) return false;
    scanner.SkipBlanks();
    if (!scanner.AtEnd()) return false;
    value = ComposeDateTime(date, time);
    return true;
  }
  // ScanDate may have moved its scanner before failing, as on "10:20", so the time is read from
  // the start with a new one.
  return TryStrToTime(text, value);
}

TDateTime StrToDate(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value)) RaiseNotValid(text, "date");
  return value;
}

TDateTime StrToTime(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToTime(text, value)) RaiseNotValid(text, "time");
  return value;
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value)) RaiseNotValid(text, "date and time");
  return value;
}

}  // namespace classlib
