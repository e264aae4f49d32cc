/*
 * Translates characters to US-layout keystrokes and virtual keys to scan codes, using constant
 * tables and a few arithmetic ranges. The two lookups are independent, but a caller can feed the
 * key from the first into the second. Neither keeps any state, and each has its own answer for no
 * match: an empty optional for characters, 0 for scan codes.
 */
#include "platform/desktop/us_keyboard_layout.h"

namespace desktop {
namespace {

constexpr VirtualKey kVkBack = 0x08;
constexpr VirtualKey kVkTab = 0x09;
constexpr VirtualKey kVkReturn = 0x0D;
constexpr VirtualKey kVkEscape = 0x1B;
constexpr VirtualKey kVkSpace = 0x20;

// Punctuation keys (the OEM keys) with what they type plain and with Shift.
struct PunctuationKey {
  VirtualKey key;
  char plain;
  char shifted;
};
constexpr PunctuationKey kPunctuationKeys[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
    {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
// What Shift makes of the digit keys 0 to 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct ScanCode {
  VirtualKey key;
  std::uint8_t code;
};
// Several keys share a code, so a scan code alone does not identify the key: 0x2D (Insert) and
// 0x60 (keypad 0) both give 0x52. No entry has code 0, which leaves 0 free to mean not found.
constexpr ScanCode kScanCodes[] = {
    {kVkBack, 0x0E}, {kVkTab, 0x0F}, {kVkReturn, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D},
    {0x12, 0x38},    {0x13, 0x45},   {0x14, 0x3A},      {kVkEscape, 0x01}, {kVkSpace, 0x39},
    {0x21, 0x49},    {0x22, 0x51},   {0x23, 0x4F},      {0x24, 0x47}, {0x25, 0x4B},
    {0x26, 0x48},    {0x27, 0x4D},   {0x28, 0x50},      {0x2C, 0x54}, {0x2D, 0x52},
    {0x2E, 0x53},    {0x5B, 0x5B},   {0x5C, 0x5C},      {0x5D, 0x5D}, {0x60, 0x52},
    {0x61, 0x4F},    {0x62, 0x50},   {0x63, 0x51},      {0x64, 0x4B}, {0x65, 0x4C},
    {0x66, 0x4D},    {0x67, 0x47},   {0x68, 0x48},      {0x69, 0x49}, {0x6A, 0x37},
    {0x6B, 0x4E},    {0x6D, 0x4A},   {0x6E, 0x53},      {0x6F, 0x35}, {0x90, 0x45},
    {0x91, 0x46},    {0xBA, 0x27},   {0xBB, 0x0D},      {0xBC, 0x33}, {0xBD, 0x0C},
    {0xBE, 0x34},    {0xBF, 0x35},   {0xC0, 0x29},      {0xDB, 0x1A}, {0xDC, 0x2B},
    {0xDD, 0x1B},    {0xDE, 0x28},
};
// Scan codes of the letters A to Z, in alphabetical order.
constexpr std::uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

KeyStroke Stroke(VirtualKey key, bool shift = false, bool ctrl = false) {
  return KeyStroke{key, shift, ctrl, false};
}

}  // namespace

std::optional<KeyStroke> UsLayoutKeyForCharacter(unsigned char character) {
  // Letter keys carry the codes of the capital letters, so 'a' becomes key 'A' without Shift and
  // 'A' the same key with it.
  if (character >= 'a' && character <= 'z') return Stroke('A' + (character - 'a'));
  if (character >= 'A' && character <= 'Z') return Stroke(character, true);
  if (character >= '0' && character <= '9') return Stroke(character);
  // The position in the string is the digit: '!' stands at 1 and gives Shift+1. Stopping at 10
  // keeps the string's closing null from matching character 0.
  for (int digit = 0; digit < 10; ++digit) {
    if (kShiftedDigits[digit] == static_cast<char>(character)) return Stroke('0' + digit, true);
  }
  for (const PunctuationKey& key : kPunctuationKeys) {
    if (key.plain == static_cast<char>(character)) return Stroke(key.key);
    if (key.shifted == static_cast<char>(character)) return Stroke(key.key, true);
  }
  switch (character) {
    case ' ': return Stroke(kVkSpace);
    case '\b': return Stroke(kVkBack);
    case '\t': return Stroke(kVkTab);
    case '\r': return Stroke(kVkReturn);
    case '\n': return Stroke(kVkReturn, false, true);  // a line feed is Ctrl+Enter
    case 0x1B: return Stroke(kVkEscape);
    case 0x1C: return Stroke(0xDC, false, true);
    case 0x1D: return Stroke(0xDD, false, true);
    case 0x7F: return Stroke(kVkBack, false, true);
    default: break;
  }
  // The other control characters are Ctrl with their letter.
  if (character >= 1 && character <= 26) return Stroke('A' + (character - 1), false, true);
  // Reached by 0, 0x1E, 0x1F and the bytes from 0x80 up.
  return std::nullopt;
}

std::uint8_t UsLayoutScanCode(VirtualKey key) {
  if (key >= 'A' && key <= 'Z') return kLetterScanCodes[key - 'A'];
  // The codes follow the key row, where 0 stands after 9: '1' gives 0x02, '9' gives 0x0A, and '0'
  // needs its own line for 0x0B.
  if (key >= '1' && key <= '9') return static_cast<std::uint8_t>(0x02 + (key - '1'));
  if (key == '0') return 0x0B;
  if (key >= 0x70 && key <= 0x79) return static_cast<std::uint8_t>(0x3B + (key - 0x70));  // F1-F10
  // F11 and F12 do not continue the F1 to F10 run, so they are given singly.
  if (key == 0x7A) return 0x57;
  if (key == 0x7B) return 0x58;
  if (key >= 0x7C && key <= 0x87) return static_cast<std::uint8_t>(0x64 + (key - 0x7C));  // F13-F24
  for (const ScanCode& entry : kScanCodes) {
    if (entry.key == key) return entry.code;
  }
  return 0;
}

}  // namespace desktop
