/*
 * Reads a keystroke script from left to right and plays it through the KeyInjector. Interpret
 * splits it into modifier groups, brace tokens, '~' and plain characters, calling itself for the
 * bodies of round-bracket groups. Nearly everything then passes through KeyEvent, which brings the
 * text into one form, shows it to the on_key hook, applies the modifiers the hook asks for, and
 * lets Send choose between typing, a named key, a keypad code and a sleep. Repeat counts are cut
 * from the end of a token by CutRepeatCount.
 */
#include "capture/key_script_interpreter.h"

#include <algorithm>
#include <limits>

#include "util/kv_text.h"

namespace capture {
namespace {

constexpr desktop::VirtualKey kVkReturn = 13;
constexpr desktop::VirtualKey kVkLineFeed = 10;
constexpr desktop::VirtualKey kVkPrintScreen = 44;
// PRINTSCREEN without Alt claims this scan code, so the whole screen is taken.
constexpr std::uint8_t kPrintScreenScanCode = 1;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsSleepToken(std::string_view text) { return StartsWith(UpperAscii(text), "SLEEP"); }

std::uint32_t RepeatTimes(std::uint32_t count) {
  return std::min(count, KeyScriptInterpreter::kMaxRepeatCount);
}

// The position just past the bracket that closes the one before `from`, counting nested pairs
// of the same kind; the script's end when none closes it. body_end is where the body stops.
std::size_t MatchingClose(std::string_view script, std::size_t from, char open, char close,
                          std::size_t& body_end) {
  // Starts at 1 for the bracket already passed. In "a(b)c)d" the inner pair goes to 2 and back, so
  // the body ends at index 5 and the result is 6.
  int depth = 1;
  for (std::size_t i = from; i < script.size(); ++i) {
    if (script[i] == open) ++depth;
    if (script[i] == close && --depth == 0) {
      body_end = i;
      return i + 1;
    }
  }
  body_end = script.size();
  return script.size();
}

}  // namespace

// Splits at the last blank: "LEFT 12" gives "LEFT" and 12. Without a blank, with nothing after it
// or with a non-digit there, the whole token comes back with count 1, so "a b" stays text.
CountedToken CutRepeatCount(std::string_view token) {
  const std::size_t blank = token.rfind(' ');
  if (blank == std::string_view::npos || blank + 1 >= token.size()) {
    return {std::string(token), 1};
  }
  // The limit is tested after each digit, so the value multiplied by ten is at most 2147483647 and
  // 64 bits cannot overflow.
  std::uint64_t count = 0;
  for (const char c : token.substr(blank + 1)) {
    if (c < '0' || c > '9') return {std::string(token), 1};
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
    // A number that does not fit a 32-bit count is no count: the token stays whole.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return {std::string(token), 1};
    }
  }
  return {std::string(token.substr(0, blank)), static_cast<std::uint32_t>(count)};
}

KeyScriptInterpreter::KeyScriptInterpreter(KeyInjector& injector, bool console_mode,
                                           KeyScriptHooks hooks)
    : injector_(injector), console_mode_(console_mode), hooks_(std::move(hooks)) {}

void KeyScriptInterpreter::Interpret(std::string_view script, int depth) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (const std::optional<ScriptModifier> modifier = ModifierOfCharacter(c)) {
      // A script that is nothing but a modifier character taps that modifier. At the end of a
      // longer script the same character is typed as text.
      if (script.size() == 1) {
        injector_.Press(*modifier);
        injector_.Release(*modifier);
        return;
      }
      if (i + 1 >= script.size()) {
        KeyEvent(std::string(1, c), false);
        continue;
      }
      const char next = script[i + 1];
      if (next == '(' || next == '{') {
        std::size_t body_end = 0;
        const std::size_t after =
            MatchingClose(script, i + 2, next, next == '(' ? ')' : '}', body_end);
        ModifiedGroup(*modifier, next, script.substr(i + 2, body_end - (i + 2)), depth);
        // One short of the place to go on from, because the loop adds one. In "+(abc)d" after is
        // 6, so i becomes 5 and the next pass reads 'd'.
        i = after - 1;
      } else {
        injector_.Press(*modifier);
        // The character goes as it stands, so "+~" types '~' instead of sending ENTER.
        KeyEvent(std::string(1, next), false);
        injector_.Release(*modifier);
        i += 1;
      }
    } else if (c == '{' && script != "{}" && script != "}{") {
      // "{}}" means a typed '}'. It is caught before the search below, which would stop at the
      // first '}' and find an empty token.
      if (i + 2 < script.size() && script[i + 1] == '}' && script[i + 2] == '}') {
        KeyEvent("}", false);
        i += 2;
        continue;
      }
      std::size_t close = script.find('}', i + 1);
      // An unclosed brace takes the rest of the script as its token.
      if (close == std::string_view::npos) close = script.size();
      BraceToken(script.substr(i + 1, close - (i + 1)));
      i = close;
    } else if (c == '~') {
      KeyEvent("ENTER", true);
    } else {
      KeyEvent(std::string(1, c), false);
    }
  }
  injector_.ReleaseAll();
}

void KeyScriptInterpreter::ModifiedGroup(ScriptModifier modifier, char open,
                                         std::string_view body, int depth) {
  injector_.Press(modifier);
  if (open == '(') {
    if (depth + 1 > kMaxGroupDepth) {
      // Beyond the depth limit the body is typed as it stands, brackets included, and straight
      // through the injector, so the hooks do not run for it.
      TypeText(body);
    } else {
      Interpret(body, depth + 1);
    }
  } else if (!SendRepeatedKey(body) && !body.empty()) {
    SendNamedKey(body);
  }
  // Does nothing after a body whose Interpret call ended in ReleaseAll. It is needed for brace
  // bodies, for text past the depth limit and for a body that is one lone modifier, which returns
  // earlier.
  injector_.Release(modifier);
}

void KeyScriptInterpreter::BraceToken(std::string_view token) {
  if (SendRepeatedKey(token)) return;
  // For "{SLEEP 500}" this call does the waiting; SendNamedKey then recognises the word and sends
  // nothing.
  if (IsSleepToken(util::TrimSpaceAndControls(token))) KeyEvent(std::string(token), true);
  if (!token.empty()) SendNamedKey(token);
}

bool KeyScriptInterpreter::SendRepeatedKey(std::string_view token) {
  const CountedToken counted = CutRepeatCount(token);
  if (!IsKeyName(counted.text) && !StartsWith(counted.text, "\\")) return false;
  // Each repeat is a KeyEvent of its own with the count already removed, so "{DEL 3}" goes past
  // the hook and the key delay three times. A count of 0 sends nothing, yet the token still counts
  // as handled.
  for (std::uint32_t n = 0; n < RepeatTimes(counted.count); ++n) KeyEvent(counted.text, true);
  return true;
}

void KeyScriptInterpreter::KeyEvent(std::string text, bool token) {
  // A lone backslash is a character to type, whatever the caller passed; with more behind it, it
  // starts a keypad code.
  if (text == "\\") {
    token = false;
  } else if (IsSleepToken(text) || (StartsWith(text, "\\") && text.size() > 1)) {
    token = true;
  }
  std::uint32_t count = 1;
  // Named keys, keypad codes and sleeps get braces, by which Send tells them from text to type:
  // "del" becomes "{DEL}". The hook sees this form.
  if (token) {
    CountedToken counted = CutRepeatCount(text);
    count = counted.count;
    const std::string trimmed = util::TrimSpaceAndControls(counted.text);
    if (!counted.text.empty() && ModifierOfCharacter(counted.text.front())) {
      // Stays without braces, so "{+}" types a plus sign.
      text = counted.text;
    } else if (FindKeyName(counted.text) || StartsWith(counted.text, "\\")) {
      text = "{" + UpperAscii(trimmed) + "}";
    } else if (IsSleepToken(counted.text)) {
      text = "{" + trimmed + "}";
    } else {
      text = counted.text;
    }
  } else if (text.size() != 1) {
    return;
  }

  KeyShiftState state{injector_.IsHeld(ScriptModifier::kShift),
                      injector_.IsHeld(ScriptModifier::kAlt),
                      injector_.IsHeld(ScriptModifier::kCtrl)};
  const KeyShiftState before = state;
  if (hooks_.on_key) hooks_.on_key(text, state);
  // Empty text ends the event before any modifier change, and without the key delay.
  if (text.empty()) return;

  // The handler's modifiers hold for this key only.
  struct Change {
    ScriptModifier modifier;
    bool wanted;
  };
  const Change changes[] = {{ScriptModifier::kShift, state.shift},
                            {ScriptModifier::kAlt, state.alt},
                            {ScriptModifier::kCtrl, state.ctrl}};
  const Change originals[] = {{ScriptModifier::kShift, before.shift},
                              {ScriptModifier::kAlt, before.alt},
                              {ScriptModifier::kCtrl, before.ctrl}};
  // Moves the flags to the hook's wishes, or back with restore set. If the hook asks for Shift
  // while none is held, an "a" goes out as Shift down, the key, Shift up; if it changed nothing,
  // both calls do nothing.
  auto apply = [&](bool restore) {
    if (state == before) return;
    for (const Change& change : restore ? originals : changes) {
      const bool wanted = change.wanted;
      if (injector_.IsHeld(change.modifier) == wanted) continue;
      if (wanted) {
        injector_.Press(change.modifier);
      } else {
        injector_.Release(change.modifier);
      }
    }
  };
  apply(false);
  Send(text, count);
  apply(true);

  // A sleep is a pause already, so no key delay follows it. The test uses the text as it stands
  // after the hook ran.
  const bool sleep = text.size() >= 3 && StartsWith(UpperAscii(text), "{SLEEP");
  if (!sleep && hooks_.key_delay) hooks_.key_delay();
}

void KeyScriptInterpreter::Send(const std::string& text, std::uint32_t count) {
  if (text.size() < 3 || text.front() != '{' || text.back() != '}') {
    TypeText(text);
    return;
  }
  const std::string_view inner = std::string_view(text).substr(1, text.size() - 2);
  const std::string upper = UpperAscii(inner);
  // Must come before FindKeyName, which knows both names as key 10 and would lead to a single key
  // instead of the return and line feed pair.
  if (upper == "NEWLINE" || upper == "NL") {
    for (std::uint32_t n = 0; n < RepeatTimes(count); ++n) SendLineBreak();
  } else if (FindKeyName(inner)) {
    SendNamedKey(inner);
  } else if (StartsWith(inner, "\\")) {
    SendAltKeypadCode(inner.substr(1));
  } else if (StartsWith(upper, "SLEEP")) {
    // For a sleep the count is a time in milliseconds, not a number of repeats; without a number
    // it is 1.
    if (hooks_.sleep) hooks_.sleep(std::min(count, kMaxSleepMs));
  } else {
    TypeText(text);
  }
}

void KeyScriptInterpreter::SendNamedKey(std::string_view text) {
  const CountedToken counted = CutRepeatCount(text);
  std::optional<desktop::VirtualKey> key = FindKeyName(counted.text);
  if (!key && !counted.text.empty()) {
    if (const auto modifier = ModifierOfCharacter(counted.text.front())) {
      key = static_cast<desktop::VirtualKey>(static_cast<int>(*modifier) + 1);
    }
  }
  if (!key) {
    const std::string upper = UpperAscii(counted.text);
    if (upper == "SLEEP" || upper == "NEWLINE" || upper == "NL") return;
    // A text that is no key name is typed out, one KeyEvent per character, as often as its count
    // says within the cap.
    for (std::uint32_t n = 0; n < RepeatTimes(counted.count); ++n) {
      // Alone, '~' is typed; inside a longer text it means ENTER, so "{a~b}" sends a, ENTER, b.
      if (counted.text == "~") {
        KeyEvent("~", false);
        continue;
      }
      for (const char c : counted.text) {
        if (c == '~') {
          KeyEvent("ENTER", true);
        } else {
          KeyEvent(std::string(1, c), false);
        }
      }
    }
    return;
  }
  const std::optional<char> console = ConsoleControlCharacter(*key);
  for (std::uint32_t n = 0; n < RepeatTimes(counted.count); ++n) {
    if (console_mode_ && console) {
      SendConsoleControl(*console);
    } else if (*key == kVkPrintScreen && !injector_.IsHeld(ScriptModifier::kAlt)) {
      injector_.TapKey(*key, kPrintScreenScanCode);
    } else {
      injector_.TapKey(*key);
    }
  }
}

void KeyScriptInterpreter::SendConsoleControl(char character) {
  // Read before Press sets the flag, so Ctrl held from outside stays down afterwards.
  const bool pressed_here = !injector_.IsHeld(ScriptModifier::kCtrl);
  injector_.Press(ScriptModifier::kCtrl);
  injector_.TypeCharacter(static_cast<unsigned char>(character));
  if (pressed_here) injector_.Release(ScriptModifier::kCtrl);
}

void KeyScriptInterpreter::SendLineBreak() {
  if (console_mode_) {
    SendConsoleControl('M');
    SendConsoleControl('J');
  } else {
    injector_.TapKey(kVkReturn);
    injector_.TapKey(kVkLineFeed);
  }
}

void KeyScriptInterpreter::SendAltKeypadCode(std::string_view digits) {
  // Windows gathers the keypad digits while Alt is down and produces the character when Alt goes
  // up, so Alt stays held across all digits.
  const bool pressed_here = !injector_.IsHeld(ScriptModifier::kAlt);
  injector_.Press(ScriptModifier::kAlt);
  for (const char c : digits) {
    if (c >= '0' && c <= '9') injector_.TapKey(KeypadKeyOfDigit(c));
  }
  if (pressed_here) injector_.Release(ScriptModifier::kAlt);
}

void KeyScriptInterpreter::TypeText(std::string_view text) {
  // The cast keeps bytes above 0x7F positive, as TypeCharacter compares them with values such as
  // 0xFB.
  for (const char c : text) injector_.TypeCharacter(static_cast<unsigned char>(c));
}

}  // namespace capture
