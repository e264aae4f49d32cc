// A test of Qt views on an Xvfb display of its own: DISPLAY and the xcb platform set for the
// test's time, a private runtime folder, a portable program folder, an icon theme, a pump for
// the program's message loop, screenshots and keys typed through XTest.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QIcon>
#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// Whether the widget's window is mapped and exposed on the display: it paints and takes input.
inline bool ShownOnScreen(const QWidget& widget) {
  const QWindow* window = widget.window()->windowHandle();
  return widget.isVisible() && window != nullptr && window->isExposed();
}

// Tries the attempt every 50 ms while the test's code runs, also inside a modal dialog's own
// loop, until it succeeds (returns true). One that never does fails the test after the limit,
// and the modal window or popup then showing is closed so that the code waiting on it returns
// instead of hanging.
inline void UntilTaken(std::function<bool()> attempt, const char* awaited,
                       std::chrono::steady_clock::time_point give_up =
                           std::chrono::steady_clock::now() + std::chrono::seconds(30)) {
  QTimer::singleShot(50, [attempt = std::move(attempt), awaited, give_up]() mutable {
    if (attempt()) return;
    if (std::chrono::steady_clock::now() < give_up) {
      UntilTaken(std::move(attempt), awaited, give_up);
      return;
    }
    ADD_FAILURE() << awaited;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
}

// Runs step once find gives a widget that step takes (returns true), as UntilTaken tries.
inline void WhenShownAndTaken(std::function<QWidget*()> find, std::function<bool(QWidget&)> step) {
  UntilTaken(
      [find = std::move(find), step = std::move(step)] {
        QWidget* shown = find();
        return shown != nullptr && step(*shown);
      },
      "the awaited window did not show");
}

// Runs step once what the test then checks holds, as UntilTaken tries; the failure names what
// was awaited.
inline void WhenHolds(std::function<bool()> holds, std::function<void()> step, const char* awaited) {
  UntilTaken(
      [holds = std::move(holds), step = std::move(step)] {
        if (!holds()) return false;
        step();
        return true;
      },
      awaited);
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
    // The program's login-start entry goes here, never into the user's own settings.
    environment_.Set("XDG_CONFIG_HOME", runtime_ / "config");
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

  // Without the program's platform only Qt's own events need running: until the condition
  // holds (true), or kGiveUp passed.
  static bool PumpQtEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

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

  // Shoots the area once what the views paint there has settled, however late a busy machine
  // paints it: pumping, two looks 300 ms apart are the same and not of one colour (a window
  // not yet painted shows as black). Whether it settled within kGiveUp and the shot was saved.
  bool ShootAreaWhenStill(const QRect& area, const std::string& file) {
    const auto one_colour = [](const QImage& image) {
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (image.pixel(x, y) != image.pixel(0, 0)) return false;
        }
      }
      return true;
    };
    QImage last;
    auto next_look = std::chrono::steady_clock::now();
    const bool settled = PumpUntil([&] {
      if (std::chrono::steady_clock::now() < next_look) return false;
      next_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      QImage shown = QGuiApplication::primaryScreen()
                         ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                         .toImage();
      const bool same = !shown.isNull() && shown == last && !one_colour(shown);
      last = std::move(shown);
      return same;
    });
    return ShootArea(area, file) && settled;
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
