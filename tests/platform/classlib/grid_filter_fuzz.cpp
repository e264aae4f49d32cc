/*
 * Turns raw bytes into a filter text and reports false when its spelling changes on a second
 * reading or when a column choice added to it is not found again.
 */
#include "grid_filter_fuzz.h"

#include <string>

#include "platform/classlib/grid_filter.h"

namespace classlib::testing {

bool FuzzGridFilterOnce(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    // The first spelling may differ from the input, for example in spaces or case, so it is
    // compared with its own rereading and not with the text.
    const std::string spelled = TGridFilter(text).Text();
    if (TGridFilter(spelled).Text() != spelled) return false;
  } catch (const EGridFilterError&) {
    // Refused with a reason: what a damaged layout file gets.
  }
  const TColumnFilterChoice choice{TColumnFilterChoice::TKind::Value, text.substr(0, 8)};
  // Runs for refused texts too, since a choice replaces a filter that cannot be read.
  const std::string edited = FilterWithColumnChoice(text, "Title", choice);
  return ColumnChoiceIn(edited, "Title") == choice;
}

}  // namespace classlib::testing
