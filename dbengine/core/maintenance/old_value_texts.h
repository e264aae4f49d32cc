// The minimum, maximum and default texts of fields of formats before version 5: they held
// keywords and locale-formatted dates, times and numbers where the current format holds the
// SQL names and literals.
#pragma once

#include <cstdint>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

class TDataEngine;

// Rewrites the three texts of each field in place: DATE, TIME and NOW become CURRENT_DATE,
// CURRENT_TIME and CURRENT_TIMESTAMP as the type takes them; dates, times and date-times in
// the locale's formats become SQL literals; float and BCD numbers SQL number literals. A text
// that does not read as its type stays as it is. The process format settings are the locale's
// for the duration, under the engine lock, and are given back also on failure.
void RewriteOldValueTexts(TDataEngine& engine, std::uint32_t locale_id,
                          std::vector<TFieldDescriptor>& fields);

}  // namespace dbe
