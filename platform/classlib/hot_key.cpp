#include "hot_key.h"

namespace classlib {

void THotKey::SetHotKey(TShortCut hot_key) {
  if (hot_key == hot_key_) return;
  hot_key_ = hot_key;
  if (OnChange) OnChange(*this);
}

std::optional<TPropertyValue> THotKey::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "HotKey")) return std::int64_t{hot_key_};
  return std::nullopt;
}

bool THotKey::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const std::int64_t* number = std::get_if<std::int64_t>(&value);
  if (!IsProperty(path, "HotKey") || number == nullptr || *number < 0 || *number > 0xFFFF) {
    return false;
  }
  SetHotKey(static_cast<TShortCut>(*number));
  return true;
}

}  // namespace classlib
