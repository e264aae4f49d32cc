// The date, time, number and currency formats that the system's locale data (ICU) gives a
// Windows locale id, in the shape of the class library's format settings. Callable from any
// thread.
#pragma once

#include <cstdint>

#include "dbengine/core/values/locale_formats.h"

namespace dbe {

// Each field the system knows for the locale; every other field (all of them for an id the
// system does not know) keeps its value in fallback. Texts are Windows-1252, without the marks
// that only steer the direction of text; a separator the code page cannot hold in one character
// keeps the fallback's.
TLocaleFormats SystemLocaleFormats(std::uint32_t locale_id, const TLocaleFormats& fallback);

}  // namespace dbe
