// The quick-paste menus through Qt on a virtual display of the test's own, the program's main
// window running in this process: the tray's left click opens the quick-paste menu as a mapped
// popup window, the hotkey's menu runs modally with self-filling group submenus, and picking a
// clip by its accelerator key pastes it into the window the user came from, also with Ctrl held
// in either menu; a right click on a clip, or its key with Shift held, opens that clip's choices
// instead. Screenshots of the open menus go to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QMouseEvent>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "qt_on_xvfb.h"
#include "support/image_files.h"
#include "support/temp_dir.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/clock.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
// Xlib last: its macros would break the headers above.
#include "../../mainwindow/paste_target_window.h"
#include "qt_program.h"

namespace {

// A clip of the quick group; a picture clip (format 1) names its file, any clip may name the
// program it came from.
struct ClipSource {
  std::int32_t format_num = 0;
  std::string file_list{};
  std::string application_path{};
};

void AddRecentClip(mainwindow::TMainForm& main, const std::string& text, double minutes_ago,
                   std::int32_t parent = 4, const ClipSource& source = {}) {
  dbc::TLEDRATable& clips = main.Store()->TableClips;
  clips.Append();
  clips.FieldByName("ParentId").SetAsInteger(parent);
  clips.FieldByName("ClipText").SetAsString(text);
  clips.FieldByName("ClipFormatNum").SetAsInteger(source.format_num);
  clips.FieldByName("FileList").SetAsString(source.file_list);
  clips.FieldByName("FullApplicationPath").SetAsString(source.application_path);
  const double when = main.GetCurrentDateTime() - minutes_ago / (24 * 60);
  clips.FieldByName("CreationDateTime").SetAsDateTime(when);
  clips.FieldByName("ModificationDateTime").SetAsDateTime(when);
  clips.Post();
  clips.Edit();
  clips.FieldByName("ExcerptText").SetAsString(text);
  clips.Post();
}

// Whether the X server shows the window (mapped and viewable) as an override-redirect popup.
bool IsMappedPopup(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  XWindowAttributes attributes{};
  const bool ok = XGetWindowAttributes(display, window, &attributes) != 0 &&
                  attributes.map_state == IsViewable && attributes.override_redirect;
  XCloseDisplay(display);
  return ok;
}

// The target window is this process's too: it is given another program's process id, as a
// window the user came from would have.
void MarkAsForeignWindow(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return;
  const long pid = 1;
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XSync(display, False);
  XCloseDisplay(display);
}

// The program on Qt with two recent clips, and the paste target window in front, noted as the
// window the user came from.
class QuickPasteOnXvfb : public testing_support::QtOnXvfb {
 protected:
  void SetUp() override {
    QtOnXvfb::SetUp();
    if (IsSkipped()) return;
    platform_ = std::make_unique<qtview::QtPlatform>(argc_, argv_, loop_);
    main_ = std::make_unique<mainwindow::TMainForm>(*platform_, app_dir_, loop_);
    main_->SetMainForm(true);
    options_ = std::make_unique<mainwindow::TOptionsForm>(main_->rsStorage, main_->CaptureBlob);
    main_->NoteOptionsFormCreated(*options_);
    PumpUntil([&] { return testing_support::StartUpSettled(*main_); });
    ASSERT_TRUE(main_->GetInitialized());
    options_->MemoTimePastes.SetLines({"Today"});
    AddRecentClip(*main_, "older clip", 20);
    AddRecentClip(*main_, kNewest, 10);

    target_ = std::make_unique<testing_support::PasteTargetWindow>(server_->display_name());
    ASSERT_TRUE(target_->Open());
    MarkAsForeignWindow(server_->display_name(), target_->Handle());
    target_->Focus();
    // Noted once the server has given it the focus.
    ASSERT_TRUE(PumpUntil([&] {
      main_->TrackActiveWindow(true);
      return main_->LastActiveWindowHandle() == target_->Handle();
    })) << "the target window was not noted as the one the user came from";
  }
  void TearDown() override {
    target_.reset();
    options_.reset();
    main_.reset();
    platform_.reset();
  }

  // The menu's picture, for a person to look at.
  void SaveMenuScreenshot(QMenu& menu, const std::string& file_name) {
    const QRect frame = menu.frameGeometry();
    const std::string path = std::string(QVN_ARTIFACTS_DIR) + "/" + file_name;
    EXPECT_TRUE(x11::SaveScreenPng(server_->display_name(),
                                   desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                                 frame.bottom() + 1},
                                   path))
        << path;
  }
  // The tray icon's single left click: its quick-paste menu once it shows, else none.
  QMenu* OpenTrayMenu() {
    main_->acTrayIconMouseUp(classlib::TTrayButton::kLeft, 120, 80, os::TickCountMs());
    QMenu* menu = nullptr;
    PumpUntil([&] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu != nullptr && menu->isVisible();
    });
    return menu != nullptr && menu->isVisible() ? menu : nullptr;
  }
  // A key pressed and released through XTest, as the user's.
  void PressKey(desktop::VirtualKey key) {
    x11::X11Desktop desktop(server_->display_name());
    desktop.keyboard().SendKey(key, desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey(key, desktop::KeyDirection::kUp);
  }
  // Runs step on the application's popup menu once step takes it (returns true), looking every
  // 50 ms, also while a modal menu runs; a menu that never comes fails the test and is closed.
  static void WhenMenuPops(std::function<bool(QMenu&)> step) {
    testing_support::WhenShownAndTaken(
        []() -> QWidget* {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          return menu != nullptr && menu->isVisible() ? menu : nullptr;
        },
        [step = std::move(step)](QWidget& shown) { return step(static_cast<QMenu&>(shown)); });
  }
  // Waits for Ctrl+V in the target and reads what the clipboard then holds.
  std::optional<std::string> PastedText() {
    if (!PumpUntil([&] { return target_->WaitForCtrlV(10); })) return std::nullopt;
    // The program serves the clipboard from this thread's loop: the read runs beside the pump.
    std::optional<std::string> read;
    std::atomic<bool> done{false};
    std::thread reader([&] {
      read = target_->ReadClipboard("UTF8_STRING", 10000);
      done = true;
    });
    PumpUntil([&] { return done.load(); });
    reader.join();
    return read;
  }

  static constexpr char kNewest[] = "Picked from the quick-paste menu";
  int argc_ = 1;
  char name_[32] = "quick_paste_menu_view_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<qtview::QtPlatform> platform_;
  std::unique_ptr<mainwindow::TMainForm> main_;
  std::unique_ptr<mainwindow::TOptionsForm> options_;
  std::unique_ptr<testing_support::PasteTargetWindow> target_;
};

TEST_F(QuickPasteOnXvfb, TrayClickOpensTheMenuAndAPickPastesIntoTheLastWindow) {
  options_->CheckBoxPasteFromTrayToLastActiveWindow.SetChecked(true);
  QMenu* menu = OpenTrayMenu();
  ASSERT_NE(menu, nullptr) << "no popup menu opened";
  EXPECT_TRUE(PumpUntil([&] { return IsMappedPopup(server_->display_name(), menu->winId()); }));
  EXPECT_TRUE(ShootAreaWhenStill(menu->frameGeometry(), "quillvane_quick_paste_menu.png"));
  // "&1 - " marks the newest clip: its key picks it.
  PressKey('1');
  EXPECT_EQ(PastedText(), std::string(kNewest));
}

// The hotkey's menu is a modal popup at the mouse: its favourites submenu fills itself when it
// opens, and the pick, made while the menu runs its own loop, pastes once the menu has closed.
TEST_F(QuickPasteOnXvfb, HotkeyMenuShowsGroupSubmenusAndPastesThePick) {
  AddRecentClip(*main_, "a favourite", 30, 5);
  // Read while the menus show: they are gone once the hotkey's popup returns.
  bool menu_shown = false;
  bool faves_shown = false;
  std::string first_favourite;
  const auto shown_popup = [] {
    QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return popup != nullptr && testing_support::ShownOnScreen(*popup) ? popup : nullptr;
  };
  testing_support::WhenHolds([shown_popup] { return shown_popup() != nullptr; }, [&] {
    QMenu* menu = shown_popup();
    menu_shown = IsMappedPopup(server_->display_name(), menu->winId());
    PressKey('Q');  // opens "&Q - Favorite Clips"
    testing_support::WhenHolds([shown_popup, menu] {
      QMenu* shown = shown_popup();
      return shown != nullptr && shown != menu;
    }, [&, menu] {
      QMenu* faves = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (faves != nullptr && faves != menu) {
        faves_shown = true;
        if (!faves->actions().isEmpty()) {
          first_favourite = faves->actions().front()->text().toStdString();
        }
        SaveMenuScreenshot(*menu, "quillvane_quick_paste_hotkey_menu.png");
        SaveMenuScreenshot(*faves, "quillvane_quick_paste_favorites.png");
      }
      PressKey(0x1B);  // back to the main menu
      testing_support::WhenHolds([menu] { return QApplication::activePopupWidget() == menu; },
                                 [&] { PressKey('1'); }, "Escape did not go back to the menu");
    }, "the favourites submenu did not open");
  }, "no quick-paste menu showed");
  main_->DoQuickPasteHotkey();
  EXPECT_TRUE(menu_shown) << "no mapped popup menu";
  EXPECT_TRUE(faves_shown) << "the favourites submenu did not open";
  EXPECT_EQ(first_favourite, "&1 - a favourite");
  EXPECT_EQ(PastedText(), std::string(kNewest));
}

// An accelerator key pressed with Ctrl held picks its item all the same: the clip is pasted and
// the menu comes back for another pick.
TEST_F(QuickPasteOnXvfb, HotkeyMenuPickWithCtrlHeldPastesAndShowsTheMenuAgain) {
  bool first_hidden = false;
  bool came_back = false;
  WhenMenuPops([&](QMenu& menu) {
    QObject::connect(&menu, &QMenu::aboutToHide, [&first_hidden] { first_hidden = true; });
    x11::X11Desktop desktop(server_->display_name());
    desktop.keyboard().SendKey(desktop::kVkControl, desktop::KeyDirection::kDown);
    PressKey('2');
    WhenMenuPops([&](QMenu& again) {
      if (!first_hidden) return false;
      came_back = true;
      SaveMenuScreenshot(again, "quillvane_quick_paste_after_ctrl_pick.png");
      PressKey(0x1B);
      return true;
    });
    return true;
  });
  main_->DoQuickPasteHotkey();
  // The paste lets go of Ctrl; a held key would disturb the tests that follow.
  x11::X11Desktop(server_->display_name())
      .keyboard()
      .SendKey(desktop::kVkControl, desktop::KeyDirection::kUp);
  EXPECT_TRUE(came_back) << "the menu did not come back after the Ctrl pick";
  EXPECT_EQ(PastedText(), std::string("older clip"));
}

// The tray's menu takes a pick with Ctrl held as the hotkey's does: the clip named by the key
// goes onto the clipboard and the menu closes (a tray pick never brings it back).
TEST_F(QuickPasteOnXvfb, TrayMenuPickWithCtrlHeldTakesTheClipAndCloses) {
  options_->CheckBoxPasteFromTrayToLastActiveWindow.SetChecked(true);
  QMenu* menu = OpenTrayMenu();
  ASSERT_NE(menu, nullptr) << "no popup menu opened";
  x11::X11Desktop desktop(server_->display_name());
  desktop.keyboard().SendKey(desktop::kVkControl, desktop::KeyDirection::kDown);
  PressKey('2');
  const std::optional<std::string> pasted = PastedText();
  desktop.keyboard().SendKey(desktop::kVkControl, desktop::KeyDirection::kUp);
  EXPECT_EQ(pasted, std::string("older clip"));
  EXPECT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }))
      << "the tray menu stayed open";
}

// Shift and a digit pick the digit's clip, whatever character Shift makes of the digit's key
// ("@" for 2 on a US keyboard): the clip's choices open instead of a paste.
TEST_F(QuickPasteOnXvfb, HotkeyMenuPickWithShiftAndADigitOpensThatClipsChoices) {
  std::string choices_name;
  WhenMenuPops([&](QMenu& menu) {
    x11::X11Desktop desktop(server_->display_name());
    desktop.keyboard().SendKey(desktop::kVkShift, desktop::KeyDirection::kDown);
    WhenMenuPops([&, first = menu.objectName()](QMenu& choices) {
      if (choices.objectName() == first) return false;
      choices_name = choices.objectName().toStdString();
      SaveMenuScreenshot(choices, "quillvane_quick_paste_shift_pick_choices.png");
      x11::X11Desktop(server_->display_name())
          .keyboard()
          .SendKey(desktop::kVkShift, desktop::KeyDirection::kUp);
      PressKey(0x1B);
      return true;
    });
    PressKey('2');
    return true;
  });
  main_->DoQuickPasteHotkey();
  x11::X11Desktop(server_->display_name())
      .keyboard()
      .SendKey(desktop::kVkShift, desktop::KeyDirection::kUp);
  EXPECT_EQ(choices_name, "QuickPopupMenuMoreOptions");
  // "&2 - " is the older of the two clips.
  EXPECT_EQ(main_->ChoicesClipIndex, main_->Store()->TableClips.GetLastAutoIncValue() - 1);
  EXPECT_FALSE(target_->WaitForCtrlV(200)) << "a Shift pick pastes nothing";
}

// A right click as the user's: pressed and released over the action's middle.
void RightClickAction(QMenu& menu, QAction& action) {
  const QPointF at = menu.actionGeometry(&action).center();
  const QPointF global = menu.mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&menu, &press);
  QApplication::sendEvent(&menu, &release);
}

QAction* FirstClipAction(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    if (action->text().startsWith(QStringLiteral("&1 - "))) return action;
  }
  return nullptr;
}

// The tray's menu is not modal: a right click on its clip opens the clip's choices at once.
TEST_F(QuickPasteOnXvfb, RightClickInTheTrayMenuOpensTheClipsChoices) {
  QMenu* menu = OpenTrayMenu();
  ASSERT_NE(menu, nullptr) << "no popup menu opened";
  QAction* clip = FirstClipAction(*menu);
  ASSERT_NE(clip, nullptr);
  std::string choices_name;
  // The choices run their own modal popup inside the right click: read and dismiss it there.
  // The choices may come in the same menu widget: told apart by its name.
  WhenMenuPops([&, first = menu->objectName()](QMenu& choices) {
    if (choices.objectName() == first) return false;
    choices_name = choices.objectName().toStdString();
    PressKey(0x1B);
    return true;
  });
  RightClickAction(*menu, *clip);
  EXPECT_EQ(choices_name, "QuickPopupMenuMoreOptions");
  EXPECT_EQ(main_->ChoicesClipIndex, main_->Store()->TableClips.GetLastAutoIncValue());
}

// A right click on a clip item closes the menu and opens the per-clip choices menu for that
// clip; nothing is pasted.
TEST_F(QuickPasteOnXvfb, RightClickOnAClipOpensItsChoices) {
  bool right_clicked = false;
  std::string choices_name;
  WhenMenuPops([&](QMenu& menu) {
    QAction* clip = FirstClipAction(menu);
    if (clip == nullptr) return false;
    // The choices may come in the same menu widget: told apart by its name.
    WhenMenuPops([&, first = menu.objectName()](QMenu& choices) {
      if (choices.objectName() == first) return false;
      choices_name = choices.objectName().toStdString();
      SaveMenuScreenshot(choices, "quillvane_quick_paste_clip_choices.png");
      PressKey(0x1B);  // dismissed
      return true;
    });
    RightClickAction(menu, *clip);
    right_clicked = true;
    return true;
  });
  main_->DoQuickPasteHotkey();
  EXPECT_TRUE(right_clicked) << "no clip item in the menu";
  EXPECT_EQ(choices_name, "QuickPopupMenuMoreOptions");
  EXPECT_EQ(main_->ChoicesClipIndex, main_->Store()->TableClips.GetLastAutoIncValue());
  EXPECT_FALSE(target_->WaitForCtrlV(200)) << "a right click pastes nothing";
}


QAction* ActionStartingWith(QMenu& menu, const QString& start) {
  for (QAction* action : menu.actions()) {
    if (action->text().startsWith(start)) return action;
  }
  return nullptr;
}

// The colour at the middle of an action's icon drawn at its own size.
QColor IconMiddle(const QAction& action, int pixels) {
  const QImage image = action.icon().pixmap(pixels, pixels).toImage();
  return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Clip items show the icon of the program the clip came from (found through its desktop entry)
// and a picture clip its thumbnail; the menu's icon column grows to the thumbnails' size.
TEST_F(QuickPasteOnXvfb, ClipItemsShowProgramIconsAndThumbnails) {
  testing_support::TempDir data;
  const std::string program = data / "painter";
  std::ofstream(program) << "#!/bin/sh\n";
  const std::string icon = data / "painter.png";
  testing_support::WritePng(icon, 32, 32, [](int, int) { return testing_support::Rgb{220, 30, 30}; });
  std::filesystem::create_directories(data.path() / "share" / "applications");
  std::ofstream(data / "share/applications/painter.desktop")
      << "[Desktop Entry]\nName=Painter\nExec=" << program << " %F\nIcon=" << icon << "\n";
  environment_.Set("XDG_DATA_HOME", data / "share");
  environment_.Set("XDG_DATA_DIRS", data / "none");
  const std::string picture = data / "picture.png";
  testing_support::WritePng(picture, 60, 40, [](int x, int) {
    return x < 30 ? testing_support::Rgb{20, 160, 40} : testing_support::Rgb{30, 60, 200};
  });
  AddRecentClip(*main_, "painted text", 5, 4, {.application_path = program});
  AddRecentClip(*main_, "", 4, 4, {.format_num = 1, .file_list = picture});
  options_->ComboBoxApplicationIcons.SetItemIndex(2);  // 32 x 32
  main_->ApplyOptions();

  QMenu* menu = OpenTrayMenu();
  ASSERT_NE(menu, nullptr) << "no popup menu opened";
  EXPECT_TRUE(ShootAreaWhenStill(menu->frameGeometry(), "quillvane_quick_paste_menu_images.png"));
  QAction* thumbnail = ActionStartingWith(*menu, QStringLiteral("&1 - "));
  QAction* painted = ActionStartingWith(*menu, QStringLiteral("&2 - painted text"));
  ASSERT_NE(thumbnail, nullptr);
  ASSERT_NE(painted, nullptr);
  EXPECT_EQ(IconMiddle(*painted, 32), QColor(220, 30, 30)) << "the desktop entry's icon";
  // The 64-pixel thumbnail: the picture's two halves side by side.
  const QImage thumb = thumbnail->icon().pixmap(64, 64).toImage();
  ASSERT_FALSE(thumb.isNull());
  EXPECT_EQ(thumb.pixelColor(20, 32), QColor(20, 160, 40));
  EXPECT_EQ(thumb.pixelColor(44, 32), QColor(30, 60, 200));
  EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 64);
  EXPECT_GE(menu->actionGeometry(thumbnail).height(), 64);
  menu->close();
}

}  // namespace
