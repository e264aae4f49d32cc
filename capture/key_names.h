// The fixed tables of keystroke scripts: the 88 key names with their virtual keys (first match
// wins, in the table's order), the modifier characters, the console control keys and the
// numeric keypad digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop/keyboard.h"

namespace capture {

// "+^%!": Shift, Ctrl, Alt, and Ctrl with Alt, in that order.
inline constexpr std::string_view kModifierCharacters = "+^%!";
enum class ScriptModifier { kShift = 0, kCtrl = 1, kAlt = 2, kCtrlAlt = 3 };

// A copy with a..z raised; every other byte stays.
std::string UpperAscii(std::string_view text);

// The modifier a character stands for; nothing for other characters.
std::optional<ScriptModifier> ModifierOfCharacter(char character);

// The key of a name, looked up after upper-casing and trimming; nothing for an unknown name.
std::optional<desktop::VirtualKey> FindKeyName(std::string_view name);
// One of the names, or a text that begins with a modifier character.
bool IsKeyName(std::string_view text);

// In console mode these keys go as Ctrl with a character: the character; nothing otherwise.
std::optional<char> ConsoleControlCharacter(desktop::VirtualKey key);

// The numeric keypad key of a decimal digit character.
desktop::VirtualKey KeypadKeyOfDigit(char digit);

}  // namespace capture
