// TPropertyLink: a named component that publishes properties of something that is not a
// component itself (a menu item's check mark, a file dialog's folder), so that a property saver
// can keep them under the name the settings file uses. It owns nothing: whatever its getters and
// setters reach must outlive it. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/component.h"

namespace classlib {

class TPropertyLink : public TComponent {
 public:
  using Getter = std::function<TPropertyValue()>;
  // False when the value does not fit the property; it then keeps its value.
  using Setter = std::function<bool(const TPropertyValue&)>;

  explicit TPropertyLink(std::string name) : TComponent(std::move(name)) {}

  void Publish(std::string property, Getter get, Setter set);
  // A Boolean or a text held in a variable of the caller's.
  void PublishBool(std::string property, bool& value);
  void PublishText(std::string property, std::string& value);

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  struct Published {
    std::string property;
    Getter get;
    Setter set;
  };
  const Published* Find(std::string_view path) const;

  std::vector<Published> published_;
};

}  // namespace classlib
