/*
 * Decides whether a text is acceptable for a data type by attempting the conversion and discarding
 * the value. Whole numbers and the locale forms go through class library calls that report failure
 * as a bool, while the SQL literal readers signal it by exception, which Reads turns into false.
 * IsValidValueText picks the check by data type and does not consult the locale checks, so its
 * answer rests on the SQL literal forms for dates and times. No state is kept between calls.
 */
#include "dbengine/core/values/value_text_checks.h"

#include <cstdint>
#include <exception>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/sql_literals.h"
#include "platform/classlib/date_time_text.h"
#include "platform/classlib/integer_text.h"

namespace dbe {

namespace {

// Only exceptions derived from std::exception count as a refusal; anything else thrown by the
// reader passes through to the caller.
template <typename Read>
bool Reads(Read read) {
  try {
    read();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The parse is 32 bits wide and the bounds, both inclusive, are applied afterwards: "40000"
// parses, then passes as a word (up to 65535) but fails as a smallint (up to 32767).
bool IntegerIn(std::string_view text, std::int32_t low, std::int32_t high) {
  std::int32_t value = 0;
  return classlib::TryStrToInt(text, value) && value >= low && value <= high;
}

bool IsWord(std::string_view text, std::string_view word) {
  return CompareIgnoreCase(text, word) == 0;
}

}  // namespace

bool IsWordStr(std::string_view text) { return IntegerIn(text, 0, 65535); }
bool IsSmallIntStr(std::string_view text) { return IntegerIn(text, -32768, 32767); }

bool IsIntegerStr(std::string_view text) {
  std::int32_t value = 0;
  return classlib::TryStrToInt(text, value);
}

bool IsLargeIntegerStr(std::string_view text) {
  std::int64_t value = 0;
  return classlib::TryStrToInt64(text, value);
}

bool IsBooleanStr(std::string_view text) { return Reads([&] { SQLStrToBoolean(text); }); }
bool IsFloatStr(std::string_view text) { return Reads([&] { SQLStrToFloat(text); }); }
bool IsBcdStr(std::string_view text) { return Reads([&] { SQLStrToCurrency(text); }); }
bool IsDateStr(std::string_view text) { return Reads([&] { SQLStrToDate(text); }); }
bool IsTimeStr(std::string_view text) { return Reads([&] { SQLStrToTime(text); }); }
bool IsTimestampStr(std::string_view text) { return Reads([&] { SQLStrToDateTime(text); }); }

bool IsLocaleDateStr(std::string_view text) {
  classlib::TDateTime value = 0;
  return classlib::TryStrToDate(text, value);
}

bool IsLocaleDateTimeStr(std::string_view text) {
  classlib::TDateTime value = 0;
  return classlib::TryStrToDateTime(text, value);
}

bool IsLocaleTimeStr(std::string_view text) {
  classlib::TDateTime value = 0;
  return classlib::TryStrToTime(text, value);
}

bool IsValidValueText(std::string_view text, TFieldDataType data_type) {
  // Tested ahead of the switch, so an empty text passes even for a BLOB, whose case below refuses
  // everything else.
  if (data_type == kDataTypeString || data_type == kDataTypeBytes ||
      data_type == kDataTypeVarBytes || text.empty()) {
    return true;
  }
  switch (data_type) {
    case kDataTypeDate:
      return IsWord(text, "CURRENT_DATE") || IsDateStr(text);
    case kDataTypeBlob:
      return false;
    case kDataTypeBoolean:
      return IsBooleanStr(text);
    case kDataTypeSmallInt:
      return IsSmallIntStr(text);
    case kDataTypeInteger:
      return IsIntegerStr(text);
    case kDataTypeFloat:
      return IsFloatStr(text);
    case kDataTypeBcd:
      return IsBcdStr(text);
    case kDataTypeWord:
      return IsWordStr(text);
    case kDataTypeLargeInt:
      return IsLargeIntegerStr(text);
    case kDataTypeTime:
      return IsWord(text, "CURRENT_TIME") || IsTimeStr(text);
    case kDataTypeTimestamp:
      // The alternatives run left to right and stop at the first match, so the exception-based
      // readers run only when no keyword matched.
      return IsWord(text, "CURRENT_TIMESTAMP") || IsWord(text, "CURRENT_DATE") ||
             IsWord(text, "CURRENT_TIME") || IsDateStr(text) || IsTimestampStr(text) ||
             IsTimeStr(text);
    default:
      return true;
  }
}

}  // namespace dbe
