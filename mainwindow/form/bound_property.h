// TBoundProperty, a component that publishes one member of the main window under the name of
// the control the settings file knows it by ("SaveDialogExportClips.InitialDir"), so that the
// window's property saver keeps a value that lives in a plain member. The member must outlive
// the component. GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/classlib/component.h"
#include "platform/classlib/property_value.h"

namespace mainwindow {

template <typename Value>
class TBoundProperty : public classlib::TComponent {
 public:
  TBoundProperty(std::string name, std::string property, Value& field)
      : TComponent(std::move(name)), property_(std::move(property)), field_(field) {}

  std::optional<classlib::TPropertyValue> GetPropertyValue(std::string_view path) const override {
    if (!classlib::IsProperty(path, property_)) return std::nullopt;
    return field_;
  }
  bool SetPropertyValue(std::string_view path, const classlib::TPropertyValue& value) override {
    const Value* stored = std::get_if<Value>(&value);
    if (!classlib::IsProperty(path, property_) || stored == nullptr) return false;
    field_ = *stored;
    return true;
  }

 private:
  std::string property_;
  Value& field_;
};

}  // namespace mainwindow
