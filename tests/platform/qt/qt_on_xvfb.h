// A test of Qt views on an Xvfb display of its own: DISPLAY and the xcb platform set for the
// test's time, a private runtime folder, a portable program folder, an icon theme, a pump for
// the program's message loop, screenshots and keys typed through XTest.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../x11/xvfb_server.h"
#include "platform/classlib/message_loop.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/screen.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace testing_support {

// The shown top-level window of that object name; null while there is none.
inline QWidget* VisibleTopLevel(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QLatin1String(name) && top->isVisible()) return top;
  }
  return nullptr;
}

// Runs step once find gives a widget that step takes (returns true), looking every 50 ms while
// the test's code runs, also inside a modal dialog's own loop. A window that never comes fails
// the test after the limit, and the modal window or popup then showing is closed so that the
// code waiting on it returns instead of hanging.
inline void WhenShownAndTaken(std::function<QWidget*()> find, std::function<bool(QWidget&)> step,
                              std::chrono::steady_clock::time_point give_up =
                                  std::chrono::steady_clock::now() + std::chrono::seconds(30)) {
  QTimer::singleShot(50, [find = std::move(find), step = std::move(step), give_up]() mutable {
    if (QWidget* shown = find(); shown != nullptr && step(*shown)) return;
    if (std::chrono::steady_clock::now() < give_up) {
      WhenShownAndTaken(std::move(find), std::move(step), give_up);
      return;
    }
    ADD_FAILURE() << "the awaited window did not show";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
}

// The same for a step that takes the first window found.
inline void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget&)> step) {
  WhenShownAndTaken(std::move(find), [step = std::move(step)](QWidget& shown) {
    step(shown);
    return true;
  });
}

// The shown top-level window of that object name, once it shows.
inline void WhenTopLevelShows(const char* name, std::function<void(QWidget&)> step) {
  WhenShown([name] { return VisibleTopLevel(name); }, std::move(step));
}

// The texts of the list's rows, top to bottom; none for a missing list.
inline QStringList ItemTexts(const QListWidget* list) {
  QStringList texts;
  if (list == nullptr) return texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

class QtOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto program = XvfbServer::FindProgram();
    if (!program) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<XvfbServer>(*program);
    environment_.Set("DISPLAY", server_->display_name());
    environment_.Set("QT_QPA_PLATFORM", "xcb");
    // A bare X server names no icon theme, so theme icons would draw nothing; the set-up
    // installs this one.
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    chmod(runtime_.str().c_str(), 0700);
    environment_.Set("XDG_RUNTIME_DIR", runtime_.str());
    app_dir_ = app_.str() + "/";
    std::ofstream(app_dir_ + "ConfigDir.ini") << "PORTABLE\r\n";
    std::filesystem::create_directories(QVN_ARTIFACTS_DIR);
  }

  // Lets Qt and the program's loop run for the time, or until the condition holds.
  void Pump(std::chrono::milliseconds time, const std::function<bool()>& until = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline) {
      loop_.ProcessMessages();
      if (until && until()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // How long a wait for a condition goes on before it gives up: a loaded machine running the
  // sanitizers is slow, and a wait whose condition holds ends at once.
  static constexpr std::chrono::seconds kGiveUp{30};

  // Pumps until the condition holds; whether it held within kGiveUp.
  bool PumpUntil(const std::function<bool()>& holds) {
    bool held = false;
    Pump(kGiveUp, [&] { return held = holds(); });
    return held;
  }

  // A screenshot of the screen's area as the display shows it, saved in the artifacts folder.
  bool ShootArea(const QRect& area, const std::string& file) const {
    return x11::SaveScreenPng(
        server_->display_name(),
        desktop::Rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
        std::string(QVN_ARTIFACTS_DIR) + "/" + file);
  }
  // The same of the window's frame.
  bool ShootFrame(const QWidget& window, const std::string& file) const {
    return ShootArea(window.frameGeometry(), file);
  }

  // Shoots the area, pumping, until two shots 300 ms apart are the same: what the views paint
  // has settled, however late a busy machine paints. Whether it settled within kGiveUp; the
  // last shot stays saved.
  bool ShootAreaWhenStill(const QRect& area, const std::string& file) {
    const std::string path = std::string(QVN_ARTIFACTS_DIR) + "/" + file;
    std::string last;
    auto next_shot = std::chrono::steady_clock::now();
    return PumpUntil([&] {
      if (std::chrono::steady_clock::now() < next_shot) return false;
      next_shot = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      if (!ShootArea(area, file)) return false;
      std::ifstream shot(path, std::ios::binary);
      std::string now(std::istreambuf_iterator<char>(shot), {});
      const bool same = now == last;
      last = std::move(now);
      return same;
    });
  }
  bool ShootFrameWhenStill(const QWidget& window, const std::string& file) {
    return ShootAreaWhenStill(window.frameGeometry(), file);
  }

  // Presses and releases the key through XTest, with the held key (none when 0) down meanwhile.
  void TypeKey(desktop::VirtualKey key, desktop::VirtualKey held = 0) const {
    x11::X11Desktop desktop(server_->display_name());
    if (held != 0) desktop.keyboard().SendKey(held, desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey(key, desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey(key, desktop::KeyDirection::kUp);
    if (held != 0) desktop.keyboard().SendKey(held, desktop::KeyDirection::kUp);
  }

  std::unique_ptr<XvfbServer> server_;
  ScopedEnvironment environment_;
  TempDir app_;
  TempDir runtime_;
  std::string app_dir_;
  classlib::MessageLoop loop_;
};

}  // namespace testing_support
