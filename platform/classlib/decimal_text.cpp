/*
 * Reads the text in one pass with a single cursor, filling in sign, digits and power of ten as it
 * goes. Success needs the cursor to end at the end of the text, so a false return can leave a
 * partly filled number.
 */
#include "platform/classlib/decimal_text.h"

namespace classlib {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ScanDecimalText(std::string_view text, char decimal_separator, TDecimalText& number) {
  number = TDecimalText{};
  std::size_t at = 0;
  const std::size_t end = text.size();
  while (at < end && text[at] == ' ') ++at;
  if (at < end && (text[at] == '-' || text[at] == '+')) number.Negative = text[at++] == '-';
  bool any_digit = false;
  bool after_separator = false;
  for (; at < end; ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      any_digit = true;
      // Every digit after the separator lowers the exponent, even a zero that is not stored:
      // "0.05" gives Digits "5" and Exponent -2.
      if (after_separator) --number.Exponent;
      if (c != '0' || !number.Digits.empty()) number.Digits.push_back(c);
    } else if (c == decimal_separator && !after_separator) {
      after_separator = true;
    } else {
      break;
    }
  }
  if (!any_digit) return false;
  if (at < end && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool exponent_negative = false;
    if (at < end && (text[at] == '-' || text[at] == '+')) exponent_negative = text[at++] == '-';
    if (at == end || !IsDigit(text[at])) return false;
    std::int64_t exponent = 0;
    for (; at < end && IsDigit(text[at]); ++at) {
      exponent = exponent * 10 + (text[at] - '0');
      // Checking after each digit keeps the sum below 1000010, so a long run of digits cannot
      // overflow it.
      if (exponent > 100000) return false;
    }
    number.Exponent += exponent_negative ? -exponent : exponent;
  }
  while (at < end && text[at] == ' ') ++at;
  return at == end;
}

}  // namespace classlib
