#include "platform/classlib/menu.h"

namespace classlib {

TMenuItem& TMenuItem::Add(std::string name, std::string caption, std::function<void()> on_click) {
  items_.push_back(std::make_unique<TMenuItem>(std::move(name), std::move(caption)));
  items_.back()->OnClick = std::move(on_click);
  return *items_.back();
}

TMenuItem* TMenuItem::Find(const std::string& name) {
  if (name_ == name) return this;
  for (const auto& item : items_) {
    if (TMenuItem* found = item->Find(name)) return found;
  }
  return nullptr;
}

}  // namespace classlib
