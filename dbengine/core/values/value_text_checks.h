// Whether a text is a valid value of an engine data type: the checks of field defaults,
// minimums and maximums and of older tables' texts. None of them raises.
#pragma once

#include <string_view>

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

bool IsWordStr(std::string_view text);        // 32-bit integer 0..65535
bool IsSmallIntStr(std::string_view text);    // 32-bit integer -32768..32767
bool IsIntegerStr(std::string_view text);
bool IsLargeIntegerStr(std::string_view text);
// What the SQL literal readers accept.
bool IsBooleanStr(std::string_view text);
bool IsFloatStr(std::string_view text);
bool IsBcdStr(std::string_view text);
bool IsDateStr(std::string_view text);
bool IsTimeStr(std::string_view text);
bool IsTimestampStr(std::string_view text);
// What the class library reads under the current format settings.
bool IsLocaleDateStr(std::string_view text);
bool IsLocaleDateTimeStr(std::string_view text);
bool IsLocaleTimeStr(std::string_view text);

// An empty text fits every type; string, bytes and varbytes take any text, BLOB none; date,
// time and timestamp also take "CURRENT_DATE", "CURRENT_TIME" (and for a timestamp all three
// "CURRENT_" words), in any letter case; a timestamp takes a date, timestamp or time literal;
// types without a check take any text.
bool IsValidValueText(std::string_view text, TFieldDataType data_type);

}  // namespace dbe
