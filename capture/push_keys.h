// TPushKeys: the non-visual component that types a keystroke script into a window by
// simulated key presses. It finds the target (the front window, or one by title), brings it
// to the front, releases the modifiers the user holds, runs the script interpreter and
// releases every modifier again. One push at a time; GUI thread. The keyboard, the windows
// and the message loop must outlive it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "capture/key_script_interpreter.h"
#include "platform/classlib/message_loop.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/window_system.h"

namespace capture {

enum PKWindowMatch { wmExactMatch, wmStartMatch, wmPartialMatch };

class TPushKeys {
 public:
  using OnKeyEvent = std::function<void(TPushKeys& sender, std::string& key, KeyShiftState& state)>;
  // May change the target, whether it is activated, and a process and time to wait for after
  // each key in place of the per-key delay.
  using OnPushEvent = std::function<void(TPushKeys& sender, desktop::WindowHandle& window,
                                         bool& activate, std::uint64_t& process,
                                         std::uint32_t& wait_ms)>;

  TPushKeys(desktop::Keyboard& keyboard, desktop::WindowSystem& windows,
            classlib::MessageLoop& loop = classlib::MainLoop());
  TPushKeys(const TPushKeys&) = delete;
  TPushKeys& operator=(const TPushKeys&) = delete;

  // Published properties.
  std::string Keys;
  std::string WindowTitle;  // empty: the window in front
  PKWindowMatch TitleMatch = wmExactMatch;
  // 0 none; above 0 milliseconds; below 0 from the keyboard's repeat speed.
  std::int32_t KeyDelay = 0;
  bool UseANSI = false;  // console mode
  bool ReturnFocus = false;
  bool TrackTarget = true;
  OnKeyEvent OnKey;
  OnPushEvent OnPush;
  // The window ReturnFocus gives the front back to: the owner's.
  desktop::WindowHandle OwnerWindow = desktop::kNoWindow;

  void SetKeys(const std::string& keys) { Keys = keys; }

  // Types the script; the target window, or 0 when none was found or it was not valid.
  desktop::WindowHandle Push(const std::string& script) { return PushMethod(script); }
  desktop::WindowHandle Push() { return PushMethod(Keys); }
  desktop::WindowHandle PushMethod(const std::string& script);
  // The target becomes the first top-level window whose title matches, else 0.
  void FindWindowTitle();
  void HandleOnKeyEvent(std::string& key, KeyShiftState& state);
  void DoKeyDelay();

  bool IsBusy() const { return busy_; }
  desktop::WindowHandle Target() const { return target_; }
  // The pause after each key for the current KeyDelay.
  std::uint32_t EffectiveKeyDelayMs() const;

 private:
  // Runs the program's messages until ms have passed on the process clock.
  void PumpingWait(std::uint32_t ms);

  desktop::Keyboard& keyboard_;
  desktop::WindowSystem& windows_;
  classlib::MessageLoop& loop_;
  bool busy_ = false;
  std::uint32_t key_delay_ms_ = 0;
  desktop::WindowHandle target_ = desktop::kNoWindow;
  std::uint64_t process_ = 0;
  std::uint32_t wait_ms_ = 0;
};

// The text with every character a script treats specially escaped, so that pushing it types
// each character as itself ("}" travels as the stand-in 0xFB).
std::string EscapeTextForKeystrokes(std::string text);

}  // namespace capture
