/*
 * Turns one fuzz input into a keystroke script, pushes it on a fresh simulated desktop and checks
 * the recorded key events. Inputs that are empty, too long or carry a long digit run count as
 * passed without being pushed. The leading byte holds flag bits and the script starts after it, so
 * a one-byte input pushes an empty script.
 */
#include "key_script_fuzz.h"

#include <map>
#include <string>

#include "capture/push_keys.h"
#include "platform/classlib/message_loop.h"
#include "platform/sim/sim_desktop.h"

namespace capture::testing {
namespace {

constexpr std::size_t kMaxScriptBytes = 4096;
// Counts up to 9999 are pushed; in "10000" the run reaches 5 and the script is skipped.
constexpr int kMaxDigitRun = 4;

bool HasLongNumber(const std::string& script) {
  int run = 0;
  for (const char c : script) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > kMaxDigitRun) return true;
  }
  return false;
}

}  // namespace

bool FuzzKeyScriptOnce(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxScriptBytes) return true;
  const std::string script(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (HasLongNumber(script)) return true;
  classlib::MessageLoop loop;
  sim::SimDesktop desktop(loop);
  const desktop::WindowHandle window = desktop.windows().AddWindow({"Target", "T", 1});
  desktop.windows().SetForegroundWindow(window);
  if ((data[0] & 2) != 0) desktop.keyboard().HoldKey(desktop::kVkShift, true);
  if ((data[0] & 4) != 0) desktop.keyboard().HoldKey(desktop::kVkMenu, true);
  TPushKeys push_keys(desktop.keyboard(), desktop.windows(), loop);
  push_keys.UseANSI = (data[0] & 1) != 0;
  // The only window is already in front, so it must be the target.
  if (push_keys.Push(script) != window) return false;

  std::map<desktop::VirtualKey, int> down;
  for (const sim::KeyEvent& event : desktop.keyboard().InjectedEvents()) {
    int& count = down[event.key];
    // A key-up sets zero instead of subtracting, so releasing a key held beforehand never goes
    // negative.
    count = event.direction == desktop::KeyDirection::kDown ? count + 1 : 0;
  }
  for (const auto& [key, count] : down) {
    if (count != 0 || desktop.keyboard().IsKeyDown(key)) return false;
  }
  return !desktop.keyboard().IsKeyDown(desktop::kVkShift) &&
         !desktop.keyboard().IsKeyDown(desktop::kVkMenu) &&
         !desktop.keyboard().IsKeyDown(desktop::kVkControl);
}

}  // namespace capture::testing
