// A menu item's check as a component whose published property "Checked" a property saver
// reads and sets, so that an auto-check item keeps its state across runs. Setting it does not
// click the item; the owner applies the state. The item must outlive the component.
#pragma once

#include <optional>
#include <string_view>

#include "platform/classlib/component.h"
#include "platform/classlib/menu.h"

namespace classlib {

class TMenuItemCheck : public TComponent {
 public:
  explicit TMenuItemCheck(TMenuItem& item) : TComponent(item.Name()), item_(item) {}

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override {
    if (!IsProperty(path, "Checked")) return std::nullopt;
    return TPropertyValue(item_.Checked);
  }
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override {
    const bool* checked = std::get_if<bool>(&value);
    if (!IsProperty(path, "Checked") || checked == nullptr) return false;
    item_.Checked = *checked;
    return true;
  }

 private:
  TMenuItem& item_;
};

}  // namespace classlib
