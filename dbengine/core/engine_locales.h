// TEngineLocales: the engine's list of the locales that tables may carry, and the format
// settings of a locale. The engine object owns one; it is filled at start-up, emptied at
// shutdown and read without a lock in between.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/locale_formats.h"

namespace dbe {

class TEngineLocales {
 public:
  // The fixed formats of locale 0, and the defaults of any locale the system tells nothing about.
  TLocaleFormats GetLocaleFormats(std::uint32_t locale_id) const;

  // Copy the class library's process-wide format settings out, or install a record as them.
  // Requires: the caller holds the engine lock while the settings are switched.
  static TLocaleFormats SaveFormatSettings();
  static void RestoreFormatSettings(const TLocaleFormats& formats);
};

}  // namespace dbe
