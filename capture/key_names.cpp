/*
 * Resolves the names and characters of keystroke scripts to virtual keys and modifiers.
 * FindKeyName trims and upper-cases a name, then tries the fixed table, the numbered F and NUMPAD
 * names worked out by rule, and last the keypad table. IsKeyName builds on it and also accepts a
 * text led by a modifier character. Nothing here keeps state between calls.
 */
#include "capture/key_names.h"

#include <array>

#include "util/kv_text.h"

namespace capture {
namespace {

struct KeyName {
  std::string_view name;
  desktop::VirtualKey key;
};

// The order matters only for the first match; every name is distinct.
constexpr KeyName kFixedKeyNames[] = {
    {"BACKSPACE", 8},   {"BS", 8},          {"BKSP", 8},        {"BELL", 7},
    {"RIGHTWIN", 92},   {"LEFTWIN", 91},    {"START", 91},      {"APPS", 93},
    {"CONTEXT", 93},    {"PAUSE", 19},      {"BREAK", 3},       {"CANCEL", 3},
    {"CAPSLOCK", 20},   {"CAPS", 20},       {"DELETE", 46},     {"DEL", 46},
    {"DOWN", 40},       {"END", 35},        {"ENTER", 13},      {"RETURN", 13},
    {"ESCAPE", 27},     {"ESC", 27},        {"FF", 12},         {"HELP", 47},
    {"HOME", 36},       {"INSERT", 45},     {"INS", 45},        {"LEFT", 37},
    {"NEWLINE", 10},    {"NL", 10},         {"NUMLOCK", 144},   {"PGDN", 34},
    {"PAGEDOWN", 34},   {"NEXT", 34},       {"PGUP", 33},       {"PAGEUP", 33},
    {"PRIOR", 33},      {"PRINTSCREEN", 44}, {"PRTSC", 44},     {"RIGHT", 39},
    {"SCROLLLOCK", 145}, {"SCRLK", 145},    {"TAB", 9},         {"UP", 38},
};
// After F1 to F24 and NUMPAD0 to NUMPAD9. "NUMPADMUTIPLY" is spelt so: scripts use that name.
constexpr KeyName kKeypadKeyNames[] = {
    {"NUMPADMUTIPLY", 106}, {"NUMPAD*", 106},       {"NUMPADADD", 107}, {"NUMPAD+", 107},
    {"NUMPADSUBTRACT", 109}, {"NUMPAD-", 109},      {"NUMPADDECIMAL", 110},
    {"NUMPAD.", 110},       {"NUMPADDIVIDE", 111}, {"NUMPAD/", 111},
};

constexpr desktop::VirtualKey kVkF1 = 112;
constexpr desktop::VirtualKey kVkNumpad0 = 96;

// "F1".."F24" and "NUMPAD0".."NUMPAD9".
std::optional<desktop::VirtualKey> NumberedKey(std::string_view name) {
  // Returns the number behind the prefix, or nothing unless the rest is one or two digits without
  // a leading zero and at most last. "F12" gives 12; "F", "F05" and "F25" give nothing.
  auto number_after = [&](std::string_view prefix, int last) -> std::optional<int> {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return {};
    const std::string_view digits = name.substr(prefix.size());
    // A lone 0 must pass for NUMPAD0. The limit of two digits also keeps value from overflowing.
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return {};
    int value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return {};
      value = value * 10 + (c - '0');
    }
    if (value > last) return {};
    return value;
  };
  // "F0" passes number_after and is turned away here. "F1" gives 112 + 1 - 1 = 112 and "F24" gives
  // 135.
  if (const auto f = number_after("F", 24); f && *f >= 1) {
    return static_cast<desktop::VirtualKey>(kVkF1 + *f - 1);
  }
  if (const auto n = number_after("NUMPAD", 9)) {
    return static_cast<desktop::VirtualKey>(kVkNumpad0 + *n);
  }
  return std::nullopt;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::optional<ScriptModifier> ModifierOfCharacter(char character) {
  const std::size_t index = kModifierCharacters.find(character);
  if (index == std::string_view::npos) return std::nullopt;
  // The position in kModifierCharacters is the enum value, so the two must keep the same order:
  // '%' is at 2, which is kAlt.
  return static_cast<ScriptModifier>(index);
}

std::optional<desktop::VirtualKey> FindKeyName(std::string_view name) {
  const std::string upper = UpperAscii(util::TrimSpaceAndControls(name));
  for (const KeyName& entry : kFixedKeyNames) {
    if (entry.name == upper) return entry.key;
  }
  // "NUMPAD7" ends here with 96 + 7 = 103, while "NUMPAD+" fails the digit test and goes on to the
  // keypad table.
  if (const auto numbered = NumberedKey(upper)) return numbered;
  for (const KeyName& entry : kKeypadKeyNames) {
    if (entry.name == upper) return entry.key;
  }
  return std::nullopt;
}

bool IsKeyName(std::string_view text) {
  // Only the first character is looked at, so "+abc" passes although FindKeyName has no such name.
  if (!text.empty() && ModifierOfCharacter(text.front())) return true;
  return FindKeyName(text).has_value();
}

// Each character is the ASCII control code plus 64: 13 + 64 = 77 is 'M', and 27 + 64 = 91 is '['.
std::optional<char> ConsoleControlCharacter(desktop::VirtualKey key) {
  switch (key) {
    case 7: return 'G';
    case 3: return 'C';
    case 13: return 'M';
    case 27: return '[';
    case 12: return 'L';
    case 10: return 'J';
    case 9: return 'I';
    default: return std::nullopt;
  }
}

// There is no range check; the caller must pass '0' to '9', as SendAltKeypadCode does by skipping
// other characters.
desktop::VirtualKey KeypadKeyOfDigit(char digit) {
  return static_cast<desktop::VirtualKey>(kVkNumpad0 + (digit - '0'));
}

}  // namespace capture
