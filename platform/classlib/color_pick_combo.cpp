/*
 * Stores the picker's colour and offers it as the ActiveColor property, whose setter goes through
 * SetActiveColor so that it raises the same event.
 */
#include "color_pick_combo.h"

namespace classlib {

void TColorPickCombo::SetActiveColor(TColor color) {
  // Setting the same colour again runs no event, and handlers already read the new colour.
  if (color == color_) return;
  color_ = color;
  if (OnChange) OnChange(*this);
}

std::optional<TPropertyValue> TColorPickCombo::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "ActiveColor")) return TColorValue{color_};
  return std::nullopt;
}

bool TColorPickCombo::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const TColorValue* color = std::get_if<TColorValue>(&value);
  if (!IsProperty(path, "ActiveColor") || color == nullptr) return false;
  SetActiveColor(color->color);
  return true;
}

}  // namespace classlib
