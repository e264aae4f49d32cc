// The quick-paste menus through Qt on a virtual display of the test's own, the program's main
// window running in this process: the tray's left click opens the quick-paste menu as a mapped
// popup window, and picking a clip by its accelerator key pastes it into the window the user
// came from. A screenshot of the open menu goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "qt_on_xvfb.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
// Xlib last: its macros would break the headers above.
#include "../../mainwindow/paste_target_window.h"

namespace {

using QuickPasteOnXvfb = testing_support::QtOnXvfb;

void AddRecentClip(mainwindow::TMainForm& main, const std::string& text, double minutes_ago) {
  dbc::TLEDRATable& clips = main.Store()->TableClips;
  clips.Append();
  clips.FieldByName("ParentId").SetAsInteger(4);
  clips.FieldByName("ClipText").SetAsString(text);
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

TEST_F(QuickPasteOnXvfb, TrayClickOpensTheMenuAndAPickPastesIntoTheLastWindow) {
  int argc = 1;
  char name[] = "quick_paste_menu_view_test";
  char* argv[] = {name, nullptr};
  qtview::QtPlatform platform(argc, argv, loop_);
  auto main = std::make_unique<mainwindow::TMainForm>(platform, app_dir_, loop_);
  main->SetMainForm(true);
  auto options = std::make_unique<mainwindow::TOptionsForm>(main->rsStorage, main->CaptureBlob);
  main->NoteOptionsFormCreated(*options);
  Pump(std::chrono::seconds(10), [&] { return main->GetInitialized(); });
  ASSERT_TRUE(main->GetInitialized());
  options->CheckBoxPasteFromTrayToLastActiveWindow.SetChecked(true);
  options->MemoTimePastes.SetLines({"Today"});
  AddRecentClip(*main, "older clip", 20);
  const std::string text = "Picked from the quick-paste menu";
  AddRecentClip(*main, text, 10);

  testing_support::PasteTargetWindow target(server_->display_name());
  ASSERT_TRUE(target.Open());
  MarkAsForeignWindow(server_->display_name(), target.Handle());
  Pump(std::chrono::milliseconds(500));
  target.Focus();
  Pump(std::chrono::milliseconds(300));
  main->TrackActiveWindow(true);
  ASSERT_EQ(main->LastActiveWindowHandle(), target.Handle());

  main->acTrayIconMouseUp(classlib::TTrayButton::kLeft, 120, 80);
  QMenu* menu = nullptr;
  Pump(std::chrono::seconds(5), [&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->isVisible();
  });
  ASSERT_NE(menu, nullptr) << "no popup menu opened";
  Pump(std::chrono::milliseconds(300));
  EXPECT_TRUE(IsMappedPopup(server_->display_name(), menu->winId()));
  const QRect frame = menu->frameGeometry();
  const std::string path = std::string(QVN_ARTIFACTS_DIR) + "/quillvane_quick_paste_menu.png";
  EXPECT_TRUE(x11::SaveScreenPng(server_->display_name(),
                                 desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                               frame.bottom() + 1},
                                 path))
      << path;

  // "&1 - " marks the newest clip: its key picks it.
  x11::X11Desktop desktop(server_->display_name());
  desktop.keyboard().SendKey('1', desktop::KeyDirection::kDown);
  desktop.keyboard().SendKey('1', desktop::KeyDirection::kUp);
  bool pasted = false;
  for (int step = 0; step < 200 && !pasted; ++step) {
    Pump(std::chrono::milliseconds(50));
    pasted = target.WaitForCtrlV(10);
  }
  ASSERT_TRUE(pasted) << "no Ctrl+V reached the target window";
  // The program serves the clipboard from this thread's loop: the read runs beside the pump.
  std::optional<std::string> read;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    read = target.ReadClipboard("UTF8_STRING", 10000);
    done = true;
  });
  Pump(std::chrono::seconds(12), [&] { return done.load(); });
  reader.join();
  EXPECT_EQ(read, text);
}

}  // namespace
