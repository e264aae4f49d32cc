/*
 * Builds the one shared settings object on its first use.
 */
#include "platform/classlib/format_settings.h"

namespace classlib {

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

}  // namespace classlib
