// Reading a date, time or timestamp literal held as text in a value buffer into the engine's
// stored form, written over the start of the same buffer.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/field_data_type.h"

namespace dbe {

// The buffer's null-terminated text (or all of it, without a terminator) read with
// SQLStrToDate, SQLStrToTime or SQLStrToDateTime for the type: date (2) stores the day number
// (int32), time (10) the milliseconds of the day (int32), timestamp (11) the milliseconds as a
// double; true. Text that does not read as the type leaves the buffer as it was and gives
// false, so a caller can try the next type on the same text. Other types: true, untouched.
bool ParseDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType type);

}  // namespace dbe
