// A test of Qt views on an Xvfb display of its own: DISPLAY and the xcb platform set for the
// test's time, a private runtime folder, a portable program folder, an icon theme, and a pump
// for the program's message loop.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QIcon>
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

  std::unique_ptr<XvfbServer> server_;
  ScopedEnvironment environment_;
  TempDir app_;
  TempDir runtime_;
  std::string app_dir_;
  classlib::MessageLoop loop_;
};

}  // namespace testing_support
