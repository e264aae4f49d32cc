/*
 * Keeps the links between components consistent as they come and go. A component enters its
 * owner's list on construction; Destroying takes it out again and tells first its
 * free-notification partners, then its owner. Those partnerships are stored on both sides, so
 * either end can undo them.
 */
#include "platform/classlib/component.h"

#include <algorithm>

#include "platform/classlib/text_compare.h"
#include "platform/os/code_page.h"

namespace classlib {
namespace {

void Erase(std::vector<TComponent*>& list, TComponent* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* owner) : TComponent(std::string(), owner) {}

TComponent::TComponent(std::string name, TComponent* owner)
    : owner_(owner), name_(std::move(name)) {
  if (owner_ != nullptr) {
    // The owner is told from the base constructor, when the derived part of the new component does
    // not exist yet.
    owner_->components_.push_back(this);
    owner_->Notification(this, opInsert);
  }
}

TComponent::~TComponent() {
  // Does nothing more if a derived destructor has already called it.
  Destroying();
  // Components that outlive their owner keep no dangling owner.
  for (TComponent* child : components_) child->owner_ = nullptr;
}

void TComponent::Destroying() {
  state_ |= csDestroying;
  if (removal_sent_) return;
  // Set before anyone is told, so a receiver that leads back here does not start a second round.
  removal_sent_ = true;
  // Copies: receivers may change the lists while they are told.
  const std::vector<TComponent*> notifies = free_notifies_;
  for (TComponent* other : notifies) {
    // The partner drops its link before it is told, so its list no longer holds this component. An
    // owner that is also a partner gets opRemove twice.
    Erase(other->free_notifies_, this);
    other->Notification(this, opRemove);
  }
  free_notifies_.clear();
  if (owner_ != nullptr) {
    Erase(owner_->components_, this);
    owner_->Notification(this, opRemove);
    owner_ = nullptr;
  }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Unnamed components have an empty name, so an empty search would otherwise find the first of
  // them.
  if (name.empty()) return nullptr;
  for (TComponent* child : components_) {
    if (AnsiSameText(child->name_, name)) return child;
  }
  return nullptr;
}

void TComponent::Loaded() { state_ &= ~static_cast<std::uint32_t>(csLoading | csReading); }

void TComponent::SetDesigning(bool on) {
  if (on) {
    state_ |= csDesigning;
  } else {
    state_ &= ~static_cast<std::uint32_t>(csDesigning);
  }
}

void TComponent::FreeNotification(TComponent* other) {
  if (other == nullptr || other == this) return;
  // Looking in one list is enough, because links are added and removed on both sides together.
  if (std::find(free_notifies_.begin(), free_notifies_.end(), other) == free_notifies_.end()) {
    free_notifies_.push_back(other);
    other->free_notifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (other == nullptr) return;
  Erase(free_notifies_, other);
  Erase(other->free_notifies_, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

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
