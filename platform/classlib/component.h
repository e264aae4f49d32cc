// The class library's component: a named part of a form whose published properties can be
// read and set by path ("Checked", "Font.Size"), which is how property savers persist them.
// Forms own their components; a TComponents list finds them by name. A component can ask to be
// told when another one is destroyed (FreeNotification), so references to it can be cleared.
// GUI thread only.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/property_value.h"

namespace classlib {

class TComponent {
 public:
  explicit TComponent(std::string name) : name_(std::move(name)) {}
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }

  // While the component is being loaded from its form's resource its events do nothing.
  bool Loading() const { return loading_; }
  void SetLoading(bool loading) { loading_ = loading; }

  // Each of the two is told (Notification) when the other is destroyed.
  void FreeNotification(TComponent& other);
  void RemoveFreeNotification(TComponent& other);

  // The published property at the path (compared without letter case); nothing when the
  // component has none there.
  virtual std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const;
  // Sets it and runs the events a change runs. False when there is no such property or the
  // value does not fit it (another kind, out of range); the property then keeps its value.
  virtual bool SetPropertyValue(std::string_view path, const TPropertyValue& value);

 protected:
  // Called while `component` is being destroyed, after a FreeNotification between the two.
  virtual void Notification(TComponent& component) { (void)component; }

 private:
  std::string name_;
  bool loading_ = false;
  std::set<TComponent*> free_notifies_;
};

// A form's components by name (without letter case); the list does not own them.
class TComponents {
 public:
  void Add(TComponent& component) { components_.push_back(&component); }
  // The first component of the name, or null.
  TComponent* FindComponent(std::string_view name) const;
  const std::vector<TComponent*>& All() const { return components_; }

 private:
  std::vector<TComponent*> components_;
};

// Whether a property path names the property (without letter case).
bool IsProperty(std::string_view path, std::string_view property);

}  // namespace classlib
