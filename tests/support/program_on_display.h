// The real program started from outside, as a person starts it: a copy of the built binary in
// a portable folder of the test's own, on a virtual display of the test's own, with a runtime
// folder and home of its own. The fixture spawns it, finds its windows by title, reads its log
// and its clip table, copies to the clipboard with xclip, takes screenshots into the build's
// artifacts folder, and kills whatever is left when the test ends. Every wait is polled up to a
// give-up time, so a slow machine only makes a test slower.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/screen.h"
#include "platform/desktop/window_system.h"
#include "support/temp_dir.h"

namespace testing_support {

class XvfbServer;

// The quit message's window message: WM_CLOSE with 98/99 ends the program its own way.
constexpr std::uint32_t kWmClose = 0x0010;

// The title of the program's error box.
constexpr char kErrorBoxTitle[] = "Error..";

std::string ReadAll(const std::filesystem::path& path);

// xdotool on the display; its exit status, -1 when it could not be started.
int RunXdotool(const std::string& display, const std::vector<std::string>& arguments);

// Whether a top-level window of the display is a shown override-redirect popup (a menu).
bool AnyMappedPopup(const std::string& display_name);
// The mapped override-redirect windows (menus, tooltips, a window manager's own) by id.
std::vector<unsigned long> MappedPopups(const std::string& display_name);

// Whether a client of the test may grab the key with the modifiers on the root window (it lets
// go again at once): false while the program holds it.
bool TestClientCanGrab(const std::string& display_name, unsigned long keysym,
                       unsigned modifiers);

class ProgramOnDisplay : public ::testing::Test {
 protected:
  // The program's folder is made under the test's temporary folder with this name.
  explicit ProgramOnDisplay(std::string folder_name = "Quillvane");
  ~ProgramOnDisplay() override;

  void SetUp() override;
  void TearDown() override;

  // Starts the program; the environment's entries ("NAME=value") take the place of the
  // fixture's and the test's own, and an entry "NAME=" leaves the variable out.
  void StartProgram(const std::vector<std::string>& environment = {});
  // The program and the fixture's helpers use this X display from now on (a server nested in
  // the fixture's Xvfb). Screenshots still read the Xvfb's screen, where the nested session's
  // compositor draws what it shows, at the same place.
  void UseDisplay(std::string display_name) { display_name_ = std::move(display_name); }

  // Every viewable top-level window of the title.
  std::vector<desktop::WindowHandle> WindowsTitled(const std::string& title);
  // The viewable top-level window of the title, waiting up to timeout_ms.
  desktop::WindowHandle FindWindow(const std::string& title, int timeout_ms);
  // Whether no viewable top-level window of the title is left within timeout_ms.
  bool WaitForNoWindow(const std::string& title, int timeout_ms);

  // The operations log, and its part written since the last start banner.
  std::string LogText();
  std::string LastSessionLog();
  // Whether the operations log holds the text within timeout_ms.
  bool WaitForLogText(const std::string& text, int timeout_ms);

  // Whether the program holds the key with the modifiers within timeout_ms.
  bool WaitForHotkeyGrab(unsigned long keysym, unsigned modifiers, int timeout_ms);
  // Whether the delayed start-up ran within its give-up time: it registers the hotkeys (the
  // quick-paste one is Ctrl+Alt+Q) and then, in the same step, joins the clipboard watch and
  // shows the window.
  bool WaitForStartupDone();

  // How long a program asked to quit may take to save and end: a sanitized build on a busy
  // machine takes many seconds after a large paste.
  static constexpr int kExitTimeoutMs = 60000;
  // How long a started program may take to show its window: a sanitized build on two loaded
  // cores takes more than half a minute.
  static constexpr int kStartTimeoutMs = 120000;
  // The program's exit status once it ended within timeout_ms; -1 otherwise (also when a
  // signal ended it).
  int WaitForExit(int timeout_ms);
  // Sends the quit message to the window and waits for the program's exit status.
  int Quit(desktop::WindowHandle window);

  // Whether a file of the program's database holds the text within timeout_ms: the capture
  // that stored it has been written.
  bool WaitForDatabaseText(const std::string& text, int timeout_ms);
  // Copies (through copy) until a database file holds stored: a copy made while the program is
  // still starting may be taken for the watch's own notice and passed over.
  template <typename Copy>
  bool CopyUntilStored(const Copy& copy, const std::string& stored, int timeout_ms) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      copy();
      if (HasFatalFailure()) return false;
      if (WaitForDatabaseText(stored, timeout_ms)) return true;
    }
    return false;
  }
  // Copies the text to the clipboard with xclip until the program has stored it.
  bool CopyTextUntilStored(const std::string& text);
  // Copies the bytes to the clipboard with xclip as the target.
  void CopyText(const std::string& text, const std::string& target = "UTF8_STRING");
  // Waits until no database file has changed its size or time for quiet_ms.
  bool WaitForDatabaseQuiet(int quiet_ms, int timeout_ms);

  void Screenshot(desktop::Rect rect, const std::string& name);
  // The area's pixels as the display shows them (the part on the screen); empty when they
  // could not be read.
  std::string AreaPixels(desktop::Rect rect);
  // Saves the area's screenshot once what the program paints there has settled.
  void ScreenshotWhenStill(desktop::Rect rect, const std::string& name);

  // A table of the stopped program's database: whether it verifies clean, and the asked
  // fields of each row in table order.
  struct StoredRows {
    bool verified = false;
    std::vector<std::map<std::string, std::string>> rows;
  };
  StoredRows ReadStoredRows(const std::string& table, const std::vector<std::string>& fields);
  StoredRows ReadStoredClips(const std::vector<std::string>& fields) {
    return ReadStoredRows("ClipTable", fields);
  }

  const std::string& display_name() const;
  // The fixture's Xvfb, whose screen the screenshots read.
  const std::string& screen_display_name() const;

  std::unique_ptr<XvfbServer> server_;
  TempDir root_;
  // The folder of the program's copy, and its configuration folder (the same when portable).
  std::filesystem::path folder_;
  std::filesystem::path config_;
  std::filesystem::path runtime_;
  pid_t pid_ = -1;

 private:
  std::string folder_name_;
  std::string display_name_;
};

}  // namespace testing_support
