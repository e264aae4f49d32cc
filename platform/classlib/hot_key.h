// A hotkey edit of the form models: HotKey, the key as a 16-bit shortcut (bits 0-7 the
// virtual-key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 for none); a change runs
// OnChange.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/control.h"

namespace classlib {

using TShortCut = std::uint16_t;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// The shortcut as the class library writes it: "Shift+", "Ctrl+", "Alt+" in that order, then
// the key's name ("Q", "F5", "PgUp", "Num 7"…); empty for none or a key without a name.
std::string ShortCutToText(TShortCut shortcut);

class THotKey : public TControl {
 public:
  THotKey(std::string name, TShortCut hot_key) : TControl(std::move(name)), hot_key_(hot_key) {}

  TShortCut HotKey() const { return hot_key_; }
  void SetHotKey(TShortCut hot_key);

  TNotifyEvent OnChange;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  // Values outside 16 bits are refused.
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  TShortCut hot_key_;
};

}  // namespace classlib
