// The real desktop for the program: X11 (windows, screen, clipboard) with Qt 6 Widgets views
// over the form models, Qt's tray icon, beep, sound effects and printing, and one modal driver that runs exec() for modal forms
// and message boxes. The program's message loop runs inside Qt's. This header keeps Qt and
// Xlib out of the program. GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/classlib/message_loop.h"
#include "platform/desktop/platform.h"

namespace qtview {

class QtPrinting;

// No X display to talk to (DISPLAY unset, or the server refused).
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class QtPlatform final : public desktop::Platform {
 public:
  // Opens the display and starts Qt on it; the loop then runs inside Qt's. Throws NoDisplay.
  QtPlatform(int& argc, char** argv, classlib::MessageLoop& loop);
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  desktop::WindowSystem& Windows() override;
  desktop::Screen& ScreenInfo() override;
  desktop::ClipboardFormatRegistry& Formats() override;
  desktop::Clipboard& ClipboardAccess() override;
  desktop::ClipboardWatch& ClipboardChanges() override;
  desktop::Keyboard& KeyboardAccess() override;
  desktop::ForegroundWatch* ForegroundChanges() override;
  desktop::FileDialogs& FileDialogAccess() override;
  desktop::THotKeyManager& HotKeys() override;
  std::unique_ptr<desktop::SoundPlayer> MakeSoundPlayer() override;
  void KeepFormatTableIn(const std::string& path) override;
  classlib::TViewFactory* Views() override;
  desktop::Printing* Printers() override;
  desktop::ProgramIcons* Icons() override;
  // The printers as Qt gives them (tests send the jobs to a PDF file).
  QtPrinting& QtPrinters();
  bool HasTray() const override;
  std::optional<std::uint32_t> DoubleClickIntervalMs() const override;
  // The freedesktop autostart folder of the user's configuration home.
  std::string LoginStartFolder() const override;
  void SetSessionHandler(std::function<void(SessionEvent)> handler) override;
  void Beep() override;
  void EndModalShows() override;
  bool ModalShowRunning() const override;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace qtview
