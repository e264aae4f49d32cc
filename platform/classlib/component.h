// The class library's component: a named object with an owner, the list of components it owns
// by name, the loading and destroying states, free notifications, and the published properties
// that property savers read and set by path ("Checked", "Font.Size").
// Ownership: the owner relation is for naming, lookup and notifications only; whoever creates a
// component owns the object (a member, a unique_ptr). A component leaves its owner's list and
// tells everyone who asked for a free notification when it is destroyed; an owner destroyed
// first leaves its components without an owner. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/property_value.h"

namespace classlib {

class TFiler;

enum TComponentStateFlag : std::uint32_t {
  csLoading = 1,     // its properties are being read from a form; Loaded ends it
  csReading = 2,
  csDestroying = 4,
  csDesigning = 8,   // it lives in a form designer
};

enum TOperation { opInsert, opRemove };

class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  explicit TComponent(std::string name, TComponent* owner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  // The components this one owns, in creation order.
  const std::vector<TComponent*>& Components() const { return components_; }
  // The owned component of the name (letter case ignored), or nullptr.
  TComponent* FindComponent(const std::string& name) const;

  bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
  std::uint32_t ComponentState() const { return state_; }
  // Form loading: BeginLoading marks the component as being read; Loaded ends it. While it is
  // being loaded its events do nothing.
  void BeginLoading() { state_ |= csLoading | csReading; }
  virtual void Loaded();
  bool Loading() const { return HasState(csLoading); }
  void SetDesigning(bool on);

  // The other component is told (Notification with opRemove) when this one goes, and this one
  // when the other goes.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

  // The published property at the path (compared without letter case); nothing when the
  // component has none there.
  virtual std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const;
  // Sets it and runs the events a change runs. False when there is no such property or the
  // value does not fit it (another kind, out of range); the property then keeps its value.
  virtual bool SetPropertyValue(std::string_view path, const TPropertyValue& value);
  // Defines what the component stores beside its published properties; nothing here.
  virtual void DefineProperties(TFiler& /*filer*/) {}

 protected:
  // Called for components inserted into or removed from this owner, and for components this
  // one asked free notifications of. Overrides call the base.
  virtual void Notification(TComponent* component, TOperation operation);
  // Marks the component as being destroyed and sends the removal notifications at once, so
  // that a derived destructor may call it before it tears its own members down. Idempotent.
  void Destroying();

 private:
  TComponent* owner_ = nullptr;
  std::string name_;
  std::uint32_t state_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> free_notifies_;
  bool removal_sent_ = false;
};

// The event type of plain notifications.
using TNotifyEvent = std::function<void(TComponent& sender)>;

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
