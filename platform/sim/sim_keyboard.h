// A keyboard for tests: keys are down when the test or an injected press put them down, and
// every injected press and release is recorded in order. Modifiers behave as on a real
// desktop: a generic Shift, Ctrl or Alt stands for its left key and is down when either of
// its two keys is.
#pragma once

#include <set>
#include <vector>

#include "platform/desktop/keyboard.h"

namespace sim {

struct KeyEvent {
  desktop::VirtualKey key;
  desktop::KeyDirection direction;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class SimKeyboard : public desktop::Keyboard {
 public:
  bool IsKeyDown(desktop::VirtualKey key) const override;
  void SendKey(desktop::VirtualKey key, desktop::KeyDirection direction) override;

  // The user holding or letting go of a key; not recorded as an injected event.
  void HoldKey(desktop::VirtualKey key, bool down);
  const std::vector<KeyEvent>& InjectedEvents() const { return events_; }
  void ClearEvents() { events_.clear(); }

 private:
  std::set<desktop::VirtualKey> down_;  // physical keys: a modifier by its left or right key
  std::vector<KeyEvent> events_;
};

}  // namespace sim
