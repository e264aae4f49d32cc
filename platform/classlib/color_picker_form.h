// TColorPickerForm, the drop-down palette the colour pickers share, as a model: 84 colour
// buttons (0 the custom colour, 1..56 the standard colours eight a row, 57..83 the system
// colours four a row, each following the user's colour scheme), one pressed at a time; it
// drops down under the picker that opened it and sets that picker's colour when a button is
// chosen. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/classlib/color.h"
#include "platform/classlib/color_pick_combo.h"
#include "platform/classlib/rect.h"

namespace classlib {

// One colour button: its colour, its hint and its place on the form.
struct TColBtn {
  TColor SqareColor = clBlack;
  std::string Hint;
  TRect Bounds;
};

class TColorPickerForm {
 public:
  static constexpr int kCustomButton = 0;
  static constexpr int kFirstStandard = 1;
  static constexpr int kStandardCount = 56;
  static constexpr int kFirstSystem = 57;
  static constexpr int kSystemCount = 27;
  static constexpr int kButtonCount = 84;
  static constexpr std::int32_t kWidth = 255;
  static constexpr std::int32_t kHeight = 177;

  TColorPickerForm();

  const std::array<TColBtn, kButtonCount>& Buttons() const { return buttons_; }
  // The pressed button; -1 for none.
  int PressedButton() const { return pressed_; }
  // Presses the first standard or system button of the colour; else the custom button takes
  // the colour and is pressed.
  void SetPickColor(TColor color);

  // Drops down for the picker whose screen rectangle is given: under it, moved left to end at
  // the screen's right edge, or above it when it would leave the screen at the bottom.
  void DropDown(TColorPickCombo& combo, const TRect& combo_on_screen, const TRect& screen);
  bool Visible() const { return visible_; }
  const TRect& Bounds() const { return bounds_; }
  // A colour button chosen: the picker takes its colour and the form closes.
  void BtnClick(int button);
  // The "other colours" button: the colour dialog opens; a colour chosen there becomes the
  // custom colour and is chosen. The form stays open meanwhile.
  void OtherBtnClick();
  // Losing activation (not while the colour dialog is open) and Escape close the form.
  void Deactivate();
  void Close() { visible_ = false; }

  // The colour dialog; nothing when cancelled. Unset: always cancelled.
  std::function<std::optional<TColor>(TColor start)> ColorDialog;

 private:
  std::array<TColBtn, kButtonCount> buttons_;
  int pressed_ = -1;
  bool visible_ = false;
  bool dialog_open_ = false;
  TRect bounds_{0, 0, kWidth, kHeight};
  TColorPickCombo* combo_ = nullptr;
};

}  // namespace classlib
