// Field values to and from the texts of delimited-text import and export, in place in a value
// buffer: the text is read as null-terminated (or up to the buffer's end) and the stored value
// written over the buffer's start, or the stored value read and its text written null-terminated
// over the buffer. None of them raises; failure is the false result with the fallback described.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

// Date (2): the day number by ParseDateByFormat; time (10): the milliseconds of
// ParseTimeByFormat; timestamp (11): the milliseconds of ParseDateTimeByFormat. A text that does
// not parse stores date-time 0 (1899-12-30 00:00) in the stored form, if the buffer holds it.
// Other types: true, buffer untouched.
bool ParseFormattedDateTime(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                            std::string_view date_format, std::string_view time_format);

// The stored value's text by the class library's FormatDateTime: a date with the date format,
// a time (on day 1) with the time format, a timestamp with date format + " " + time format.
// Failure (an out-of-range value, a buffer too small for the text): empty text, false.
bool FormatDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                         std::string_view date_format, std::string_view time_format);

// Float (7): StrToFloatSep, 8 bytes; BCD (8): StrToCurrSep stored with the scale. Failure
// stores 0 (when the buffer holds it). Other types: true.
bool ParseFormattedNumber(std::span<std::uint8_t> buffer, TFieldDataType data_type, int scale,
                          char decimal_char);

// Float: FloatToStrSep; BCD: CurrToStrSep of the value as currency. Failure: empty text, false.
bool FormatNumberValue(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                       char decimal_char);

}  // namespace dbe
