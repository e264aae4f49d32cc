/*
 * Converts values in place between user-formatted text and the engine's stored form, with the same
 * buffer as input and output. The parse functions replace the text with the stored value, and the
 * format functions replace the stored value with text. Types a function does not handle return
 * true with the buffer untouched. Standard exceptions raised on the way end as false: a failed
 * parse leaves a zero value where one fits, a failed format an empty text. The original content is
 * then lost, so a caller that needs it must keep a copy.
 */
#include "dbengine/core/values/formatted_values.h"

#include <algorithm>
#include <exception>
#include <string>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/date_format_parser.h"
#include "dbengine/core/values/separator_numbers.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_text.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/time_stamp.h"

namespace dbe {

using classlib::TDateTime;

namespace {

// Days of 0001-01-01 and 9999-12-31.
constexpr std::int32_t kFirstDayNumber = 1;
constexpr std::int32_t kLastDayNumber = 3652059;

// False, leaving an empty text where one fits, when the text and its terminator do not fit.
bool WriteText(std::span<std::uint8_t> buffer, const std::string& text) {
  // The terminator needs a byte of its own: "14:30" takes 6. Nothing is cut short, since a
  // shortened date or number could read as a different value.
  if (text.size() + 1 > buffer.size()) {
    if (!buffer.empty()) buffer[0] = 0;
    return false;
  }
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  return true;
}

// The exception does not reach the callers of this code; FormatDateTimeValue catches it and
// returns false.
void CheckDayNumber(std::int32_t day_number) {
  if (day_number < kFirstDayNumber || day_number > kLastDayNumber) {
    throw std::out_of_range("day number out of range");
  }
}

std::string DateTimeText(std::span<const std::uint8_t> buffer, TFieldDataType data_type,
                         std::string_view date_format, std::string_view time_format) {
  switch (data_type) {
    case kDataTypeDate: {
      const std::int32_t day_number = ReadInt32LE(buffer);
      CheckDayNumber(day_number);
      return classlib::FormatDateTime(date_format, DayNumberToDate(day_number));
    }
    case kDataTypeTime: {
      const std::int32_t milliseconds = ReadInt32LE(buffer);
      // The last valid value is 86,399,999; 86,400,000 would already be the next day.
      if (milliseconds < 0 || milliseconds >= classlib::kMSecsPerDay) {
        throw std::out_of_range("time out of range");
      }
      // A stored time has no day, so day number 1 merely completes the stamp for the conversion.
      return classlib::FormatDateTime(
          time_format, classlib::TimeStampToDateTime(classlib::TTimeStamp{milliseconds, 1}));
    }
    default: {
      const classlib::TTimeStamp stamp = classlib::MSecsToTimeStamp(ReadDoubleLE(buffer));
      // The milliseconds must be split first, as the day number exists only in the resulting
      // stamp.
      CheckDayNumber(stamp.Date);
      // The blank between the formats is where ParseDateTimeByFormat splits, so the text can be
      // read back as long as the date part contains no blank.
      const std::string format = std::string(date_format) + " " + std::string(time_format);
      return classlib::FormatDateTime(format, classlib::TimeStampToDateTime(stamp));
    }
  }
}

}  // namespace

bool ParseFormattedDateTime(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                            std::string_view date_format, std::string_view time_format) {
  if (!IsDateTimeType(data_type)) return true;
  try {
    const std::string text(ValueText(buffer));
    TDateTime value = 0;
    // Only the format that belongs to the type is used; a timestamp needs both, and an empty one
    // makes it fail.
    if (data_type == kDataTypeDate) value = ParseDateByFormat(text, date_format);
    else if (data_type == kDataTypeTime) value = ParseTimeByFormat(text, time_format);
    else value = ParseDateTimeByFormat(text, date_format, time_format);
    StoreDateTimeValue(buffer, data_type, value);
    return true;
  } catch (const std::exception&) {
    try {
      StoreDateTimeValue(buffer, data_type, 0.0);
    } catch (const std::exception&) {
      // A buffer too short for the stored form keeps what it holds.
    }
    return false;
  }
}

bool FormatDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                         std::string_view date_format, std::string_view time_format) {
  if (!IsDateTimeType(data_type)) return true;
  try {
    // The text is complete before WriteText starts, which matters because the buffer still holds
    // the value being read. A text that does not fit also gives false.
    return WriteText(buffer, DateTimeText(buffer, data_type, date_format, time_format));
  } catch (const std::exception&) {
    WriteText(buffer, "");
    return false;
  }
}

// Floats are stored directly, but BCD passes through currency and so keeps at most four decimals,
// whatever the scale.
bool ParseFormattedNumber(std::span<std::uint8_t> buffer, TFieldDataType data_type, int scale,
                          char decimal_char) {
  if (data_type != kDataTypeFloat && data_type != kDataTypeBcd) return true;
  try {
    const std::string text(ValueText(buffer));
    if (data_type == kDataTypeFloat) {
      WriteDoubleLE(StrToFloatSep(text, decimal_char), buffer);
    } else {
      // A scale outside 0..32, or a value that rounding carries out of the currency range, raises
      // here and ends in the zero record below.
      const classlib::TBcd bcd = CurrencyToBcd(scale, StrToCurrSep(text, decimal_char));
      classlib::WriteBcd(bcd, buffer);
    }
    return true;
  } catch (const std::exception&) {
    try {
      if (data_type == kDataTypeFloat) {
        WriteDoubleLE(0.0, buffer);
      } else {
        // The zeroed record has precision 0, which BcdToCurrency reads back as 0.
        classlib::WriteBcd(classlib::TBcd{}, buffer);
      }
    } catch (const std::exception&) {
      // A buffer too short for the stored form keeps what it holds.
    }
    return false;
  }
}

// The scale is not needed, since the BCD record carries its own. A malformed record raises in
// BcdToCurrency and leaves an empty text.
bool FormatNumberValue(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                       char decimal_char) {
  if (data_type != kDataTypeFloat && data_type != kDataTypeBcd) return true;
  try {
    const std::string text =
        data_type == kDataTypeFloat
            ? FloatToStrSep(decimal_char, ReadDoubleLE(buffer))
            : CurrToStrSep(decimal_char, BcdToCurrency(classlib::ReadBcd(buffer)));
    return WriteText(buffer, text);
  } catch (const std::exception&) {
    WriteText(buffer, "");
    return false;
  }
}

}  // namespace dbe
