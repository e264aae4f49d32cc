#include "platform/sim/sim_keyboard.h"

#include <cstdio>
#include <string>

#include "platform/sim/sim_trace.h"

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

std::string DescribeKeyEvent(const KeyEvent& event) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %02X",
                event.direction == desktop::KeyDirection::kDown ? "down" : "up",
                static_cast<unsigned>(event.key));
  return text;
}

void SimKeyboard::SendKey(desktop::VirtualKey key, desktop::KeyDirection direction) {
  SendKeyWithScanCode(key, 0, direction);
}

void SimKeyboard::SendKeyWithScanCode(desktop::VirtualKey key, std::uint8_t scan_code,
                                      desktop::KeyDirection direction) {
  events_.push_back({key, direction});
  scan_codes_.push_back(scan_code);
  if (trace_ != nullptr) {
    char scan[16];
    std::snprintf(scan, sizeof scan, " scan %02X", static_cast<unsigned>(scan_code));
    trace_->Add("key " + DescribeKeyEvent({key, direction}) + scan);
  }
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
