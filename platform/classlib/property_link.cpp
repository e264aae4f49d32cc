/*
 * Keeps a list of property names, each with a getter and a setter, and serves reads and writes
 * through the first entry that fits the path.
 */
#include "platform/classlib/property_link.h"

#include <utility>
#include <variant>

namespace classlib {

// Publishing a name twice keeps both entries, but the earlier one goes on answering.
void TPropertyLink::Publish(std::string property, Getter get, Setter set) {
  published_.push_back({std::move(property), std::move(get), std::move(set)});
}

void TPropertyLink::PublishBool(std::string property, bool& value) {
  Publish(
      std::move(property), [&value] { return TPropertyValue{value}; },
      [&value](const TPropertyValue& stored) {
        const bool* on = std::get_if<bool>(&stored);
        // Kinds are not converted: the integer 1 is refused and the variable keeps its value.
        if (on == nullptr) return false;
        value = *on;
        return true;
      });
}

void TPropertyLink::PublishText(std::string property, std::string& value) {
  Publish(
      std::move(property), [&value] { return TPropertyValue{value}; },
      [&value](const TPropertyValue& stored) {
        const std::string* text = std::get_if<std::string>(&stored);
        if (text == nullptr) return false;
        value = *text;
        return true;
      });
}

// The pointer leads into published_, so use it before the next Publish, which may move the
// entries.
const TPropertyLink::Published* TPropertyLink::Find(std::string_view path) const {
  for (const Published& entry : published_) {
    if (IsProperty(path, entry.property)) return &entry;
  }
  return nullptr;
}

std::optional<TPropertyValue> TPropertyLink::GetPropertyValue(std::string_view path) const {
  const Published* entry = Find(path);
  if (entry == nullptr) return std::nullopt;
  return entry->get();
}

bool TPropertyLink::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const Published* entry = Find(path);
  // False means either an unknown path or a value the setter refused.
  return entry != nullptr && entry->set(value);
}

}  // namespace classlib
