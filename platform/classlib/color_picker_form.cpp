/*
 * Models the drop-down palette: the constructor lays out the buttons once, and DropDown then
 * places the form by a picker and presses the button of its colour. A click writes the button's
 * colour to that picker and closes the form. The colour dialog's result takes the same path,
 * through the custom button.
 */
#include "platform/classlib/color_picker_form.h"

#include <optional>

namespace classlib {
namespace {

// Class-library colour values (0x00BBGGRR), eight a row.
constexpr TColor kStandardColors[TColorPickerForm::kStandardCount] = {
    0x000000, 0x808080, 0x000040, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040,
    0x202020, 0x909090, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0x303030, 0xA0A0A0, 0x0000C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000, 0xC000C0,
    0x404040, 0xB0B0B0, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF,
    0x505050, 0xC0C0C0, 0x4040FF, 0x40FFFF, 0x40FF40, 0xFFFF40, 0xFF4040, 0xFF40FF,
    0x606060, 0xD0D0D0, 0x8080FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF,
    0x707070, 0xFFFFFF, 0xC0C0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF,
};

struct PickerSystemColor {
  std::uint32_t index;
  const char* hint;
};

constexpr PickerSystemColor kPickerSystemColors[TColorPickerForm::kSystemCount] = {
    {10, "Active Border"}, {2, "Active Caption"}, {12, "Application Workspace"},
    {1, "Background"}, {15, "Button Face"}, {20, "Button Highlight"}, {16, "Button Shadow"},
    {18, "ButtonText"}, {9, "Caption Text"}, {27, "Gradient active Caption"},
    {28, "Gradient inactive Caption"}, {17, "Gray Text"}, {13, "Highlight"},
    {14, "Highlight Text"}, {11, "Inactive Border"}, {3, "Inactive Caption"},
    {19, "Inactive Caption Text"}, {24, "Info Back"}, {23, "Info Text"}, {4, "Menu"},
    {7, "Menu Text"}, {0, "Scroll Bar"}, {21, "3D Shadow"}, {22, "3D Light"}, {5, "Window"},
    {6, "Window Frame"}, {8, "Window Text"},
};

// A system colour is its index with the high byte set, so it follows the colour scheme.
constexpr TColor SystemColorValue(std::uint32_t index) {
  // The cast makes the value negative, the same form clBtnFace and its siblings have, so the two
  // compare equal.
  return static_cast<TColor>(0xFF000000u | index);
}

constexpr std::int32_t kButtonSize = 20;

}  // namespace

TColorPickerForm::TColorPickerForm() {
  for (int i = 1; i <= kStandardCount; ++i) {
    // Button 10 has offset 9, so it sits in column 1 of row 1, at x 25 and y 25.
    const std::int32_t x = ((i - 1) % 8) * kButtonSize + 5;
    const std::int32_t y = ((i - 1) / 8) * kButtonSize + 5;
    buttons_[static_cast<std::size_t>(i)] = {kStandardColors[i - 1], "",
                                             {x, y, x + kButtonSize, y + kButtonSize}};
  }
  for (int j = 1; j <= kSystemCount; ++j) {
    // The system block starts at x 170, right of the eight standard columns, which end at 165. For
    // j = 6 the button is number 62, at x 190 and y 25.
    const std::int32_t x = ((j - 1) % 4) * kButtonSize + 170;
    const std::int32_t y = ((j - 1) / 4) * kButtonSize + 5;
    const PickerSystemColor& system = kPickerSystemColors[j - 1];
    buttons_[static_cast<std::size_t>(kFirstSystem + j - 1)] = {
        SystemColorValue(system.index), system.hint, {x, y, x + kButtonSize, y + kButtonSize}};
  }
  buttons_[kCustomButton] = {clBlack, "Custom Color, from standard Windows Color Dialogue",
                             {5, 150, 5 + kButtonSize, 150 + kButtonSize}};
}

void TColorPickerForm::SetPickColor(TColor color) {
  // The search skips the custom button, which may still hold an earlier colour. Values are
  // compared unresolved, so clBtnFace presses its system button while a plain 0xF0F0F0 goes to the
  // custom one.
  for (int i = kFirstStandard; i < kButtonCount; ++i) {
    if (buttons_[static_cast<std::size_t>(i)].SqareColor == color) {
      pressed_ = i;
      return;
    }
  }
  buttons_[kCustomButton].SqareColor = color;
  pressed_ = kCustomButton;
}

void TColorPickerForm::DropDown(TColorPickCombo& combo, const TRect& combo_on_screen,
                                const TRect& screen) {
  std::int32_t left = combo_on_screen.Left;
  std::int32_t top = combo_on_screen.Bottom;
  // With the screen ending at 1920, a picker at 1800 would need 2055, so the form moves left to
  // 1665.
  if (left + kWidth > screen.Right) left = screen.Right - kWidth;
  if (top + kHeight > screen.Bottom) top = combo_on_screen.Top - kHeight;
  bounds_ = {left, top, left + kWidth, top + kHeight};
  // Close leaves this pointer set, so the picker must live for as long as buttons can be clicked.
  combo_ = &combo;
  SetPickColor(combo.ActiveColor());
  visible_ = true;
}

void TColorPickerForm::BtnClick(int button) {
  if (button < 0 || button >= kButtonCount) return;
  pressed_ = button;
  // The picker's OnChange runs inside this call, while the form still counts as visible.
  if (combo_ != nullptr) combo_->SetActiveColor(buttons_[static_cast<std::size_t>(button)].SqareColor);
  Close();
}

void TColorPickerForm::OtherBtnClick() {
  if (!ColorDialog) return;
  // The dialog may take the activation from the form; while this flag is set, Deactivate leaves
  // the form open.
  dialog_open_ = true;
  const std::optional<TColor> chosen = ColorDialog(buttons_[kCustomButton].SqareColor);
  dialog_open_ = false;
  // Cancelling keeps the custom colour, the pressed button and the picker as they were.
  if (!chosen) return;
  buttons_[kCustomButton].SqareColor = *chosen;
  BtnClick(kCustomButton);
}

void TColorPickerForm::Deactivate() {
  if (!dialog_open_) Close();
}

}  // namespace classlib
