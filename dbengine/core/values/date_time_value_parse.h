// Reading a date, time or timestamp literal held as text in a value buffer into the engine's
// stored form, written over the start of the same buffer.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

// The buffer's null-terminated text (or all of it, without a terminator) read with
// SQLStrToDate, SQLStrToTime or SQLStrToDateTime for the type: date (2) stores the day number
// (int32), time (10) the milliseconds of the day (int32), timestamp (11) the milliseconds as a
// double; true. Text that does not read as the type stores date-time 0 in the type's form and
// gives false (a caller that tries the next type keeps a copy of the text); a buffer too short
// for the stored form gives false, untouched. Other types: true, untouched.
bool ParseDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType type);

}  // namespace dbe
