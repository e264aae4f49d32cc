// The keystroke-script interpreter: plain characters, "+^%!" modifiers before a character or
// a "(...)" group or a "{...}" token, brace tokens with key names, repeat counts, SLEEP,
// "\digits" Alt+keypad codes and line breaks, "~" for Enter, and console mode, where control
// keys go as Ctrl with a letter. It types through a KeyInjector and releases every modifier
// at the end of each script and group. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "capture/key_injector.h"

namespace capture {

// The modifiers held as a key event is sent, as the key handler sees and may change them.
struct KeyShiftState {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  friend bool operator==(const KeyShiftState&, const KeyShiftState&) = default;
};

struct KeyScriptHooks {
  // Before each key event: may change the text (empty sends nothing) and the modifiers.
  std::function<void(std::string& key, KeyShiftState& state)> on_key;
  // After each key event but SLEEP.
  std::function<void()> key_delay;
  // SLEEP: a wait that keeps the program's messages running.
  std::function<void(std::uint32_t ms)> sleep;
};

// A token's repeat count: the number after its last blank, when that blank is not the last
// character and everything after it is decimal digits whose value fits a signed 32-bit count.
struct CountedToken {
  std::string text;    // the token cut before the blank, or whole
  std::uint32_t count;  // 1 when the token has no count
};
CountedToken CutRepeatCount(std::string_view token);

class KeyScriptInterpreter {
 public:
  // "(" groups nested deeper than this are typed as their characters, so no script can run
  // the stack out.
  static constexpr int kMaxGroupDepth = 32;
  // A repeat count above this types the token this many times, and a longer SLEEP waits this
  // long: a script cannot hold the paste, and the window in front, for days.
  static constexpr std::uint32_t kMaxRepeatCount = 1000;
  static constexpr std::uint32_t kMaxSleepMs = 10000;

  KeyScriptInterpreter(KeyInjector& injector, bool console_mode, KeyScriptHooks hooks);

  // Types the script; every modifier is released at its end, except after a script that is
  // one modifier character alone, which taps that modifier.
  void Run(std::string_view script) { Interpret(script, 0); }

 private:
  void Interpret(std::string_view script, int depth);
  void ModifiedGroup(ScriptModifier modifier, char open, std::string_view body, int depth);
  void BraceToken(std::string_view token);
  bool SendRepeatedKey(std::string_view token);
  void KeyEvent(std::string text, bool token);
  void Send(const std::string& text, std::uint32_t count);
  void SendNamedKey(std::string_view text);
  void SendConsoleControl(char character);
  void SendLineBreak();
  void SendAltKeypadCode(std::string_view digits);
  void TypeText(std::string_view text);

  KeyInjector& injector_;
  bool console_mode_;
  KeyScriptHooks hooks_;
};

}  // namespace capture
