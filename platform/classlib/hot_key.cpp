/*
 * Turns a 16-bit shortcut into text and holds the shortcut of the edit. A property write is
 * checked and then goes through SetHotKey like a direct call, so OnChange runs under the same
 * condition for both.
 */
#include "hot_key.h"

#include <string>

namespace classlib {
namespace {

// Names of the keys that are not a letter, digit or function key.
struct NamedKey {
  std::uint8_t key;
  const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {0x08, "BkSp"},  {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},   {0x20, "Space"},
    {0x21, "PgUp"},  {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},
    {0x26, "Up"},    {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},   {0x2E, "Del"},
    {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6E, "Num ."}, {0x6F, "Num /"},
};

std::string KeyName(std::uint8_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    return std::string(1, static_cast<char>(key));
  }
  // The digits of the numeric pad, 0x67 giving "Num 7"; the next range runs from F1 (0x70) to F24
  // (0x87).
  if (key >= 0x60 && key <= 0x69) return "Num " + std::to_string(key - 0x60);
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return named.name;
  }
  return {};
}

}  // namespace

std::string ShortCutToText(TShortCut shortcut) {
  const std::string key = KeyName(static_cast<std::uint8_t>(shortcut & 0xFF));
  // Modifiers without a named key give no text at all: 0x2000 is empty, while 0x6041 gives
  // "Shift+Ctrl+A".
  if (key.empty()) return {};
  std::string text;
  if ((shortcut & scShift) != 0) text += "Shift+";
  if ((shortcut & scCtrl) != 0) text += "Ctrl+";
  if ((shortcut & scAlt) != 0) text += "Alt+";
  return text + key;
}

void THotKey::SetHotKey(TShortCut hot_key) {
  if (hot_key == hot_key_) return;
  // Stored before the event, so a handler reads the new key, and setting the same key again from
  // it ends at the test above.
  hot_key_ = hot_key;
  if (OnChange) OnChange(*this);
}

std::optional<TPropertyValue> THotKey::GetPropertyValue(std::string_view path) const {
  if (IsProperty(path, "HotKey")) return std::int64_t{hot_key_};
  return std::nullopt;
}

bool THotKey::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  const std::int64_t* number = std::get_if<std::int64_t>(&value);
  // The range is tested before the cast, which would otherwise cut 0x10041 to 0x0041.
  if (!IsProperty(path, "HotKey") || number == nullptr || *number < 0 || *number > 0xFFFF) {
    return false;
  }
  SetHotKey(static_cast<TShortCut>(*number));
  return true;
}

}  // namespace classlib
