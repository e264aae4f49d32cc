/*
 * PushMethod carries one push from start to end: it settles the key delay and the target, lets
 * OnPush change the target, then runs the script through an injector and an interpreter that live
 * only for that push. The interpreter calls back through hooks, so OnKey sees each key event, and
 * both the key delay and SLEEP end in PumpingWait, which runs the message loop while the script is
 * half typed. EscapeTextForKeystrokes uses none of this state and turns plain text into script
 * text.
 */
#include "capture/push_keys.h"

#include "platform/os/clock.h"
#include "util/flag_scope.h"
#include "util/kv_text.h"

namespace capture {
namespace {

// Releases every script modifier when the push ends, an exception included.
class ReleaseAllScope {
 public:
  explicit ReleaseAllScope(KeyInjector& injector) : injector_(injector) {}
  ~ReleaseAllScope() { injector_.ReleaseAll(); }
  ReleaseAllScope(const ReleaseAllScope&) = delete;
  ReleaseAllScope& operator=(const ReleaseAllScope&) = delete;

 private:
  KeyInjector& injector_;
};

constexpr std::uint32_t kReturnFocusWaitMs = 100;

std::string UpperText(const std::string& text) { return UpperAscii(text); }

}  // namespace

TPushKeys::TPushKeys(desktop::Keyboard& keyboard, desktop::WindowSystem& windows,
                     classlib::MessageLoop& loop)
    : keyboard_(keyboard), windows_(windows), loop_(loop) {}

std::uint32_t TPushKeys::EffectiveKeyDelayMs() const {
  if (KeyDelay == 0) return 0;
  if (KeyDelay > 0) return static_cast<std::uint32_t>(KeyDelay);
  // A faster repeat gives a shorter pause: speed 0 gives 1000 / 2 = 500 ms, speed 31 gives 1000 /
  // 33 = 30 ms.
  const int speed = keyboard_.RepeatSpeed();
  return static_cast<std::uint32_t>(1000 / (speed + 2));
}

void TPushKeys::FindWindowTitle() {
  target_ = desktop::kNoWindow;
  const std::string wanted_upper = UpperText(WindowTitle);
  for (const desktop::WindowHandle window : windows_.TopLevelWindows()) {
    std::string title = windows_.WindowText(window);
    // Cut before any comparison, so a WindowTitle longer than 255 bytes matches no window.
    if (title.size() > 255) title.resize(255);
    if (title.empty()) continue;
    bool match = false;
    switch (TitleMatch) {
      case wmExactMatch:
        // Letter case counts here, while the other two modes compare upper-cased copies.
        match = title == WindowTitle;
        break;
      case wmStartMatch:
        match = UpperText(title).rfind(wanted_upper, 0) == 0;
        break;
      case wmPartialMatch:
        match = UpperText(title).find(wanted_upper) != std::string::npos;
        break;
    }
    if (match) {
      target_ = window;
      return;
    }
  }
}

void TPushKeys::HandleOnKeyEvent(std::string& key, KeyShiftState& state) {
  if (OnKey) OnKey(*this, key, state);
}

void TPushKeys::PumpingWait(std::uint32_t ms) {
  if (ms == 0) return;
  const std::uint32_t start = os::TickCountMs();
  // Unsigned differences keep the wait right across the 32-bit wrap of the tick count.
  while (os::TickCountMs() - start < ms) {
    // The short sleep keeps the wait from spinning when the loop reports no work.
    if (!loop_.ProcessMessages()) os::SleepMs(1);
  }
}

void TPushKeys::DoKeyDelay() {
  // Without a way to ask whether a process waits for input, its wait time is the pause.
  PumpingWait(process_ != 0 ? wait_ms_ : key_delay_ms_);
}

desktop::WindowHandle TPushKeys::PushMethod(const std::string& script) {
  util::FlagScope busy(busy_);
  key_delay_ms_ = EffectiveKeyDelayMs();
  if (WindowTitle.empty()) {
    target_ = windows_.ForegroundWindow();
  } else {
    FindWindowTitle();
  }
  bool activate = true;
  // Cleared for each push, so that a process and wait time set by OnPush for an earlier push
  // cannot pace this one.
  process_ = 0;
  wait_ms_ = 0;
  if (OnPush) OnPush(*this, target_, activate, process_, wait_ms_);
  bool typing = true;
  // With activate false the target is not checked and the script is typed without bringing a
  // window to the front.
  if (activate) {
    if (target_ != desktop::kNoWindow && windows_.IsWindow(target_)) {
      windows_.SetForegroundWindow(target_);
    } else {
      target_ = desktop::kNoWindow;
      typing = false;
    }
  }
  if (typing) {
    KeyInjector injector(keyboard_, &windows_, target_, activate && TrackTarget);
    injector.TakeHeldFromKeyboard();
    {
      // Declared after the injector, so it is destroyed first and its release still has an
      // injector to work through.
      ReleaseAllScope release(injector);
      injector.ReleaseAll();
      KeyScriptHooks hooks;
      hooks.on_key = [this](std::string& key, KeyShiftState& state) { HandleOnKeyEvent(key, state); };
      hooks.key_delay = [this] { DoKeyDelay(); };
      hooks.sleep = [this](std::uint32_t ms) { PumpingWait(ms); };
      KeyScriptInterpreter interpreter(injector, UseANSI, std::move(hooks));
      interpreter.Run(script);
    }
  }
  // Also reached when nothing was typed.
  if (ReturnFocus) {
    PumpingWait(kReturnFocusWaitMs);
    if (OwnerWindow != desktop::kNoWindow && windows_.IsWindow(OwnerWindow)) {
      windows_.SetForegroundWindow(OwnerWindow);
    }
  }
  return target_;
}

std::string EscapeTextForKeystrokes(std::string text) {
  // Placeholders are needed because "{{}" itself contains "}", which a direct second replacement
  // would corrupt. "a{b}" becomes "a{{}b" followed by 0xFB. The braces go first, since the later
  // replacements add braces of their own.
  Kvb_ReplaceAll(text, "{", "__OPEN_BRACKET__");
  Kvb_ReplaceAll(text, "}", "__CLOSE_BRACKET__");
  Kvb_ReplaceAll(text, "__OPEN_BRACKET__", "{{}");
  Kvb_ReplaceAll(text, "__CLOSE_BRACKET__", "\xFB");
  Kvb_ReplaceAll(text, "~", "{~}");
  Kvb_ReplaceAll(text, "+", "{+}");
  Kvb_ReplaceAll(text, "%", "{%}");
  Kvb_ReplaceAll(text, "^", "{^}");
  Kvb_ReplaceAll(text, "!", "{!}");
  return text;
}

}  // namespace capture
