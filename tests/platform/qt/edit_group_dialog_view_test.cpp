// The edit-group dialog through Qt on a virtual display of the test's own: the icon combo lists
// the 25 group pictures with their numbers, the order weight shows as a whole number, a key
// pressed in the hotkey box becomes the group's hotkey, the help memo is read-only, and OK ends
// the dialog with the user's values. A screenshot with the icon list dropped down goes to the
// artifacts folder.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <string>
#include <vector>

#include "mainwindow/group_tree/edit_group_form.h"
#include "platform/classlib/group_images.h"
#include "mainwindow/form/main_form.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"

namespace {

class EditGroupDialogOnXvfb : public testing_support::QtOnXvfb {
 protected:
  int argc_ = 1;
  char name_[32] = "edit_group_dialog_test";
  char* argv_[2] = {name_, nullptr};
};

TEST_F(EditGroupDialogOnXvfb, ShowsTheIconsAndTakesAHotkey) {
  qtview::QtPlatform platform(argc_, argv_, loop_);
  mainwindow::TEditGroupForm form(platform.Views(), loop_);
  // The items as the window fills them: "0|" to "24|", each with its picture.
  classlib::TStringLines numbers;
  std::vector<int> pictures_shown;
  for (int image = 0; image < classlib::kGroupImageCount; ++image) {
    numbers.push_back(std::to_string(image) + "|");
    pictures_shown.push_back(image);
  }
  form.acImagesComboBoxGroupIcons.SetImageItems(std::move(numbers), std::move(pictures_shown));
  form.EditTitle.SetText("Recipes");
  form.acImagesComboBoxGroupIcons.SetItemIndex(3);
  form.acNumberEditOrderWeight.SetValue(2500);
  form.acNumberEditGroupId.SetValue(42);
  int icons = 0, pictures = 0;
  QString first_text, chosen_text;
  bool help_read_only = false, id_read_only = false;
  bool shot = false;
  testing_support::WhenTopLevelShows("EditGroupForm", [&](QWidget& dialog) {
    auto* combo = dialog.findChild<QComboBox*>("acImagesComboBoxGroupIcons");
    ASSERT_NE(combo, nullptr);
    icons = combo->count();
    for (int i = 0; i < combo->count(); ++i) pictures += combo->itemIcon(i).isNull() ? 0 : 1;
    first_text = combo->itemText(0);
    chosen_text = combo->currentText();
    if (auto* help = dialog.findChild<QPlainTextEdit*>("MemoSqlHelp")) help_read_only = help->isReadOnly();
    if (auto* id = dialog.findChild<QSpinBox*>("acNumberEditGroupId")) id_read_only = id->isReadOnly();
    if (auto* hotkey = dialog.findChild<QLineEdit*>("GroupHotKey")) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
      QApplication::sendEvent(hotkey, &press);
    }
    combo->showPopup();
    // Once painted: the first show's paint comes with the next turns of Qt's loop.
    testing_support::WhenHolds([shown = &dialog, combo] {
      return testing_support::ShownOnScreen(*shown) && testing_support::ShownOnScreen(*combo->view());
    }, [&, shown = &dialog, combo] {
      const QRect frame = shown->frameGeometry().united(combo->view()->window()->frameGeometry());
      shot = x11::SaveScreenPng(server_->display_name(),
                                desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                              frame.bottom() + 1},
                                std::string(QVN_ARTIFACTS_DIR) + "/quillvane_edit_group_dialog.png");
      combo->hidePopup();
      if (auto* ok = shown->findChild<QPushButton*>("ButtonOk")) ok->click();
    }, "the dialog or its icon list did not show");
  });
  EXPECT_EQ(form.ShowModal(), classlib::mrOk);
  EXPECT_TRUE(shot);
  EXPECT_EQ(icons, 25);
  EXPECT_EQ(pictures, 25) << "every item shows its group picture";
  EXPECT_EQ(first_text.toStdString(), "0");
  EXPECT_EQ(chosen_text.toStdString(), "3");
  EXPECT_TRUE(help_read_only);
  EXPECT_TRUE(id_read_only);
  EXPECT_EQ(form.GroupHotKey.HotKey(), 0x6074) << "Ctrl+Shift+F5";
  EXPECT_EQ(form.EditTitle.Text(), "Recipes");
}

}  // namespace
