#include "sim_keyboard.h"

namespace sim {
namespace {

struct ModifierKeys {
  desktop::VirtualKey generic;
  desktop::VirtualKey left;
  desktop::VirtualKey right;
};

constexpr ModifierKeys kModifiers[] = {
    {desktop::kVkShift, desktop::kVkLeftShift, desktop::kVkRightShift},
    {desktop::kVkControl, desktop::kVkLeftControl, desktop::kVkRightControl},
    {desktop::kVkMenu, desktop::kVkLeftMenu, desktop::kVkRightMenu},
};

const ModifierKeys* ModifierOf(desktop::VirtualKey generic) {
  for (const ModifierKeys& modifier : kModifiers) {
    if (modifier.generic == generic) return &modifier;
  }
  return nullptr;
}

desktop::VirtualKey PhysicalKey(desktop::VirtualKey key) {
  const ModifierKeys* modifier = ModifierOf(key);
  return modifier != nullptr ? modifier->left : key;
}

}  // namespace

bool SimKeyboard::IsKeyDown(desktop::VirtualKey key) const {
  if (const ModifierKeys* modifier = ModifierOf(key)) {
    return down_.count(modifier->left) != 0 || down_.count(modifier->right) != 0;
  }
  return down_.count(key) != 0;
}

void SimKeyboard::SendKey(desktop::VirtualKey key, desktop::KeyDirection direction) {
  events_.push_back({key, direction});
  HoldKey(key, direction == desktop::KeyDirection::kDown);
}

void SimKeyboard::HoldKey(desktop::VirtualKey key, bool down) {
  if (down) {
    down_.insert(PhysicalKey(key));
  } else {
    down_.erase(PhysicalKey(key));
  }
}

}  // namespace sim
