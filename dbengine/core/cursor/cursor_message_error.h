// Raising the engine errors whose message carries a text of its own (export, import and stream
// errors) for a cursor's table.
#pragma once

#include <string>

#include "dbengine/core/base/error_codes.h"

namespace dbe {

class TDataCursor;

// The error names the cursor's database folder, its shown table name, the message and, when
// given, a field.
[[noreturn]] void RaiseCursorMessage(const TDataCursor& cursor, TErrorCode code,
                                     const std::string& message,
                                     const std::string& field_name = {});

}  // namespace dbe
