// A font button of the form models: a button that stands for a font the user picks. Its
// Font's published properties are Charset, Color, Height, Name, Orientation, Pitch, Size and
// Style ("Font.Size"); Height is the size in pixels at 96 pixels per inch, negative, as the
// class library gives it, and setting it sets the size. A change runs OnChange.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/classlib/control.h"
#include "platform/classlib/font.h"

namespace classlib {

inline constexpr std::int32_t kDefaultCharset = 1;

class TFontButton : public TControl {
 public:
  TFontButton(std::string name, TFont font) : TControl(std::move(name)), font_(std::move(font)) {}

  const TFont& Font() const { return font_; }
  void SetFont(TFont font);
  std::int32_t Charset() const { return charset_; }
  std::int32_t Orientation() const { return orientation_; }

  TNotifyEvent OnChange;

  // The font dialog, starting with the button's font; nothing when the user cancels. Unset:
  // always cancelled. The view gives the desktop's dialog.
  std::function<std::optional<TFont>(const TFont& start)> FontDialog;
  // The user's click: the font dialog; a font chosen there becomes the button's font, then
  // OnFontChosen runs. Nothing while the button cannot be used.
  void Click();
  TNotifyEvent OnFontChosen;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  // Refuses sizes outside 1..1638 points, unknown pitches and style names, and other kinds.
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  TFont font_;
  std::int32_t charset_ = kDefaultCharset;
  std::int32_t orientation_ = 0;
};

}  // namespace classlib
