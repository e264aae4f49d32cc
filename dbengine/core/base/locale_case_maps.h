// The code page's case maps (locale 0) as byte maps, for matching and comparing text under a
// case mapping without making a mapped copy of it.
#pragma once

#include "dbengine/core/base/byte_map.h"

namespace dbe {

// The maps UpperCaseLocale and LowerCaseLocale apply.
const TByteMap& LocaleUpperMap();
const TByteMap& LocaleLowerMap();

}  // namespace dbe
