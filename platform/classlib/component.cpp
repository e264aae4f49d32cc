#include "component.h"

#include "platform/os/code_page.h"

namespace classlib {

TComponent::~TComponent() {
  // Each one told forgets this component first, so its handler may not call back into it.
  const std::set<TComponent*> others = std::move(free_notifies_);
  for (TComponent* other : others) {
    other->free_notifies_.erase(this);
    other->Notification(*this);
  }
}

void TComponent::FreeNotification(TComponent& other) {
  if (&other == this) return;
  free_notifies_.insert(&other);
  other.free_notifies_.insert(this);
}

void TComponent::RemoveFreeNotification(TComponent& other) {
  free_notifies_.erase(&other);
  other.free_notifies_.erase(this);
}

std::optional<TPropertyValue> TComponent::GetPropertyValue(std::string_view) const {
  return std::nullopt;
}

bool TComponent::SetPropertyValue(std::string_view, const TPropertyValue&) { return false; }

TComponent* TComponents::FindComponent(std::string_view name) const {
  for (TComponent* component : components_) {
    if (os::Cp1252SameText(component->Name(), name)) return component;
  }
  return nullptr;
}

bool IsProperty(std::string_view path, std::string_view property) {
  return os::Cp1252SameText(path, property);
}

}  // namespace classlib
