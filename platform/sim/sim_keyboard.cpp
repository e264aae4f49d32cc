/*
 * Turns an injected key into simulated keyboard state: each send is appended to two parallel
 * lists, traced when a trace is set, and then applied to the set of held keys through the same
 * call a test uses for the user's own keys.
 */
#include "platform/sim/sim_keyboard.h"

#include <cstdio>
#include <string>

#include "platform/sim/sim_trace.h"

namespace sim {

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
  // A set holds each key once, so one release undoes any number of repeated presses.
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
