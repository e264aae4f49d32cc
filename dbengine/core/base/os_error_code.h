// The engine error code of the last operating-system error.
#pragma once

#include "dbengine/core/base/error_codes.h"

namespace dbe {

// Not found -> 11010, too many open files -> 11012, access refused (also a sharing or lock
// conflict, a read-only medium or a taken name) -> 11013, bad handle -> 11014, out of memory ->
// 11016, no such device -> 11023, another device -> 11025, anything else -> 11047.
TErrorCode OSErrorToEngineCode();
TErrorCode OSErrorToEngineCode(int os_error);

}  // namespace dbe
