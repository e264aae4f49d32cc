// The shared colour palette: which button a colour presses, choosing a colour for the picker
// that opened it (once: the same colour again raises nothing), the custom colour through the
// colour dialog, and the drop-down's place at the screen's edges.
#include <gtest/gtest.h>

#include "platform/classlib/color_picker_form.h"

namespace classlib {
namespace {

TEST(ColorPickerFormTest, AColourPressesItsButtonOrTheCustomOne) {
  struct Row {
    const char* name;
    TColor color;
    int pressed;
  };
  // Buttons of the first table run eight to a row from number 1, so 0x0000C0 at 19 = 2 * 8 + 3 is
  // the third one in the third row. System colours are matched by their own TColor value, not by
  // the RGB they stand for.
  const Row rows[] = {{"first standard", 0x000000, 1},
                      {"standard in the third row", 0x0000C0, 19},
                      {"white", 0xFFFFFF, 50},
                      {"system window colour", clWindow, 81},
                      {"system button face", clBtnFace, 61},
                      {"outside both tables", 0x123456, TColorPickerForm::kCustomButton}};
  TColorPickerForm form;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One form serves all rows, so each call must also release the button the row before it
    // pressed.
    form.SetPickColor(row.color);
    EXPECT_EQ(form.PressedButton(), row.pressed);
    // For the last row this shows that the custom button takes over the colour that neither table
    // has.
    EXPECT_EQ(form.Buttons()[static_cast<std::size_t>(row.pressed)].SqareColor, row.color);
  }
}

TEST(ColorPickerFormTest, ButtonsSitOnTheirGrid) {
  TColorPickerForm form;
  EXPECT_EQ(form.Buttons()[1].Bounds, (TRect{5, 5, 25, 25}));
  EXPECT_EQ(form.Buttons()[9].Bounds, (TRect{5, 25, 25, 45}));
  // Eight buttons of 20 pixels from x = 5 end at 165; the system colours start 5 pixels further
  // on.
  EXPECT_EQ(form.Buttons()[57].Bounds, (TRect{170, 5, 190, 25}));
  EXPECT_EQ(form.Buttons()[57].Hint, "Active Border");
  EXPECT_EQ(form.Buttons()[83].Hint, "Window Text");
  EXPECT_EQ(form.Buttons()[0].Bounds, (TRect{5, 150, 25, 170}));
}

TEST(ColorPickerFormTest, ChoosingSetsThePickerOnceAndCloses) {
  TColorPickerForm form;
  TColorPickCombo combo("ColorPickCombo_GridBackground", clWindow);
  int changes = 0;
  combo.OnChange = [&](TComponent&) { ++changes; };
  const TRect screen{0, 0, 1024, 768};
  form.DropDown(combo, TRect{100, 100, 139, 122}, screen);
  ASSERT_TRUE(form.Visible());
  // The form opens with the picker's current colour pressed, here clWindow.
  EXPECT_EQ(form.PressedButton(), 81);
  form.BtnClick(27);  // 0x0000FF
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(combo.ActiveColor(), 0x0000FF);
  EXPECT_EQ(changes, 1);
  form.DropDown(combo, TRect{100, 100, 139, 122}, screen);
  EXPECT_EQ(form.PressedButton(), 27);
  // The picker already holds 0x0000FF, so this click leaves the count at 1.
  form.BtnClick(27);
  EXPECT_EQ(changes, 1);
}

TEST(ColorPickerFormTest, TheColourDialogGivesTheCustomColourAndKeepsTheFormOpen) {
  TColorPickerForm form;
  TColorPickCombo combo("c", clBlack);
  bool open_while_dialog = false;
  // Stands in for the dialog and runs inside OtherBtnClick, so the flag is set once that call
  // returns. The form must outlast the Deactivate here and close only after the colour is taken.
  form.ColorDialog = [&](TColor) -> std::optional<TColor> {
    form.Deactivate();  // the dialog takes the activation
    open_while_dialog = form.Visible();
    return 0x336699;
  };
  form.DropDown(combo, TRect{0, 0, 39, 22}, TRect{0, 0, 800, 600});
  form.OtherBtnClick();
  EXPECT_TRUE(open_while_dialog);
  EXPECT_EQ(combo.ActiveColor(), 0x336699);
  EXPECT_EQ(form.PressedButton(), TColorPickerForm::kCustomButton);
  EXPECT_FALSE(form.Visible());
}

TEST(ColorPickerFormTest, TheDropDownStaysOnTheScreen) {
  struct Row {
    const char* name;
    TRect combo;
    TRect expected;
  };
  const TRect screen{0, 0, 800, 600};
  // The form measures 255 by 177. At the right edge 700 + 255 passes 800, so left becomes 800 -
  // 255 = 545. At the bottom 522 + 177 passes 600, so the form opens above the picker, from 500 -
  // 177 = 323 down to 500.
  const Row rows[] = {{"room below", {100, 100, 139, 122}, {100, 122, 355, 299}},
                      {"at the right edge", {700, 100, 739, 122}, {545, 122, 800, 299}},
                      {"at the bottom", {100, 500, 139, 522}, {100, 323, 355, 500}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TColorPickerForm form;
    TColorPickCombo combo("c", clBlack);
    form.DropDown(combo, row.combo, screen);
    EXPECT_EQ(form.Bounds(), row.expected);
  }
}

}  // namespace
}  // namespace classlib
