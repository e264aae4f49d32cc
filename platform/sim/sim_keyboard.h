// A keyboard for tests: keys are down when the test or an injected press put them down, and
// every injected press and release is recorded in order, with its scan code, and in the trace
// when one is set. The layout is the US one; the repeat speed is the test's.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/keyboard.h"

namespace sim {

class SimTrace;

struct KeyEvent {
  desktop::VirtualKey key;
  desktop::KeyDirection direction;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class SimKeyboard : public desktop::Keyboard {
 public:
  bool IsKeyDown(desktop::VirtualKey key) const override { return down_.count(key) != 0; }
  void SendKey(desktop::VirtualKey key, desktop::KeyDirection direction) override;
  void SendKeyWithScanCode(desktop::VirtualKey key, std::uint8_t scan_code,
                           desktop::KeyDirection direction) override;
  int RepeatSpeed() const override { return repeat_speed_; }

  // The user holding or letting go of a key; not recorded as an injected event.
  void HoldKey(desktop::VirtualKey key, bool down);
  const std::vector<KeyEvent>& InjectedEvents() const { return events_; }
  // The scan code of each injected event, in the same order (0 when none was given).
  const std::vector<std::uint8_t>& InjectedScanCodes() const { return scan_codes_; }
  void ClearEvents() {
    events_.clear();
    scan_codes_.clear();
  }
  void SetRepeatSpeed(int speed) { repeat_speed_ = speed; }
  void SetTrace(SimTrace* trace) { trace_ = trace; }

 private:
  std::set<desktop::VirtualKey> down_;
  std::vector<KeyEvent> events_;
  std::vector<std::uint8_t> scan_codes_;
  int repeat_speed_ = 31;
  SimTrace* trace_ = nullptr;
};

// "down 41" / "up 10": the event as the traces write it (key in hex).
std::string DescribeKeyEvent(const KeyEvent& event);

}  // namespace sim
