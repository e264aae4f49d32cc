// Which window a dialog stays above, through Qt on a virtual display of the test's own: the
// options dialog opened from the spelling dialog has the spelling dialog's window as its
// transient parent (the window manager reads it as WM_TRANSIENT_FOR), the folder picker opened from the options dialog has the options dialog's,
// and an options dialog opened without an owner has none. A screenshot of the options dialog
// over the spelling dialog goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/classlib/edit_control.h"
#include "platform/desktop/message_box.h"
#include "spell_on_xvfb.h"
#include "spell/orto_spell.h"

// After Qt's headers: Xlib's macros would rename names in them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using testing_support::VisibleTopLevel;

class QuietBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string&, const std::string&, desktop::MessageBoxButtons) override {}
};

class DialogOwnerOnXvfb : public testing_support::SpellOnXvfb {
 protected:
  // The window the top-level's window is transient for; null when it has none.
  static QWindow* TransientParentOf(const QWidget& top) {
    const QWindow* handle = top.windowHandle();
    return handle != nullptr ? handle->transientParent() : nullptr;
  }

  // The X window the desktop is told the top-level's window is transient for; 0 for none.
  unsigned long TransientForHintOf(const QWidget& top) const {
    Display* display = XOpenDisplay(server_->display_name().c_str());
    if (display == nullptr) return 0;
    Window above = 0;
    if (XGetTransientForHint(display, static_cast<Window>(top.winId()), &above) == 0) above = 0;
    XCloseDisplay(display);
    return above;
  }
};

TEST_F(DialogOwnerOnXvfb, DialogsOpenedFromADialogStayAboveIt) {
  spell::TOrtoSpell& spell = StartSpell();
  spell.FolderDialogs = &platform_->FileDialogAccess();
  QuietBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  classlib::TEditControl edit;
  edit.SetClientOriginOnScreen({40, 40});
  edit.SetText("The qick fox");

  QWindow* spelling_window = nullptr;
  QWindow* options_parent = nullptr;
  QWindow* options_window = nullptr;
  unsigned long spelling_id = 0;
  unsigned long options_hint = 0;
  QWindow* picker_parent = nullptr;
  bool picker_shown = false;
  bool screenshot_saved = false;
  testing_support::WhenTopLevelShows("TSpellDialogV4", [&](QWidget& spelling) {
    spelling_window = spelling.windowHandle();
    spelling_id = spelling.winId();
    testing_support::WhenTopLevelShows("TSpellCheckConfigDialogV4", [&](QWidget& options) {
      options_window = options.windowHandle();
      options_parent = TransientParentOf(options);
      testing_support::WhenTopLevelShows("QvnFileDialog", [&](QWidget& picker) {
        picker_shown = true;
        picker_parent = TransientParentOf(picker);
        static_cast<QDialog&>(picker).reject();
      });
      testing_support::WhenHolds([widget = &options] { return testing_support::ShownOnScreen(*widget); },
                                 [&, widget = &options, owner = &spelling] {
        options_hint = TransientForHintOf(*widget);
        screenshot_saved =
            ShootAreaWhenStill(widget->frameGeometry().united(owner->frameGeometry()),
                               "quillvane_options_over_spelling_dialog.png");
        // Its picker runs modally inside this click; the options dialog closes after it.
        Press(*widget, "LocateDictionariesButton");
        static_cast<QDialog*>(widget)->reject();
      }, "the options dialog did not show");
    });
    testing_support::WhenHolds([widget = &spelling] { return testing_support::ShownOnScreen(*widget); },
                               [widget = &spelling] {
      // The options dialog runs modally inside this click; the check is cancelled after it.
      Press(*widget, "OptionsButton");
      Press(*widget, "CancelButton");
    }, "the spelling dialog did not show");
  });
  spell.CheckWindowControl(edit, spell::scmWholeText);

  ASSERT_NE(spelling_window, nullptr);
  ASSERT_NE(options_window, nullptr);
  EXPECT_EQ(options_parent, spelling_window);
  EXPECT_NE(spelling_id, 0u);
  EXPECT_EQ(options_hint, spelling_id);
  EXPECT_TRUE(picker_shown);
  EXPECT_EQ(picker_parent, options_window);
  EXPECT_TRUE(screenshot_saved);
  EXPECT_FALSE(spell.CheckRunning());
  EXPECT_TRUE(PumpUntil([] {
    return VisibleTopLevel("TSpellDialogV4") == nullptr &&
           VisibleTopLevel("TSpellCheckConfigDialogV4") == nullptr;
  })) << "a dialog stayed shown";
}

TEST_F(DialogOwnerOnXvfb, ADialogWithoutOwnerStaysAboveNoWindow) {
  spell::TOrtoSpell& spell = StartSpell();
  bool shown = false;
  QWindow* parent = nullptr;
  testing_support::WhenTopLevelShows("TSpellCheckConfigDialogV4", [&](QWidget& options) {
    shown = true;
    parent = TransientParentOf(options);
    static_cast<QDialog&>(options).reject();
  });
  spell.DoShowConfigDialog();

  EXPECT_TRUE(shown);
  EXPECT_EQ(parent, nullptr);
}

}  // namespace
