/*
 * Setters and by-name property access for the two text controls. A setter given an equal value
 * returns early, so OnChange does not run and a handler that sets the same value again does not
 * loop. Property writes go through the same setters and so notify in the same way.
 */
#include "edit.h"

#include <iterator>
#include <utility>

namespace classlib {

void TEdit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (view_) view_->Refresh();
  if (OnChange) OnChange(*this);
}

std::optional<TPropertyValue> TEdit::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "Text")) return text_;
  return std::nullopt;
}

bool TEdit::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const std::string* text = std::get_if<std::string>(&value);
  // get_if gives null when the value holds another type, so such a write is refused, not
  // converted.
  if (!IsProperty(path, "Text") || text == nullptr) return false;
  SetText(*text);
  return true;
}

void TMemo::SetLines(TStringLines lines) {
  if (lines == lines_) return;
  lines_ = std::move(lines);
  if (OnChange) OnChange(*this);
}

void TMemo::AppendLines(TStringLines more) {
  if (more.empty()) return;
  // The strings are moved out of more, which is this call's own copy.
  lines_.insert(lines_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  if (OnChange) OnChange(*this);
}

std::optional<TPropertyValue> TMemo::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "Lines")) return lines_;
  return std::nullopt;
}

bool TMemo::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const TStringLines* lines = std::get_if<TStringLines>(&value);
  if (!IsProperty(path, "Lines") || lines == nullptr) return false;
  SetLines(*lines);
  return true;
}

}  // namespace classlib
