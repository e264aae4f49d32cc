#include "sim_keyboard.h"

namespace sim {

void SimKeyboard::SendKey(desktop::VirtualKey key, desktop::KeyDirection direction) {
  events_.push_back({key, direction});
  HoldKey(key, direction == desktop::KeyDirection::kDown);
}

void SimKeyboard::HoldKey(desktop::VirtualKey key, bool down) {
  if (down) {
    down_.insert(key);
  } else {
    down_.erase(key);
  }
}

}  // namespace sim
