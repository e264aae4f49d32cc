// The desktop a program runs on, as its main window receives it from the program entry: the
// real one (X11 with Qt views) or the simulated one of the tests. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/clipboard.h"
#include "platform/desktop/clipboard_format_registry.h"
#include "platform/desktop/clipboard_watch.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/printing.h"
#include "platform/desktop/program_icons.h"
#include "platform/desktop/foreground_watch.h"
#include "platform/desktop/hot_key_manager.h"
#include "platform/desktop/sound_player.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/window_system.h"

namespace classlib {
class TViewFactory;
}

namespace desktop {

class Platform {
 public:
  virtual ~Platform() = default;

  virtual WindowSystem& Windows() = 0;
  virtual Screen& ScreenInfo() = 0;
  virtual ClipboardFormatRegistry& Formats() = 0;
  virtual Clipboard& ClipboardAccess() = 0;
  // Word of every change of the clipboard's content.
  virtual ClipboardWatch& ClipboardChanges() = 0;
  // The keyboard: key states and keys pressed on the user's behalf (pasting, key scripts).
  virtual Keyboard& KeyboardAccess() = 0;
  // Word of every change of the front window; null where the desktop gives none (the program
  // then polls).
  virtual ForegroundWatch* ForegroundChanges() { return nullptr; }
  // The open, save and folder dialogs.
  virtual FileDialogs& FileDialogAccess() = 0;
  // The system-wide hotkeys the program registers.
  virtual THotKeyManager& HotKeys() = 0;
  // The printers; null where the desktop has no printing.
  virtual Printing* Printers() { return nullptr; }
  // The programs' icons; null where the desktop shows none.
  virtual ProgramIcons* Icons() { return nullptr; }
  // A new player for one sound.
  virtual std::unique_ptr<SoundPlayer> MakeSoundPlayer() = 0;
  // Keeps the table of registered clipboard format ids in this file from now on, so that ids
  // mean the same in every run; the configuration folder is known only after the desktop is
  // made. Desktops whose ids live for one run ignore it.
  virtual void KeepFormatTableIn(const std::string& path) { (void)path; }
  // What shows the forms; null on a desktop without views (the forms then run headless).
  virtual classlib::TViewFactory* Views() = 0;
  // Whether the desktop has a notification area for tray icons.
  virtual bool HasTray() const = 0;
  // The desktop's double-click interval: a second click closer than this to the first makes
  // them one double click. None where the desktop gives none.
  virtual std::optional<std::uint32_t> DoubleClickIntervalMs() const { return std::nullopt; }
  // The folder of the entries that start programs when the user logs in; empty where the
  // desktop has none.
  virtual std::string LoginStartFolder() const { return {}; }
  // The system's default sound.
  virtual void Beep() = 0;
  // What the desktop session tells the program: save now (a checkpoint), end (the session
  // manager's quit), or the display is gone: the handler saves at once what needs no display,
  // and the desktop ends the process with a failing status when it returns. The handler runs
  // on the GUI thread; null for none. Desktops without a session never call it.
  enum class SessionEvent { kSaveRequested, kEnding, kDisplayLost };
  virtual void SetSessionHandler(std::function<void(SessionEvent)> handler) { (void)handler; }
  // The program is ending: every modal box, dialog and menu shown now closes as cancelled (No
  // for a question), and every later one is answered so at once, so that no show holds the
  // end off. Desktops without views have nothing to close.
  virtual void EndModalShows() {}
  // Whether a modal show (box, dialog, menu) runs a nested loop now; the program's own
  // handlers then run inside it.
  virtual bool ModalShowRunning() const { return false; }
  // Notes a step the program took, for a simulated desktop's trace; the real desktop drops it.
  virtual void Trace(const std::string& event) { (void)event; }
};

}  // namespace desktop
