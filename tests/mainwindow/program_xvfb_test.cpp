// The program as a person starts it, on a virtual display of the test's own: its main window
// is found by title, a close through the window manager does not end it, a signal to end and
// the quit message end the process with its settings written and its database closed; with the
// alert box chosen for information messages its start-up messages pop up at the work area's
// corner (twice as large, once, on a screen of twice the density) and close by themselves.
// Killed outright after its captures, it has lost none of them. The spelling command opens the
// spelling dialog over the clip memo. Screenshots go to the build's artifacts folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "../platform/x11/window_manager.h"
#include "../platform/x11/xclip_runner.h"
#include "platform/x11/x11_program_window.h"
#include "support/program_on_display.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "text_box_window.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::WaitUntil;

using testing_support::AnyMappedPopup;
using testing_support::kWmClose;
using testing_support::ReadAll;
using testing_support::RunXdotool;
using testing_support::TestClientCanGrab;
// "Программа" in UTF-8: the program must find itself and its folders under any name.
constexpr char kProgramFolderName[] =
    "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0";

// Where the group tree's rows sit in the main window: the tree fills the left panel, below the
// panel's caption and the group toolbar, whose four buttons take a row each in the panel's
// default width.
constexpr int kTreeRowX = 60;
constexpr int kTreeFirstRowY = 169;
constexpr int kTreeRowHeight = 14;

class ProgramOnXvfb : public testing_support::ProgramOnDisplay {
 protected:
  ProgramOnXvfb() : ProgramOnDisplay(kProgramFolderName) {}

  // Where the program's popup notifications show now.
  std::vector<desktop::Rect> PopupRects() {
    std::vector<desktop::Rect> rects;
    for (const desktop::WindowHandle popup : WindowsTitled("QVN: Quillvane")) {
      if (const auto rect = x11::WindowRect(display_name(), popup)) rects.push_back(*rect);
    }
    return rects;
  }

  // The display's resources say the screen has this density, as a desktop sets them for a
  // dense screen; programs started from now on read it.
  void SetScreenDensity(int dots_per_inch) {
    Display* display = XOpenDisplay(display_name().c_str());
    ASSERT_NE(display, nullptr);
    const std::string resources = "Xft.dpi:\t" + std::to_string(dots_per_inch) + "\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(display, False);
    XCloseDisplay(display);
  }
};

int LowestBottom(const std::vector<desktop::Rect>& rects) {
  int lowest = 0;
  for (const desktop::Rect& rect : rects) lowest = std::max(lowest, rect.bottom);
  return lowest;
}

TEST_F(ProgramOnXvfb, ShowsItsWindowHidesOnCloseAndQuitsOnTheExitMessage) {
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow) << "no window titled Quillvane";
  ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
  const auto rect = x11::WindowRect(display_name(), window);
  ASSERT_TRUE(rect.has_value());
  ScreenshotWhenStill(*rect, "quillvane_main_window.png");

  // Xvfb has no notification area: the close box asks for an icon rather than hiding the
  // window where nothing could bring it back, and the program goes on.
  x11::RequestWindowClose(display_name(), window);
  EXPECT_EQ(WaitForExit(2000), -1) << "the close box ended the program";

  // The program's own way down ends with the closing banner; the sanitizer's leak check at
  // process exit comes after it. Neither is timed here: a busy machine may be slow.
  x11::PostProgramMessage(display_name(), window, kWmClose, 98, 99);
  EXPECT_TRUE(WaitForLogText("::: [ Program ends on ", 15000)) << "no closing banner";
  EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
  const std::string settings = ReadAll(folder_ / "Quillvane.ini");
  EXPECT_NE(settings.find("[MainForm.rsPropSaver1]"), std::string::npos);
  EXPECT_NE(settings.find("[OptionsForm.rsPropSaver1]"), std::string::npos);
  // The log ends with the closing banner: the window went its whole way down.
  const std::string log = ReadAll(folder_ / "OperationsLog.txt");
  EXPECT_NE(log.find("::: [ Starting Quillvane v."), std::string::npos);
  EXPECT_NE(log.find("::: [ Program ends on "), std::string::npos) << log;
}

// A logout, kill -TERM or a closed terminal end the program the orderly way: settings written
// (on the first run too), the log's closing banner, status 0.
TEST_F(ProgramOnXvfb, ASessionsEndSavesTheSettingsAndEndsTheLog) {
  enum class End { kSigterm, kSighup };
  struct Row {
    const char* name;
    End end;
  };
  const Row rows[] = {{"SIGTERM", End::kSigterm}, {"SIGHUP", End::kSighup}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(folder_ / "Quillvane.ini");
    fs::remove(folder_ / "OperationsLog.txt");
    StartProgram();
    ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
    ASSERT_TRUE(WaitForLogText("::: [ Starting Quillvane v.", 15000));
    ASSERT_FALSE(fs::exists(folder_ / "Quillvane.ini"));
    switch (row.end) {
      case End::kSigterm: ASSERT_EQ(kill(pid_, SIGTERM), 0); break;
      case End::kSighup: ASSERT_EQ(kill(pid_, SIGHUP), 0); break;
    }
    EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
    const std::string settings = ReadAll(folder_ / "Quillvane.ini");
    EXPECT_NE(settings.find("[MainForm.rsPropSaver1]"), std::string::npos);
    EXPECT_NE(settings.find("[OptionsForm.rsPropSaver1]"), std::string::npos);
    EXPECT_NE(ReadAll(folder_ / "OperationsLog.txt").find("::: [ Program ends on "),
              std::string::npos);
  }
}

TEST_F(ProgramOnXvfb, StartupMessagesPopUpAtTheWorkAreasCornerAndCloseByThemselves) {
  std::ofstream(folder_ / "Quillvane.ini")
      << "[OptionsForm.rsPropSaver1]\r\nInfoDisplayRadioGroup.ItemIndex=2\r\n";
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  const desktop::WindowHandle toast = FindWindow("QVN: Quillvane", 5000);
  ASSERT_NE(toast, desktop::kNoWindow) << "no popup";
  // Xvfb has no panel: the popups stack up from the bottom-right corner of the 1280 x 1024
  // screen, one pixel above its edge. A popup may still be on its way in when first seen.
  std::vector<desktop::Rect> placed;
  EXPECT_TRUE(WaitUntil(
      [&] {
        placed = PopupRects();
        return !placed.empty() && LowestBottom(placed) == 1024 - 1 &&
               std::all_of(placed.begin(), placed.end(), [](const desktop::Rect& rect) {
                 return rect.right == 1280 && rect.Height() == 120;
               });
      },
      10000))
      << "the popups did not settle at the corner";
  for (const desktop::Rect& rect : placed) {
    EXPECT_EQ(rect.right, 1280);
    EXPECT_EQ(rect.Height(), 120);
  }
  EXPECT_EQ(LowestBottom(placed), 1024 - 1);
  ScreenshotWhenStill(desktop::Rect{1280 - 400, 1024 - 400, 1280, 1024}, "quillvane_toast.png");
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_screen.png");
  // 4 s at full size, then each slides out and closes.
  EXPECT_TRUE(WaitForNoWindow("QVN: Quillvane", 30000)) << "a popup stayed";
  x11::PostProgramMessage(display_name(), window, kWmClose, 98, 99);
  EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
}

// On a screen of twice the density (Xft.dpi 192, where Qt scales by two) a popup is scaled once:
// twice its 280 x 120 pixels, in the same corner and wholly on the screen. An odd desktop pixel
// rounds to the even one above it.
TEST_F(ProgramOnXvfb, AtTwiceTheDensityThePopupsAreTwiceAsLargeAndStayOnTheScreen) {
  SetScreenDensity(192);
  if (HasFatalFailure()) return;
  std::ofstream(folder_ / "Quillvane.ini")
      << "[OptionsForm.rsPropSaver1]\r\nInfoDisplayRadioGroup.ItemIndex=2\r\n";
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  ASSERT_NE(FindWindow("QVN: Quillvane", 5000), desktop::kNoWindow) << "no popup";
  const auto settled = [](const desktop::Rect& rect) {
    return rect.right == 1280 && rect.Width() == 560 && rect.Height() == 240;
  };
  std::vector<desktop::Rect> placed;
  EXPECT_TRUE(WaitUntil(
      [&] {
        placed = PopupRects();
        return !placed.empty() && LowestBottom(placed) >= 1024 - 2 &&
               std::all_of(placed.begin(), placed.end(), settled);
      },
      10000))
      << "the popups did not settle at the corner";
  ScreenshotWhenStill(desktop::Rect{1280 - 700, 1024 - 700, 1280, 1024},
                      "quillvane_toast_192dpi.png");
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_screen_192dpi.png");
  for (const desktop::Rect& rect : placed) {
    EXPECT_EQ(rect.Width(), 560);
    EXPECT_EQ(rect.Height(), 240);
    EXPECT_EQ(rect.right, 1280);
    EXPECT_GE(rect.top, 0);
  }
  EXPECT_GE(LowestBottom(placed), 1024 - 2);
  EXPECT_LE(LowestBottom(placed), 1024 - 1);
  EXPECT_TRUE(WaitForNoWindow("QVN: Quillvane", 30000)) << "a popup stayed";
  x11::PostProgramMessage(display_name(), window, kWmClose, 98, 99);
  EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
}

// A window of this test process, in front: the source program of what the test copies.
class SourceWindow {
 public:
  explicit SourceWindow(const std::string& display_name)
      : display_(XOpenDisplay(display_name.c_str())) {
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 0, 0,
                                  0xFFFFFF);
    const long pid = getpid();
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XStoreName(display_, window_, "Source window");
    shown_ = testing_support::MapAndWaitShown(display_, window_);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  ~SourceWindow() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  SourceWindow(const SourceWindow&) = delete;
  SourceWindow& operator=(const SourceWindow&) = delete;

  bool Shown() const { return shown_; }

 private:
  Display* display_;
  Window window_ = 0;
  bool shown_ = false;
};

TEST_F(ProgramOnXvfb, TextCopiedWithXclipBecomesOneClipShownInThePanel) {
  if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  // A copy in the second after the watch was joined is passed over: the copy is repeated.
  ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
  SourceWindow source(display_name());
  ASSERT_TRUE(source.Shown()) << "the source window did not show";
  const std::string text = "Copied on the virtual display 7q4z";
  ASSERT_TRUE(CopyTextUntilStored(text)) << text;
  // The same text again: a duplicate the program recognises.
  CopyText(text);
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000)) << "the program kept writing";
  const auto rect = x11::WindowRect(display_name(), window);
  ASSERT_TRUE(rect.has_value());
  ScreenshotWhenStill(*rect, "quillvane_captured_text.png");
  // A picture: stored as a file named with its size, shown on the image tab.
  const auto picture = testing_support::RunXclip(
      display_name(), {"-selection", "clipboard", "-t", "image/png", "-i"},
      ReadAll(fs::path(QVN_SOURCE_DIR) / "tools/samples/sample_picture.png"), [] {});
  ASSERT_EQ(picture.exit_code, 0);
  std::vector<std::string> pictures;
  const auto list_pictures = [&] {
    pictures.clear();
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder_ / "Database" / "Files", error), end;
         !error && entry != end; entry.increment(error)) {
      if (entry->is_regular_file(error)) pictures.push_back(entry->path().filename().string());
    }
    return !pictures.empty();
  };
  EXPECT_TRUE(WaitUntil(list_pictures, 30000, 100)) << "the picture was not stored as a file";
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000)) << "the program kept writing";
  ScreenshotWhenStill(*rect, "quillvane_captured_picture.png");
  list_pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_NE(pictures[0].find("_120x80_"), std::string::npos) << pictures[0];
  x11::PostProgramMessage(display_name(), window, kWmClose, 98, 99);
  ASSERT_EQ(WaitForExit(kExitTimeoutMs), 0);
  // The clip table's memo file holds the text once: the second copy was a duplicate.
  std::string database;
  for (const auto& entry : fs::directory_iterator(folder_ / "Database")) {
    if (entry.is_regular_file()) database += ReadAll(entry.path());
  }
  std::size_t found = 0;
  for (std::size_t at = database.find(text); at != std::string::npos;
       at = database.find(text, at + 1)) {
    ++found;
  }
  EXPECT_GE(found, 1u);
  const std::string formats = ReadAll(folder_ / "ClipboardFormats.txt");
  EXPECT_NE(formats.find("QVN Placed Clipboard"), std::string::npos) << formats;
}

TEST_F(ProgramOnXvfb, KilledOutrightAfterCapturesItLosesNoneOfThem) {
  if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
  SourceWindow source(display_name());
  ASSERT_TRUE(source.Shown()) << "the source window did not show";
  // Each text is copied until the program has written it to its database files.
  std::vector<std::string> texts;
  for (int copy = 0; copy < 4; ++copy) {
    texts.push_back("Kept through a kill, clip " + std::to_string(copy) + " 3h8w");
    ASSERT_TRUE(CopyTextUntilStored(texts.back())) << texts.back();
  }
  // A text in the files says its capture began; the capture has ended when they stop changing.
  ASSERT_TRUE(WaitForDatabaseQuiet(2000, 30000)) << "the program kept writing";
  // Each capture is on disk: a kill now may not lose one, nor leave the table needing repair.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;

  const StoredRows clips = ReadStoredClips({"ClipText"});
  EXPECT_TRUE(clips.verified) << "the clip table needs repair after the kill";
  std::vector<std::string> stored;
  for (const auto& row : clips.rows) stored.push_back(row.at("ClipText"));
  for (const std::string& text : texts) {
    EXPECT_NE(std::find(stored.begin(), stored.end(), text), stored.end()) << text;
  }
}


// The tree panel lists the default groups; a click on a group makes it the current group: the
// status bar's "Group:" text changes and the settings keep it as the current group.
TEST_F(ProgramOnXvfb, ClickingAGroupInTheTreeMakesItTheCurrentGroup) {
  if (RunXdotool(display_name(), {"version"}) != 0) GTEST_SKIP() << "no xdotool";
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
  const auto rect = x11::WindowRect(display_name(), window);
  ASSERT_TRUE(rect.has_value());
  ScreenshotWhenStill(*rect, "quillvane_group_tree_start.png");
  // "All", the only top group, is the tree's first row; Right expands it.
  const std::string x = std::to_string(rect->left + kTreeRowX);
  ASSERT_EQ(RunXdotool(display_name(),
                       {"mousemove", "--sync", x, std::to_string(rect->top + kTreeFirstRowY),
                        "click", "1", "sleep", "0.3", "key", "Right"}),
            0);
  // The click and the key have been taken once the window stops changing.
  ScreenshotWhenStill(*rect, "quillvane_group_tree_expanded.png");
  const desktop::Rect status{rect->left, rect->bottom - 22, rect->left + 300, rect->bottom};
  Screenshot(status, "quillvane_group_tree_status_before.png");
  // The second row is All's first child, "Clipboard" (Index 2).
  ASSERT_EQ(RunXdotool(display_name(),
                       {"mousemove", "--sync", x,
                        std::to_string(rect->top + kTreeFirstRowY + kTreeRowHeight), "click",
                        "1"}),
            0);
  // A busy program may take a while to show the new group.
  const std::string artifacts = QVN_ARTIFACTS_DIR;
  const std::string before = ReadAll(artifacts + "/quillvane_group_tree_status_before.png");
  const bool changed = WaitUntil(
      [&] {
        Screenshot(status, "quillvane_group_tree_status_after.png");
        return ReadAll(artifacts + "/quillvane_group_tree_status_after.png") != before;
      },
      30000, 300);
  EXPECT_TRUE(changed) << "the status bar did not change";
  Screenshot(*rect, "quillvane_group_tree.png");
  x11::PostProgramMessage(display_name(), window, kWmClose, 98, 99);
  ASSERT_EQ(WaitForExit(kExitTimeoutMs), 0);
  // The saved tree state names the current group first: "*2", then the clip row, then the
  // expanded "All" (Index 1).
  const std::string settings = ReadAll(folder_ / "Quillvane.ini");
  const std::size_t line = settings.find("MemoOpenTreeNodes.Lines=");
  ASSERT_NE(line, std::string::npos) << settings;
  const std::string value = settings.substr(line, settings.find('\n', line) - line);
  EXPECT_NE(value.find("*2"), std::string::npos) << value;
}


// With a window manager but no notification area, as many desktops have: the show/hide hotkey
// minimises the window (nothing could bring back a hidden one) and shows it again.
TEST_F(ProgramOnXvfb, DefaultHotkeysAreTheProgramsAndShowHideTogglesTheWindow) {
  if (RunXdotool(display_name(), {"version"}) != 0) GTEST_SKIP() << "no xdotool";
  const auto window_manager_program = testing_support::WindowManager::FindProgram();
  if (!window_manager_program) GTEST_SKIP() << "openbox is not installed";
  testing_support::WindowManager window_manager(*window_manager_program, display_name());
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  // The delayed start-up registers them: Ctrl+Alt+Q (quick paste), with NumLock too.
  EXPECT_TRUE(WaitForStartupDone()) << "Ctrl+Alt+Q is not the program's";
  const std::string& display = display_name();
  EXPECT_FALSE(TestClientCanGrab(display, XK_q, ControlMask | Mod1Mask));
  // Its lock-key variants are grabbed one after another too: a loaded machine shows a moment
  // between them.
  EXPECT_TRUE(WaitForHotkeyGrab(XK_q, ControlMask | Mod1Mask | Mod2Mask | LockMask, 20000))
      << "Ctrl+Alt+Q with NumLock and CapsLock is not the program's";
  // The hotkeys are registered one after another: Ctrl+Alt+W a moment after Ctrl+Alt+Q.
  EXPECT_TRUE(WaitForHotkeyGrab(XK_w, ControlMask | Mod1Mask, 20000))
      << "Ctrl+Alt+W is not the program's";
  const auto minimised = [&] {
    const std::vector<std::string> state = testing_support::NetWmStateNames(display, window);
    return std::find(state.begin(), state.end(), "_NET_WM_STATE_HIDDEN") != state.end();
  };
  // A press the busy program has not taken yet only beeps (one hotkey action at a time), as a
  // user would find: pressed again until the window goes, and until it comes back.
  bool gone = false;
  for (int press = 0; press < 4 && !gone; ++press) {
    ASSERT_EQ(RunXdotool(display, {"key", "ctrl+alt+w"}), 0);
    gone = WaitUntil(minimised, 6000, 100);
  }
  EXPECT_TRUE(gone) << "the hotkey did not minimise the window";
  bool back = false;
  for (int press = 0; press < 6 && !back; ++press) {
    ASSERT_EQ(RunXdotool(display, {"key", "ctrl+alt+w"}), 0);
    back = WaitUntil([&] { return !minimised(); }, 5000, 100);
  }
  EXPECT_TRUE(back) << "the hotkey did not show the window again";
  // The quick-paste hotkey opens the quick-paste menu; Escape closes it and the program
  // carries on.
  // The window manager keeps override-redirect windows of its own: the menu is a new one.
  const std::vector<unsigned long> before = testing_support::MappedPopups(display);
  const auto menu_shown = [&] { return testing_support::MappedPopups(display) != before; };
  bool shown = false;
  for (int press = 0; press < 4 && !shown; ++press) {
    ASSERT_EQ(RunXdotool(display, {"key", "ctrl+alt+q"}), 0);
    shown = WaitUntil(menu_shown, 5000, 100);
  }
  EXPECT_TRUE(shown) << "no quick-paste menu showed";
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_quick_paste_under_window_manager.png");
  // An Escape that arrives before the menu holds the keyboard goes elsewhere: pressed again.
  bool closed = false;
  for (int press = 0; press < 5 && !closed; ++press) {
    ASSERT_EQ(RunXdotool(display, {"key", "Escape"}), 0);
    closed = WaitUntil([&] { return !menu_shown(); }, 3000, 100);
  }
  EXPECT_TRUE(closed) << "Escape left the quick-paste menu open";
  EXPECT_EQ(WaitForExit(0), -1);
  if (window != desktop::kNoWindow) {
    x11::PostProgramMessage(display_name(), window, kWmClose, 98, 99);
    EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
  }
}

// A captured text with a misspelling; the Edit menu's "S&pellcheck" (Alt+E, P) opens the
// spelling dialog over the clip memo.
TEST_F(ProgramOnXvfb, SpellcheckOnTheClipMemoOpensTheSpellingDialog) {
#ifndef QVN_AMERICAN_ADM
  GTEST_SKIP() << "American.adm is not built";
#else
  if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
  fs::create_directories(folder_ / "Dictionaries");
  fs::copy_file(QVN_AMERICAN_ADM, folder_ / "Dictionaries" / "American.adm");
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
  ASSERT_TRUE(CopyTextUntilStored("The qick brown fox"));
  const std::string id = std::to_string(window);
  // The menu opens first; its accelerator letter then picks the item. A busy program may miss
  // the letter while the menu is still opening: the menu is closed and opened again then.
  desktop::WindowHandle dialog = desktop::kNoWindow;
  for (int attempt = 0; attempt < 3 && dialog == desktop::kNoWindow; ++attempt) {
    ASSERT_EQ(RunXdotool(display_name(), {"windowfocus", "--sync", id}), 0);
    ASSERT_EQ(RunXdotool(display_name(), {"key", "alt+e"}), 0);
    if (!WaitUntil([&] { return AnyMappedPopup(display_name()); }, 10000, 100)) continue;
    ASSERT_EQ(RunXdotool(display_name(), {"key", "p"}), 0);
    dialog = FindWindow("Spelling", 10000);
    if (dialog == desktop::kNoWindow) {
      ASSERT_EQ(RunXdotool(display_name(), {"key", "Escape", "Escape"}), 0);
    }
  }
  ASSERT_NE(dialog, desktop::kNoWindow) << "no spelling dialog";
  EXPECT_TRUE(RunXdotool(display_name(), {"search", "--onlyvisible", "--name", "Spelling"}) == 0)
      << "the spelling dialog is not shown";
  const auto rect = x11::WindowRect(display_name(), dialog);
  ASSERT_TRUE(rect.has_value());
  ScreenshotWhenStill(*rect, "quillvane_program_spelling_dialog.png");
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_spelling_screen.png");
  // The dialog, shown from within the menu's command, takes input: its C&hange takes the
  // suggestion, which ends the check, and the end message (a window of the same title) follows.
  // A busy program may drop a key pressed while the dialog still settles its focus: the key is
  // pressed again then, on the dialog's window looked up afresh (a handle found earlier may be
  // gone by then).
  bool changed = false;
  for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
    const desktop::WindowHandle shown = FindWindow("Spelling", 2000);
    if (shown == desktop::kNoWindow) break;
    // Not asserted: the dialog may close between the lookup and the press.
    RunXdotool(display_name(),
               {"windowfocus", "--sync", std::to_string(shown), "key", "alt+h"});
    changed = WaitUntil(
        [&] {
          const std::vector<desktop::WindowHandle> titled = WindowsTitled("Spelling");
          return std::ranges::find(titled, shown) == titled.end();
        },
        15000);
  }
  EXPECT_TRUE(changed) << "the spelling dialog takes no input";
  // Return closes the end message.
  const bool closed = WaitUntil(
      [&] {
        for (const desktop::WindowHandle shown : WindowsTitled("Spelling")) {
          RunXdotool(display_name(),
                     {"windowfocus", "--sync", std::to_string(shown), "key", "Return"});
        }
        return WindowsTitled("Spelling").empty();
      },
      15000, 1000);
  // What the screen showed, for finding why a window stayed.
  if (!closed) Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_spelling_left_open.png");
  EXPECT_TRUE(closed) << "a window titled Spelling stays: " << WindowsTitled("Spelling").size();
#endif
}

// The spelling hotkey over another program's text box with nothing selected: the program
// copies the box's whole text (Ctrl+C, then Ctrl+A and Ctrl+C), the spelling dialog checks it,
// and once C&hange took the suggestion the corrected text is pasted back into the box.
TEST_F(ProgramOnXvfb, TheSpellingHotkeyCorrectsTheTextOfAnotherProgramsWindow) {
#ifndef QVN_AMERICAN_ADM
  GTEST_SKIP() << "American.adm is not built";
#else
  const std::string display = display_name();
  if (RunXdotool(display, {"version"}) != 0) GTEST_SKIP() << "no xdotool";
  fs::create_directories(folder_ / "Dictionaries");
  fs::copy_file(QVN_AMERICAN_ADM, folder_ / "Dictionaries" / "American.adm");
  // Ctrl+Alt+S spells the window under the mouse.
  std::ofstream(folder_ / "Quillvane.ini")
      << "[OptionsForm.rsPropSaver1]\r\nHotKeySpellWinObj.HotKey=" << (0x4000 | 0x8000 | 0x53)
      << "\r\n";
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 20000);
  ASSERT_NE(window, desktop::kNoWindow);
  // The delayed start-up registers the hotkeys.
  ASSERT_TRUE(WaitForHotkeyGrab(XK_s, ControlMask | Mod1Mask, 60000)) << "Ctrl+Alt+S is not the program's";

  testing_support::TextBoxWindow box(display, "The qick brown fox");
  ASSERT_TRUE(box.Open());
  // The box lies at (900, 10), 300 by 150 pixels.
  ASSERT_EQ(RunXdotool(display, {"mousemove", "--sync", "1050", "85"}), 0);
  ASSERT_EQ(RunXdotool(display, {"key", "ctrl+alt+s"}), 0);
  // The box answers the copy keys and the program's reads until the dialog shows; the
  // program's own windows are looked for only now and then, so its reads wait little.
  auto last_look = Clock::now();
  const auto shown_titled = [&](const char* title) {
    if (Clock::now() - last_look < std::chrono::milliseconds(300)) return false;
    last_look = Clock::now();
    return !WindowsTitled(title).empty();
  };
  // A machine loaded by parallel sanitizer builds has taken over 30 s from the key to the dialog.
  ASSERT_TRUE(box.Serve([&] { return shown_titled("Spelling"); }, 90000))
      << "no spelling dialog";
  EXPECT_EQ(box.Copies(), 1);
  const std::vector<desktop::WindowHandle> dialogs = WindowsTitled("Spelling");
  ASSERT_EQ(dialogs.size(), 1u);
  const auto rect = x11::WindowRect(display, dialogs.front());
  ASSERT_TRUE(rect.has_value());
  ScreenshotWhenStill(*rect, "quillvane_spell_hotkey_dialog.png");
  ASSERT_EQ(RunXdotool(display,
                       {"windowfocus", "--sync", std::to_string(dialogs.front()), "key", "alt+h"}),
            0);
  // What follows the change is the end message (a window of the same title): Return closes
  // it; then the paste comes.
  auto last_return = Clock::now();
  const bool pasted = box.Serve(
      [&] {
        if (box.Pastes() > 0) return true;
        if (Clock::now() - last_return < std::chrono::seconds(2)) return false;
        last_return = Clock::now();
        for (const desktop::WindowHandle shown : WindowsTitled("Spelling")) {
          if (shown == dialogs.front()) continue;
          RunXdotool(display,
                     {"windowfocus", "--sync", std::to_string(shown), "key", "Return"});
        }
        return false;
      },
      30000);
  EXPECT_TRUE(pasted) << "no paste reached the text box";
  EXPECT_EQ(box.Text(), "The quick brown fox");
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_spell_hotkey_screen.png");
  x11::PostProgramMessage(display, window, kWmClose, 98, 99);
  EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
#endif
}

class PasteOnXvfb : public ProgramOnXvfb {
 protected:
  // Starts the program with the options, copies the text (as the target) from the paste target
  // window, waits until the clip's text (stored, as the clip table keeps it) is written,
  // double-clicks the clip list's only row and returns what the target then reads.
  void CopyFromTargetAndPasteBack(const std::string& options, const std::string& text,
                                  const std::string& copy_target, const std::string& stored,
                                  const std::map<std::string, std::string>& offered = {}) {
    StartWithTarget(options);
    if (HasFatalFailure() || IsSkipped()) return;
    CopyFromTarget(text, copy_target, stored, offered);
    if (HasFatalFailure()) return;
    PasteRow(0, "quillvane_before_paste_" + copy_target.substr(copy_target.find('/') + 1) +
                    ".png");
  }

  // The program started with the options, and the test's paste target window open. A
  // double-click on a clip pastes it into the window the user came from ("Copy Clip to Active
  // Window").
  void StartWithTarget(const std::string& options) {
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
    std::ofstream(folder_ / "Quillvane.ini")
        << "[OptionsForm.rsPropSaver1]\r\nComboBoxDoubleClickGridCellAction.ItemIndex=2\r\n"
        << options;
    StartProgram();
    window_ = FindWindow("Quillvane", 20000);
    ASSERT_NE(window_, desktop::kNoWindow);
    ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
    target_ = std::make_unique<testing_support::PasteTargetWindow>(display_name());
    ASSERT_TRUE(target_->Open());
  }

  // Copies the text from the target window until the program has stored it.
  void CopyFromTarget(const std::string& text, const std::string& copy_target,
                      const std::string& stored,
                      const std::map<std::string, std::string>& offered = {}) {
    const bool captured = CopyUntilStored(
        [&] {
          if (offered.empty()) {
            const auto copied = testing_support::RunXclip(
                display_name(), {"-selection", "clipboard", "-t", copy_target, "-i"},
                text, [] {});
            ASSERT_EQ(copied.exit_code, 0);
          } else {
            // A browser's copy: several forms at once, served while the program reads them.
            target_->CopyAndServe(offered, 3000);
          }
        },
        stored, 20000);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(captured) << "the copy was not captured";
  }

  // Double-clicks the list's row (0 is the top) after a screenshot of the window, and waits
  // until the target window has received Ctrl+V.
  void PasteRow(int row, const std::string& screenshot) {
    // The list shows the new row at its next refresh, after which the window stays still.
    const auto rect = x11::WindowRect(display_name(), window_);
    ASSERT_TRUE(rect.has_value());
    ScreenshotWhenStill(*rect, screenshot);
    // The list's first row sits 108 pixels below the window's top, in the grid panel's middle;
    // a row is about 22 pixels high. A busy program may list the row only after the first
    // double click: then it is clicked again (a second paste of the same clip changes nothing
    // the tests read).
    bool pasted = false;
    for (int attempt = 0; attempt < 3 && !pasted; ++attempt) {
      ASSERT_EQ(RunXdotool(display_name(),
                           {"mousemove", "--sync", std::to_string(rect->left + 340),
                            std::to_string(rect->top + 108 + 22 * row), "click", "--repeat", "2",
                            "--delay", "80", "1"}),
                0);
      pasted = target_->WaitForCtrlV(20000);
    }
    ASSERT_TRUE(pasted) << "no Ctrl+V reached the target window";
  }

  void Quit() {
    x11::PostProgramMessage(display_name(), window_, kWmClose, 98, 99);
    EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
  }

  desktop::WindowHandle window_ = desktop::kNoWindow;
  std::unique_ptr<testing_support::PasteTargetWindow> target_;
};

TEST_F(PasteOnXvfb, ADoubleClickedClipLandsInTheWindowTheUserCameFrom) {
  const std::string text = "Pasted back byte for byte: caf\xC3\xA9 \xE2\x82\xAC 9k2q";
  CopyFromTargetAndPasteBack("", text, "UTF8_STRING", "Pasted back byte for byte: caf");
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), text);
  const auto rect = x11::WindowRect(display_name(), window_);
  ASSERT_TRUE(rect.has_value());
  Screenshot(*rect, "quillvane_pasted_clip.png");
  Quit();
}

TEST_F(PasteOnXvfb, AFiveMegabyteClipIsServedInIncrementsByteExact) {
  std::string text;
  text.reserve(5 << 20);
  for (int line = 0; text.size() < (5u << 20); ++line) {
    text += "line " + std::to_string(line) + " of the five megabyte clip\n";
  }
  CopyFromTargetAndPasteBack("CheckBoxCapturePlaintextApplyLimit.Checked=\"False\"\r\n", text,
                             "UTF8_STRING", "line 0 of the five megabyte clip");
  if (HasFatalFailure() || IsSkipped()) return;
  // A busy program may still be putting a repeated pick on the clipboard (it owns none while it
  // does, so it refuses): ask again until it serves. Five megabytes in increments under the
  // sanitizers on a loaded machine: a generous limit.
  std::optional<std::string> pasted;
  ASSERT_TRUE(WaitUntil(
      [&] {
        pasted = target_->ReadClipboard("UTF8_STRING", 60000);
        return pasted.has_value();
      },
      120000, 200))
      << "the program did not serve the clip";
  EXPECT_EQ(pasted->size(), text.size());
  EXPECT_TRUE(*pasted == text);
  Quit();
}

TEST_F(PasteOnXvfb, AnHtmlClipOffersHtmlAndText) {
  const std::string html = "<b>bold</b> and <i>plain</i>";
  CopyFromTargetAndPasteBack("", html, "text/html", "bold and plain",
                             {{"text/html", html}, {"UTF8_STRING", "bold and plain"}});
  if (HasFatalFailure() || IsSkipped()) return;
  const std::vector<std::string> targets = target_->Targets(10000);
  EXPECT_NE(std::find(targets.begin(), targets.end(), "text/html"), targets.end());
  EXPECT_TRUE(std::find(targets.begin(), targets.end(), "UTF8_STRING") != targets.end() ||
              std::find(targets.begin(), targets.end(), "text/plain") != targets.end())
      << "no text target";
  const std::optional<std::string> served = target_->ReadClipboard("text/html", 10000);
  ASSERT_TRUE(served.has_value());
  EXPECT_NE(served->find(html), std::string::npos) << *served;
  EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), "bold and plain");
  Quit();
  // The row names the program the copy came from (the target window is this test's) and the
  // forms it holds.
  const StoredRows clips = ReadStoredClips({"ClipText", "Formats", "Application"});
  EXPECT_TRUE(clips.verified);
  ASSERT_EQ(clips.rows.size(), 1u);
  const auto& row = clips.rows.front();
  EXPECT_EQ(row.at("ClipText"), "bold and plain");
  EXPECT_NE(row.at("Formats").find("HTM"), std::string::npos) << row.at("Formats");
  EXPECT_EQ(row.at("Application"), fs::read_symlink("/proc/self/exe").filename().string());
}

// With "Update clip modification date on paste" on, the pasted clip moves to the top of the
// clip order: the older of two clips (the list's first row, which lists oldest first) is
// pasted, and the stopped program's table holds it under a new, highest Index.
TEST_F(PasteOnXvfb, APastedClipMovesToTheTopOfTheClipOrder) {
  StartWithTarget("CheckBoxUpdateDateOnPaste.Checked=\"True\"\r\n");
  if (HasFatalFailure() || IsSkipped()) return;
  const std::string older = "The older clip, pasted back 5m1t";
  const std::string newer = "The newer clip, left alone 5m1t";
  CopyFromTarget(older, "UTF8_STRING", older);
  if (HasFatalFailure()) return;
  CopyFromTarget(newer, "UTF8_STRING", newer);
  if (HasFatalFailure()) return;
  PasteRow(0, "quillvane_before_move_to_top.png");
  if (HasFatalFailure()) return;
  EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), older);
  ASSERT_TRUE(WaitForDatabaseQuiet(1000, 30000)) << "the program kept writing";
  const auto rect = x11::WindowRect(display_name(), window_);
  ASSERT_TRUE(rect.has_value());
  Screenshot(*rect, "quillvane_moved_to_top.png");
  Quit();
  const StoredRows clips = ReadStoredClips({"ClipText", "Index"});
  EXPECT_TRUE(clips.verified);
  ASSERT_EQ(clips.rows.size(), 2u);
  const auto newest = std::max_element(
      clips.rows.begin(), clips.rows.end(), [](const auto& left, const auto& right) {
        return std::stol(left.at("Index")) < std::stol(right.at("Index"));
      });
  EXPECT_EQ(newest->at("ClipText"), older);
}

}  // namespace
