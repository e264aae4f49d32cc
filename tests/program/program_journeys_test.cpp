// The program over several starts, driven from outside as a person uses it: captures with
// xclip while a window of another program is in front, the options and spelling dialogs
// through xdotool, SIGTERM as a session's end, damaged tables and a full disk. What it did is
// read back from its files (settings, log, spelling configuration, custom dictionary) and from
// its tables through the engine. Screenshots go to the build's artifacts folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/wait_until.h"
#include "platform/x11/x11_program_window.h"
#include "platform/x11/xembed_tray.h"
#include "platform/x11/xclip_runner.h"
#include "../platform/x11/xvfb_server.h"
#include "support/program_on_display.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include "mainwindow/paste_target_window.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AnyMappedPopup;
using testing_support::kErrorBoxTitle;
using testing_support::ReadAll;
using testing_support::RunXdotool;
using testing_support::WaitUntil;

constexpr char kMainTitle[] = "Quillvane";
constexpr char kConfirmTitle[] = "Confirmation Request/Warning..";
// Where the options dialog at its default size shows the capture switch (the caption of the
// first control of "Main Capture Options") and the Accept button.
constexpr int kCaptureSwitchX = 280;
constexpr int kCaptureSwitchY = 50;
constexpr int kAcceptX = 545;
constexpr int kAcceptY = 517;
// Where the Backup/Maintenance page's "Restore Database Backup.." button sits in the options
// dialog at its default size, once the page is scrolled to its end.
constexpr int kRestoreButtonX = 430;
constexpr int kRestoreButtonY = 416;
// Where the spelling options show "Words in UPPERCASE" (the middle of its caption) at their
// default size.
constexpr int kUppercaseOptionX = 120;
constexpr int kUppercaseOptionY = 260;
// And "Words containing numbers", the next line down.
constexpr int kNumbersOptionX = 120;
constexpr int kNumbersOptionY = 286;
// Where the "Troubleshooting Log" page shows its memo in the options dialog.
constexpr int kLogMemoX = 450;
constexpr int kLogMemoY = 250;
// Where the main window at its first size shows the favourite searches' drop-down button.
constexpr int kFavouritesX = 452;
constexpr int kFavouritesY = 58;
// Where its list, dropped down, shows its first line.
constexpr int kFavouriteLineY = 81;
// The centre of the first icon the test's notification area docks (at the screen's top left).
constexpr int kTrayIconX = 16;
constexpr int kTrayIconY = 16;
constexpr char kNonLatinText[] =
    "\xCE\xA9mega \xE2\x9C\x93 caf\xC3\xA9 \xD0\x94\xD0\xB0 \xE4\xB8\xAD\xE6\x96\x87";

// One line of the settings file, "Key=value", found by its key; empty when absent.
std::string SettingsLine(const std::string& settings, const std::string& key) {
  const std::size_t at = settings.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const std::size_t end = settings.find_first_of("\r\n", at + 1);
  return settings.substr(at + 1, end - at - 1);
}

// The bytes of every table, index and BLOB file of the database folder, by name.
std::map<std::string, std::string> TableFiles(const fs::path& database) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(database)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".dat" || extension == ".idx" ||
                                    extension == ".blb")) {
      files[entry.path().filename().string()] = ReadAll(entry.path());
    }
  }
  return files;
}

class ProgramJourney : public testing_support::ProgramOnDisplay {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    if (IsSkipped()) return;
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
    if (RunXdotool(display_name(), {"version"}) != 0) GTEST_SKIP() << "xdotool is not installed";
  }

  // Starts the program and waits until its window is up and its delayed start-up ran.
  desktop::WindowHandle StartAndWait() {
    StartProgram();
    const desktop::WindowHandle window = FindWindow(kMainTitle, kStartTimeoutMs);
    EXPECT_NE(window, desktop::kNoWindow) << "no window titled Quillvane";
    EXPECT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
    return window;
  }

  // The lines the program's last session logged as errors.
  std::vector<std::string> LoggedErrors() {
    std::vector<std::string> errors;
    std::string log = LastSessionLog();
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find('\n', start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      if (line.find("] Error") != std::string::npos || line.find("ERROR") != std::string::npos) {
        errors.push_back(line);
      }
      start = end + 1;
    }
    return errors;
  }

  // Closes every error box with Return until none is left; whether one was shown at all.
  bool CloseErrorBoxes(int timeout_ms) {
    bool seen = false;
    WaitUntil(
        [&] {
          const std::vector<desktop::WindowHandle> boxes = WindowsTitled(kErrorBoxTitle);
          for (const desktop::WindowHandle box : boxes) {
            seen = true;
            RunXdotool(display_name(),
                       {"windowfocus", "--sync", std::to_string(box), "key", "Return"});
          }
          return seen && WindowsTitled(kErrorBoxTitle).empty();
        },
        timeout_ms, 500);
    return seen;
  }

  // Copies the PNG sample as image/png until the program has stored it as a file.
  bool CopyPictureUntilStored() {
    const std::string png = ReadAll(fs::path(QVN_SOURCE_DIR) / "tools/samples/sample_picture.png");
    const auto stored = [&] {
      std::error_code error;
      for (fs::recursive_directory_iterator entry(config_ / "Database" / "Files", error), end;
           !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error)) return true;
      }
      return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
      CopyText(png, "image/png");
      if (HasFatalFailure()) return false;
      if (WaitUntil(stored, 20000, 100)) return true;
    }
    return false;
  }

  // Opens a menu of the main window by its accelerator and picks the item by its letter; the
  // window of the title that opens. A busy program may miss the letter while the menu still
  // opens: the menu is closed and opened again then.
  desktop::WindowHandle OpenFromMenu(desktop::WindowHandle window, const std::string& menu_key,
                                     const std::string& item_key, const std::string& title) {
    return OpenFromMenu(window, menu_key, std::vector<std::string>{item_key}, title);
  }
  // The same with the keys that reach the item (an item without a letter of its own).
  desktop::WindowHandle OpenFromMenu(desktop::WindowHandle window, const std::string& menu_key,
                                     const std::vector<std::string>& item_keys,
                                     const std::string& title) {
    std::vector<std::string> keys = {"key", "--delay", "150"};
    keys.insert(keys.end(), item_keys.begin(), item_keys.end());
    for (int attempt = 0; attempt < 3; ++attempt) {
      RunXdotool(display_name(), {"windowfocus", "--sync", std::to_string(window)});
      RunXdotool(display_name(), {"key", menu_key});
      if (!WaitUntil([&] { return AnyMappedPopup(display_name()); }, 10000, 100)) continue;
      RunXdotool(display_name(), keys);
      const desktop::WindowHandle opened = FindWindow(title, 10000);
      if (opened != desktop::kNoWindow) return opened;
      RunXdotool(display_name(), {"key", "Escape", "Escape"});
    }
    return desktop::kNoWindow;
  }

  // The clipboard's text as another program reads it.
  std::string ClipboardText() {
    return testing_support::RunXclip(display_name(), {"-o", "-selection", "clipboard"}, "", [] {})
        .output;
  }

  // Types the keys into the window (focused first). A window the window manager has not yet
  // made viewable refuses the focus (xdotool fails before typing): it is tried again.
  void Keys(desktop::WindowHandle window, const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"windowfocus", "--sync", std::to_string(window), "key",
                                          "--delay", "150"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    ASSERT_TRUE(WaitUntil([&] { return RunXdotool(display_name(), arguments) == 0; }, 20000, 200))
        << "the window did not take the focus for the keys";
  }

  // Opens the options dialog on the page the tree's entry names (its first letters are typed
  // into the tree, which holds the focus when the dialog opens).
  desktop::WindowHandle OpenOptionsPage(desktop::WindowHandle window, const std::string& entry) {
    const desktop::WindowHandle options = OpenFromMenu(window, "alt+v", "o", "Options");
    if (options == desktop::kNoWindow) return options;
    std::vector<std::string> keys = {"Home"};
    for (const char c : entry) keys.push_back(c == ' ' ? "space" : std::string(1, c));
    Keys(options, keys);
    return options;
  }

  // Clicks the window at the point (relative to its top-left corner).
  void Click(desktop::WindowHandle window, int x, int y) {
    const auto rect = x11::WindowRect(display_name(), window);
    ASSERT_TRUE(rect.has_value());
    ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync", std::to_string(rect->left + x),
                                          std::to_string(rect->top + y), "click", "1"}),
              0);
  }

  // Clicks a check box's label at the point (relative to the window's top-left corner) and
  // waits until its row, box included, shows the change: a click that comes before a loaded
  // machine's dialog takes input would otherwise be lost without a word.
  void ClickCheckBox(desktop::WindowHandle window, int x, int y) {
    const auto rect = x11::WindowRect(display_name(), window);
    ASSERT_TRUE(rect.has_value());
    const std::string at_x = std::to_string(rect->left + x);
    const std::string at_y = std::to_string(rect->top + y);
    ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync", at_x, at_y}), 0);
    const desktop::Rect row{rect->left + 8, rect->top + y - 8, rect->left + x + 24, rect->top + y + 9};
    std::string before;
    ASSERT_TRUE(WaitUntil([&] {
      std::string now = AreaPixels(row);
      const bool still = !now.empty() && now == before;
      before = std::move(now);
      return still;
    }, 30000, 300)) << "the row under the pointer kept changing";
    ASSERT_EQ(RunXdotool(display_name(), {"click", "1"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return AreaPixels(row) != before; }, 30000, 100))
        << "the click at " << x << "," << y << " changed nothing";
  }

  // Quits through the quit message; on failure the screen shows why.
  void QuitOrShow(desktop::WindowHandle window, const std::string& screenshot) {
    const int status = Quit(window);
    if (status != 0) Screenshot(desktop::Rect{0, 0, 1280, 1024}, screenshot);
    EXPECT_EQ(status, 0) << "the quit message did not end the program";
  }

  void ScreenshotOf(desktop::WindowHandle window, const std::string& name) {
    const auto rect = x11::WindowRect(display_name(), window);
    ASSERT_TRUE(rect.has_value());
    ScreenshotWhenStill(*rect, name);
  }

  // Runs the spelling command over the clip memo (Edit, Spellcheck); the spelling dialog.
  desktop::WindowHandle OpenSpelling(desktop::WindowHandle window) {
    return OpenFromMenu(window, "alt+e", "p", "Spelling");
  }

  // Waits until the spelling dialog has closed, then closes the end message (a window of the
  // same title) with Return; whether both went.
  bool FinishSpelling(desktop::WindowHandle dialog) {
    const auto closed = [&] {
      const std::vector<desktop::WindowHandle> shown = WindowsTitled("Spelling");
      return std::ranges::find(shown, dialog) == shown.end();
    };
    if (!WaitUntil(closed, 20000, 200)) {
      return false;
    }
    bool seen = false;
    return WaitUntil(
        [&] {
          for (const desktop::WindowHandle shown : WindowsTitled("Spelling")) {
            seen = true;
            RunXdotool(display_name(),
                       {"windowfocus", "--sync", std::to_string(shown), "key", "Return"});
          }
          return seen && WindowsTitled("Spelling").empty();
        },
        20000, 1000);
  }

  // Starts the program with the built dictionary, captures a misspelt text and opens the
  // spelling dialog over it; skips when the dictionary is not built.
  void StartAndSpell(desktop::WindowHandle& window, desktop::WindowHandle& dialog) {
#ifndef QVN_AMERICAN_ADM
    GTEST_SKIP() << "American.adm is not built";
#else
    fs::create_directories(config_ / "Dictionaries");
    fs::copy_file(QVN_AMERICAN_ADM, config_ / "Dictionaries" / "American.adm");
    window = StartAndWait();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(CopyTextUntilStored("The qick brown fox"));
    dialog = OpenSpelling(window);
    ASSERT_NE(dialog, desktop::kNoWindow) << "no spelling dialog";
#endif
  }

  // The custom dictionary files' text, all together.
  std::string CustomWords() {
    std::string words;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(config_ / "Dictionaries", error)) {
      if (entry.path().extension() == ".adu") words += ReadAll(entry.path());
    }
    return words;
  }
};

// Start, capture a text, a picture and a non-Latin text, quit, start again: the second start
// logs no error and shows no box, lists the three clips with their real characters, and keeps
// the group and clip that were current at exit.
TEST_F(ProgramJourney, ASecondStartShowsTheLastExitsClipsAndGroupWithoutAnError) {
  desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  testing_support::PasteTargetWindow source(display_name());
  ASSERT_TRUE(source.Open());
  const std::string text = "Captured before the restart 6t2k";
  ASSERT_TRUE(CopyTextUntilStored(text));
  ASSERT_TRUE(CopyPictureUntilStored()) << "the picture was not stored";
  const std::string non_latin = std::string(kNonLatinText) + " 8r3n";
  ASSERT_TRUE(CopyUntilStored([&] { CopyText(non_latin); }, "8r3n", 10000));
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000)) << "the program kept writing";
  ScreenshotOf(window, "program_first_start.png");
  ASSERT_EQ(Quit(window), 0);
  const std::string first_state =
      SettingsLine(ReadAll(config_ / "Quillvane.ini"), "MemoOpenTreeNodes.Lines");
  ASSERT_NE(first_state.find('*'), std::string::npos) << "no current group saved: " << first_state;

  window = StartAndWait();
  ASSERT_NE(window, desktop::kNoWindow);
  ScreenshotOf(window, "program_second_start.png");
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "program_second_start_screen.png");
  EXPECT_FALSE(CloseErrorBoxes(2000)) << "an error box shows at the second start";
  QuitOrShow(window, "program_second_start_quit.png");
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> errors = LoggedErrors();
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(SettingsLine(ReadAll(config_ / "Quillvane.ini"), "MemoOpenTreeNodes.Lines"),
            first_state)
      << "the second start did not keep the current group and clip";

  const StoredRows clips = ReadStoredClips({"ClipText", "Formats"});
  EXPECT_TRUE(clips.verified);
  ASSERT_EQ(clips.rows.size(), 3u);
  EXPECT_EQ(clips.rows[0].at("ClipText"), text);
  const auto shown = std::ranges::find_if(clips.rows, [](const auto& row) {
    return row.at("ClipText").find("8r3n") != std::string::npos;
  });
  ASSERT_NE(shown, clips.rows.end());
  EXPECT_EQ(shown->at("ClipText").find('?'), std::string::npos)
      << "the non-Latin clip is stored as " << shown->at("ClipText");
}

// The options' "Troubleshooting Log" page shows the log's lines as the program writes them.
TEST_F(ProgramJourney, TheTroubleshootingLogPageShowsTheLogsLines) {
  const desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  const desktop::WindowHandle options = OpenOptionsPage(window, "Troubleshooting Log");
  ASSERT_NE(options, desktop::kNoWindow) << "no options dialog";
  // The banner of this start is a line of the page: its whole text is copied from the memo.
  const std::string banner = LastSessionLog().substr(0, LastSessionLog().find_first_of("\r\n"));
  ASSERT_FALSE(banner.empty());
  Click(options, kLogMemoX, kLogMemoY);
  ScreenshotOf(options, "program_options_log_page.png");
  std::string copied;
  EXPECT_TRUE(WaitUntil(
      [&] {
        Keys(options, {"ctrl+a", "ctrl+c"});
        copied = ClipboardText();
        return copied.find(banner) != std::string::npos;
      },
      20000, 500))
      << "the page shows: " << copied.substr(0, 200);
  Keys(options, {"Escape"});
  ASSERT_TRUE(WaitForNoWindow("Options", 20000));
  QuitOrShow(window, "program_log_page_quit.png");
}

// A search kept as a favourite with Enter in the quick search box is in the favourites'
// drop-down after a restart, and choosing it there searches for it again.
TEST_F(ProgramJourney, AFavouriteSearchIsInTheDropDownAfterARestart) {
  desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  Keys(window, {"ctrl+f"});
  ASSERT_EQ(RunXdotool(display_name(), {"type", "--delay", "100", "zebra7q"}), 0);
  Keys(window, {"Return"});
  QuitOrShow(window, "program_favourite_quit.png");
  ASSERT_NE(ReadAll(config_ / "Quillvane.ini").find("zebra7q"), std::string::npos)
      << "the favourite was not saved";

  window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  // A click before the window has laid itself out misses the button: it is clicked again.
  ASSERT_TRUE(WaitUntil(
      [&] {
        Click(window, kFavouritesX, kFavouritesY);
        return WaitUntil([&] { return AnyMappedPopup(display_name()); }, 3000, 100);
      },
      30000, 100))
      << "the drop-down did not open";
  ScreenshotOf(window, "program_favourites_drop_down.png");
  // The favourite is the list's first line.
  Click(window, kFavouritesX, kFavouriteLineY);
  std::string copied;
  EXPECT_TRUE(WaitUntil(
      [&] {
        Keys(window, {"ctrl+f"});
        Keys(window, {"ctrl+a", "ctrl+c"});
        copied = ClipboardText();
        return copied == "zebra7q";
      },
      20000, 500))
      << "the search box holds: " << copied;
  QuitOrShow(window, "program_favourite_restart_quit.png");
}

// With a notification area the first start shows only the tray icon. Double right-clicks on
// it, their clicks 150, 250 and 350 ms apart (all within the desktop's 400 ms double-click
// interval), switch capture off, on and off again; the icon shows which, and no menu opens.
// A single right-click still opens the tray menu.
TEST_F(ProgramJourney, ADoubleRightClickOnTheTrayIconSwitchesCaptureOffAndOn) {
  testing_support::XEmbedTray tray(display_name());
  ASSERT_TRUE(WaitUntil([&] { return tray.Ready(); }, 10000, 50)) << "no notification area";
  // The notification area is itself a popup: any other one (a start-up balloon, whose tail
  // lies over the icon) is the program's.
  std::vector<unsigned long> area_only = testing_support::MappedPopups(display_name());
  std::ranges::sort(area_only);
  const auto no_balloon = [&] {
    std::vector<unsigned long> shown = testing_support::MappedPopups(display_name());
    std::ranges::sort(shown);
    return shown == area_only;
  };
  StartProgram();
  ASSERT_TRUE(WaitForStartupDone());
  ASSERT_TRUE(WaitUntil([&] { return tray.DockedIcons() > 0; }, 30000, 100)) << "no tray icon";
  EXPECT_TRUE(WaitForNoWindow(kMainTitle, 20000)) << "the window stays at the first start";
  const desktop::Rect icon{kTrayIconX - 12, kTrayIconY - 12, kTrayIconX + 12, kTrayIconY + 12};
  const std::string at_x = std::to_string(kTrayIconX);
  const std::string at_y = std::to_string(kTrayIconY);
  // The display draws the pointer into its pixels: every look at the icon is taken with the
  // pointer where each click leaves it, off the icon before its hint could show.
  ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync", "400", "400"}), 0);
  // A loaded machine may paint the docked icon once more after it first looks still: "on" is
  // the picture that stays for two seconds with no balloon over it.
  std::string on;
  WaitUntil(
      [&] {
        std::string now = AreaPixels(icon);
        const bool same = now == on && no_balloon();
        on = std::move(now);
        return same;
      },
      30000, 2000);
  ScreenshotWhenStill(icon, "program_tray_icon_on.png");
  on = AreaPixels(icon);
  ASSERT_FALSE(on.empty());
  // The notification area is itself such a window: a menu is a popup it did not show.
  std::vector<unsigned long> shown_before = testing_support::MappedPopups(display_name());
  std::ranges::sort(shown_before);
  const auto menu_shows = [&] {
    std::vector<unsigned long> shown = testing_support::MappedPopups(display_name());
    std::ranges::sort(shown);
    return !std::ranges::includes(shown_before, shown);
  };
  const auto close_menu = [&] {
    RunXdotool(display_name(), {"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return !menu_shows(); }, 10000, 100)) << "the menu stays";
  };
  const struct {
    int apart_ms;
    bool capture_on;  // after the double click
    const char* screenshot;
  } rows[] = {{150, false, "program_tray_icon_off_150ms.png"},
              {250, true, "program_tray_icon_on_250ms.png"},
              {350, false, "program_tray_icon_off_350ms.png"}};
  std::string before = on;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.apart_ms) + " ms apart");
    ASSERT_EQ(RunXdotool(display_name(),
                         {"mousemove", "--sync", at_x, at_y, "click", "--repeat", "2", "--delay",
                          std::to_string(row.apart_ms), "3", "mousemove", "400", "400"}),
              0);
    // A sanitized program on a busy machine can take seconds to repaint its icon.
    EXPECT_TRUE(WaitUntil([&] { return AreaPixels(icon) != before; }, 30000, 100))
        << "the icon does not change (" << row.screenshot << " shows it)";
    // On a loaded machine the icon has been seen changed but not yet in its new state: the
    // state must come within seconds, and a wrong one never does.
    WaitUntil([&] { return (AreaPixels(icon) == on) == row.capture_on; }, 10000, 100);
    ScreenshotWhenStill(icon, row.screenshot);
    before = AreaPixels(icon);
    EXPECT_EQ(before == on, row.capture_on) << "the icon shows the wrong state";
    // The single click's menu would follow the interval.
    if (WaitUntil(menu_shows, 2000, 100)) {
      ADD_FAILURE() << "a menu opened as well";
      close_menu();
    }
  }
  ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync", at_x, at_y, "click", "3"}), 0);
  EXPECT_TRUE(WaitUntil(menu_shows, 30000, 100)) << "a single right-click opens no menu";
  ScreenshotWhenStill(desktop::Rect{0, 0, 640, 480}, "program_tray_menu.png");
  close_menu();
  EXPECT_EQ(AreaPixels(icon) == on, false) << "the single right-click switched capture";
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
}

// A copy made half a second after the window shows at start-up is stored; what the clipboard
// held before the program started is not.
TEST_F(ProgramJourney, ACopyHalfASecondAfterTheWindowShowsIsStored) {
  CopyText("Held before the start 3q8d");
  StartProgram();
  const desktop::WindowHandle window = FindWindow(kMainTitle, kStartTimeoutMs);
  ASSERT_NE(window, desktop::kNoWindow) << "no window titled Quillvane";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  CopyText("Copied half a second after the window showed 7m4v");
  EXPECT_TRUE(WaitForDatabaseText("7m4v", 30000)) << "the copy was not stored";
  EXPECT_FALSE(WaitForDatabaseText("3q8d", 0)) << "what the clipboard held before was stored";
  QuitOrShow(window, "program_first_copy_quit.png");
}

// Capture switched off in the options stops at Accept and stays off after a restart: a copy
// made then is not stored.
TEST_F(ProgramJourney, CaptureSwitchedOffInTheOptionsStaysOffAfterAcceptAndARestart) {
  desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  testing_support::PasteTargetWindow source(display_name());
  ASSERT_TRUE(source.Open());
  ASSERT_TRUE(CopyTextUntilStored("Captured while capture is on 2v9x"));
  // The capture page's first control is the switch.
  const desktop::WindowHandle options = OpenOptionsPage(window, "Main Capture");
  ASSERT_NE(options, desktop::kNoWindow) << "no options dialog";
  ClickCheckBox(options, kCaptureSwitchX, kCaptureSwitchY);
  ScreenshotOf(options, "program_options_capture_off.png");
  Click(options, kAcceptX, kAcceptY);
  ASSERT_TRUE(WaitForNoWindow("Options", 20000)) << "Accept did not close the options";
  source.Focus();
  CopyText("Copied while capture is off 4k7p");
  EXPECT_FALSE(WaitForDatabaseText("4k7p", 8000)) << "a copy was stored after Accept";
  ASSERT_EQ(Quit(window), 0);
  ASSERT_NE(SettingsLine(ReadAll(config_ / "Quillvane.ini"), "CheckBoxMonitorClipboard.Checked")
                .find("False"),
            std::string::npos)
      << "the switch was not saved off";

  window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  source.Focus();
  CopyText("Copied after the restart 5n1c");
  EXPECT_FALSE(WaitForDatabaseText("5n1c", 8000)) << "a copy was stored after the restart";
  ASSERT_EQ(Quit(window), 0);
}

// A spelling option changed in the spelling options and a word added to the custom dictionary
// both survive a restart.
TEST_F(ProgramJourney, AChangedSpellingOptionAndAnAddedWordSurviveARestart) {
  desktop::WindowHandle window = desktop::kNoWindow;
  desktop::WindowHandle dialog = desktop::kNoWindow;
  StartAndSpell(window, dialog);
  if (HasFatalFailure() || IsSkipped()) return;
  // Options...: "Words in UPPERCASE" (ignored when checking) switched on, then OK.
  Keys(dialog, {"alt+o"});
  const desktop::WindowHandle spelling_options = FindWindow("Spelling Options", 15000);
  ASSERT_NE(spelling_options, desktop::kNoWindow) << "no spelling options";
  // Laid out and still before the click lands on it.
  ScreenshotOf(spelling_options, "program_spelling_options.png");
  ClickCheckBox(spelling_options, kUppercaseOptionX, kUppercaseOptionY);
  ScreenshotOf(spelling_options, "program_spelling_options_changed.png");
  Keys(spelling_options, {"Return"});
  ASSERT_TRUE(WaitForNoWindow("Spelling Options", 15000));
  // Add takes the misspelt word into the custom dictionary; the end message follows.
  ScreenshotOf(dialog, "program_spelling_dialog.png");
  Keys(dialog, {"alt+a"});
  EXPECT_TRUE(FinishSpelling(dialog)) << "a window titled Spelling stays";
  QuitOrShow(window, "program_spelling_quit.png");
  ASSERT_FALSE(HasFailure());
  const std::string first_config = ReadAll(config_ / "Dictionaries" / "Spell.cfg");
  EXPECT_NE(first_config.find("_soUpcase=+"), std::string::npos)
      << "the changed option is not in Spell.cfg: " << first_config;
  EXPECT_NE(CustomWords().find("qick"), std::string::npos) << "the added word is not kept";

  window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Quit(window), 0);
  EXPECT_NE(ReadAll(config_ / "Dictionaries" / "Spell.cfg").find("_soUpcase=+"),
            std::string::npos)
      << "the changed option did not last a restart";
  EXPECT_NE(CustomWords().find("qick"), std::string::npos) << "the added word did not last";
}

// Each ignore box of the spelling options toggles itself alone, and OK saves what shows: a
// click on "Words containing numbers" ticks it and a second one clears it; a click on "Words
// in UPPERCASE" leaves the numbers box as it was.
TEST_F(ProgramJourney, EachSpellingIgnoreBoxTogglesOnlyItself) {
  desktop::WindowHandle window = desktop::kNoWindow;
  desktop::WindowHandle dialog = desktop::kNoWindow;
  StartAndSpell(window, dialog);
  if (HasFatalFailure() || IsSkipped()) return;
  const auto saved_option = [&](const std::string& key) {
    const std::string config = ReadAll(config_ / "Dictionaries" / "Spell.cfg");
    const std::string line = SettingsLine("\n" + config, key);
    return line.empty() ? '?' : line.back();
  };
  struct Round {
    const char* name;
    std::vector<std::pair<int, int>> clicks;
    char upcase;
    char numbers;
  };
  const Round rounds[] = {
      {"numbers, then UPPERCASE", {{kNumbersOptionX, kNumbersOptionY},
                                   {kUppercaseOptionX, kUppercaseOptionY}}, '+', '+'},
      {"numbers again", {{kNumbersOptionX, kNumbersOptionY}}, '+', '-'},
      {"UPPERCASE again", {{kUppercaseOptionX, kUppercaseOptionY}}, '-', '-'},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.name);
    Keys(dialog, {"alt+o"});
    const desktop::WindowHandle options = FindWindow("Spelling Options", 15000);
    ASSERT_NE(options, desktop::kNoWindow) << "no spelling options";
    ScreenshotOf(options, "program_spelling_ignore_before.png");
    for (const auto& [x, y] : round.clicks) ClickCheckBox(options, x, y);
    ScreenshotOf(options, "program_spelling_ignore_after.png");
    Keys(options, {"Return"});
    ASSERT_TRUE(WaitForNoWindow("Spelling Options", 15000));
    // The file may be written after the dialog has gone.
    WaitUntil([&] {
      return saved_option("_soUpcase") == round.upcase && saved_option("_soNumbers") == round.numbers;
    }, 30000, 100);
    EXPECT_EQ(saved_option("_soUpcase"), round.upcase);
    EXPECT_EQ(saved_option("_soNumbers"), round.numbers);
  }
  Keys(dialog, {"Escape"});
  FinishSpelling(dialog);
  QuitOrShow(window, "program_spelling_ignore_quit.png");
}

// SIGTERM ends the session as File > Exit does: the settings (the first run's too), the added
// words and the log's end banner are written, and the status is 0.
TEST_F(ProgramJourney, SigtermWritesSettingsWordsAndTheEndBanner) {
  desktop::WindowHandle window = desktop::kNoWindow;
  desktop::WindowHandle dialog = desktop::kNoWindow;
  StartAndSpell(window, dialog);
  if (HasFatalFailure() || IsSkipped()) return;
  Keys(dialog, {"alt+a"});
  EXPECT_TRUE(FinishSpelling(dialog)) << "a window titled Spelling stays";
  ASSERT_FALSE(fs::exists(config_ / "Quillvane.ini")) << "the first run wrote its settings early";
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
  const std::string settings = ReadAll(config_ / "Quillvane.ini");
  EXPECT_NE(settings.find("[MainForm.rsPropSaver1]"), std::string::npos) << "no settings";
  EXPECT_NE(CustomWords().find("qick"), std::string::npos) << "the added word was lost";
  EXPECT_NE(LastSessionLog().find("::: [ Program ends on "), std::string::npos)
      << "no end banner";
}

// SIGTERM while a modal box is up (the start-up backup's failure: the backup folder's name is
// taken by a file) ends the program as File > Exit does: the box goes as if cancelled, and the
// settings and the end banner are written with status 0.
TEST_F(ProgramJourney, SigtermWhileABoxIsUpEndsTheProgramAsExitDoes) {
  std::ofstream(config_ / "Backups") << "not a folder";
  StartProgram();
  ASSERT_NE(FindWindow(kErrorBoxTitle, 60000), desktop::kNoWindow) << "no error box";
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const int status = WaitForExit(kExitTimeoutMs);
  if (status != 0) Screenshot(desktop::Rect{0, 0, 1280, 1024}, "program_sigterm_box_screen.png");
  EXPECT_EQ(status, 0) << "the box held the quit off";
  EXPECT_NE(ReadAll(config_ / "Quillvane.ini").find("[MainForm.rsPropSaver1]"),
            std::string::npos)
      << "no settings";
  EXPECT_NE(LastSessionLog().find("::: [ Program ends on "), std::string::npos)
      << "no end banner";
}

// SIGTERM while the spelling dialog is up ends the program as File > Exit does: the dialog goes
// as if cancelled (the misspelt word stays unknown), and the settings and the end banner are
// written with status 0.
TEST_F(ProgramJourney, SigtermWhileTheSpellingDialogIsUpEndsTheProgramAsExitDoes) {
  desktop::WindowHandle window = desktop::kNoWindow;
  desktop::WindowHandle dialog = desktop::kNoWindow;
  StartAndSpell(window, dialog);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const int status = WaitForExit(kExitTimeoutMs);
  if (status != 0) Screenshot(desktop::Rect{0, 0, 1280, 1024}, "program_sigterm_spell_screen.png");
  EXPECT_EQ(status, 0) << "the spelling dialog held the quit off";
  EXPECT_NE(ReadAll(config_ / "Quillvane.ini").find("[MainForm.rsPropSaver1]"),
            std::string::npos)
      << "no settings";
  EXPECT_EQ(CustomWords().find("qick"), std::string::npos) << "the cancelled dialog added a word";
  EXPECT_NE(LastSessionLog().find("::: [ Program ends on "), std::string::npos)
      << "no end banner";
}

// The X display going away (the X server ends under the program) saves the settings and
// writes the end banner as File > Exit does, logs why, and ends with a status that is not 0.
TEST_F(ProgramJourney, ALostDisplaySavesTheSettingsAndEndsWithAFailingStatus) {
  StartAndWait();
  ASSERT_FALSE(HasFailure());
  ASSERT_FALSE(fs::exists(config_ / "Quillvane.ini")) << "the first run wrote its settings early";
  server_.reset();
  const int status = WaitForExit(kExitTimeoutMs);
  EXPECT_NE(status, -1) << "the program did not end on its own";
  EXPECT_NE(status, 0);
  EXPECT_NE(ReadAll(config_ / "Quillvane.ini").find("[MainForm.rsPropSaver1]"),
            std::string::npos)
      << "no settings";
  const std::string log = LastSessionLog();
  EXPECT_NE(log.find("The connection to the X display was lost"), std::string::npos) << log;
  EXPECT_NE(log.find("::: [ Program ends on "), std::string::npos) << "no end banner";
}

// A damaged table at start gives the question whether to repair, and the program keeps running
// when it is declined: its window is up after the box and the quit message ends it.
TEST_F(ProgramJourney, ADamagedTableAtStartGivesTheBoxAndARunningProgram) {
  const desktop::WindowHandle first = StartAndWait();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Quit(first), 0);
  const fs::path database = config_ / "Database";
  const std::map<std::string, std::string> intact = TableFiles(database);
  for (const char* table : {"GroupTable.dat", "ClipTable.dat"}) {
    SCOPED_TRACE(table);
    for (const auto& [name, bytes] : intact) std::ofstream(database / name, std::ios::binary) << bytes;
    // The header and the first records overwritten: the engine cannot read the table.
    std::string damaged = intact.at(table);
    std::fill(damaged.begin(), damaged.begin() + std::min<std::size_t>(damaged.size(), 2048),
              '\xA5');
    std::ofstream(database / table, std::ios::binary | std::ios::trunc) << damaged;
    StartProgram();
    const desktop::WindowHandle question = FindWindow("Quillvane Database Needs Repair", 60000);
    ASSERT_NE(question, desktop::kNoWindow) << "no question whether to repair";
    Screenshot(desktop::Rect{0, 0, 1280, 1024},
               std::string("program_damaged_") + table + "_screen.png");
    // Declined: the program runs on with what it could open.
    RunXdotool(display_name(), {"windowfocus", "--sync", std::to_string(question), "key", "alt+n"});
    ASSERT_TRUE(WaitForNoWindow("Quillvane Database Needs Repair", 30000));
    // A clip table that stays shut stops capture: one box says so first.
    if (std::string(table) == "ClipTable.dat") {
      const desktop::WindowHandle stopped =
          FindWindow("Quillvane Database Not Repaired", 60000);
      ASSERT_NE(stopped, desktop::kNoWindow) << "no box says nothing will be captured";
      RunXdotool(display_name(),
                 {"windowfocus", "--sync", std::to_string(stopped), "key", "Return"});
      ASSERT_TRUE(WaitForNoWindow("Quillvane Database Not Repaired", 30000));
    }
    CloseErrorBoxes(5000);
    const desktop::WindowHandle window = FindWindow(kMainTitle, kStartTimeoutMs);
    ASSERT_NE(window, desktop::kNoWindow) << "the program did not keep running";
    EXPECT_EQ(WaitForExit(0), -1) << "the program ended";
    ASSERT_EQ(Quit(window), 0);
  }
}

// A restore from a junk GroupTable.dat fails, says why, and leaves every live table file as it
// was.
TEST_F(ProgramJourney, AFailedRestoreLeavesEveryLiveTableByteIdentical) {
  const desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  testing_support::PasteTargetWindow source(display_name());
  ASSERT_TRUE(source.Open());
  ASSERT_TRUE(CopyTextUntilStored("Kept through a failed restore 1w5d"));
  ASSERT_TRUE(WaitForDatabaseQuiet(2000, 30000));
  const fs::path junk = root_.path() / "junk" / "GroupTable.dat";
  fs::create_directories(junk.parent_path());
  std::ofstream(junk, std::ios::binary) << std::string(5000, '\x5A');
  const std::map<std::string, std::string> before = TableFiles(config_ / "Database");

  const desktop::WindowHandle options = OpenOptionsPage(window, "Backup");
  ASSERT_NE(options, desktop::kNoWindow) << "no options dialog";
  // The page is taller than the dialog: its end, with the restore button, is scrolled to.
  // The wheel turns over the scroll bar, where it cannot change a value.
  const auto at = x11::WindowRect(display_name(), options);
  ASSERT_TRUE(at.has_value());
  ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync", std::to_string(at->left + 662),
                                        std::to_string(at->top + 300), "click", "--repeat",
                                        "30", "--delay", "30", "5"}),
            0);
  ScreenshotOf(options, "program_options_backup.png");
  const auto rect = x11::WindowRect(display_name(), options);
  ASSERT_TRUE(rect.has_value());
  ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync",
                                        std::to_string(rect->left + kRestoreButtonX),
                                        std::to_string(rect->top + kRestoreButtonY), "click", "1"}),
            0);
  // Yes, restore; No backup first.
  const desktop::WindowHandle sure = FindWindow(kConfirmTitle, 15000);
  ASSERT_NE(sure, desktop::kNoWindow) << "the restore button was not pressed";
  Keys(sure, {"alt+y"});
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<desktop::WindowHandle> asked = WindowsTitled(kConfirmTitle);
    return !asked.empty() && asked.front() != sure;
  }, 15000)) << "no question about a backup first";
  Keys(FindWindow(kConfirmTitle, 1000), {"alt+n"});
  const desktop::WindowHandle chooser = FindWindow("Select Backup file to RESTORE", 15000);
  ASSERT_NE(chooser, desktop::kNoWindow) << "no file dialog";
  Keys(chooser, {"ctrl+a"});
  ASSERT_EQ(RunXdotool(display_name(), {"type", "--delay", "20", junk.string()}), 0);
  Keys(chooser, {"Return"});
  EXPECT_NE(FindWindow(kErrorBoxTitle, 60000), desktop::kNoWindow) << "no failure box";
  // The box's reason, which the log keeps as well.
  EXPECT_TRUE(WaitForLogText("The file " + junk.string() + " could not be restored: ", 10000))
      << LastSessionLog();
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "program_failed_restore_screen.png");
  EXPECT_TRUE(TableFiles(config_ / "Database") == before) << "a live table file changed";
  CloseErrorBoxes(30000);
  Keys(options, {"Escape"});
  ASSERT_TRUE(WaitForNoWindow("Options", 20000));
  ASSERT_EQ(Quit(window), 0);
  EXPECT_TRUE(ReadStoredRows("GroupTable", {}).verified);
  EXPECT_TRUE(ReadStoredClips({}).verified);
}

// A full small disk during capture: the failed write leaves tables that verify clean, and
// capture resumes once there is room again.
TEST_F(ProgramJourney, AFullDiskDuringCaptureLeavesCleanTablesAndCaptureResumes) {
  // A private mount namespace for this process (and the program it starts) holds a small
  // tmpfs as the configuration folder.
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "no private mount namespace here (needs root)";
  }
  const fs::path small = root_.path() / "small";
  fs::create_directories(small);
  ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16m"), 0);
  struct Unmount {
    fs::path at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  config_ = small / "Config";
  fs::create_directories(config_);
  std::ofstream(folder_ / "ConfigDir.ini") << "CONFIGDIR=" << config_.string() << "\r\n";
  // A large text is captured whole.
  std::ofstream(config_ / "Quillvane.ini")
      << "[OptionsForm.rsPropSaver1]\r\nCheckBoxCapturePlaintextApplyLimit.Checked=\"False\"\r\n";

  const desktop::WindowHandle window = StartAndWait();
  ASSERT_FALSE(HasFailure());
  testing_support::PasteTargetWindow source(display_name());
  ASSERT_TRUE(source.Open());
  ASSERT_TRUE(CopyTextUntilStored("Stored before the disk filled 0p3s"));
  // A clip whose backup outgrows the room left below.
  std::string backed_up = "Stored for the backup 4k8t ";
  for (std::uint32_t seed = 777; backed_up.size() < 190000;) {
    seed = seed * 1103515245u + 12345u;
    backed_up += static_cast<char>('a' + (seed >> 16) % 26);
  }
  ASSERT_TRUE(CopyUntilStored([&] { CopyText(backed_up); }, "Stored for the backup 4k8t", 10000));
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
  // The disk filled but for 64 KiB, then a text of 1 MiB that does not repeat.
  struct statvfs disk{};
  ASSERT_EQ(statvfs(config_.c_str(), &disk), 0);
  const std::uintmax_t free_bytes = static_cast<std::uintmax_t>(disk.f_bavail) * disk.f_frsize;
  ASSERT_GT(free_bytes, 65536u);
  const fs::path filler = small / "filler";
  std::ofstream(filler, std::ios::binary) << std::string(free_bytes - 65536, '\0');
  std::string large = "Too large for the full disk 9g6u ";
  for (std::uint32_t seed = 12345; large.size() < (1u << 20);) {
    seed = seed * 1103515245u + 12345u;
    large += static_cast<char>('a' + (seed >> 16) % 26);
  }
  CopyText(large);
  EXPECT_NE(FindWindow(kErrorBoxTitle, 60000), desktop::kNoWindow) << "no error box";
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "program_full_disk_screen.png");
  CloseErrorBoxes(30000);
  // Tools > Backup Database Now (the menu's second item) on the same disk: the box says that
  // the disk is full and where.
  const std::vector<std::string> backup_now = {"Down", "Return"};
  ASSERT_NE(OpenFromMenu(window, "alt+t", backup_now, kErrorBoxTitle), desktop::kNoWindow)
      << "no box for the backup";
  EXPECT_TRUE(WaitForLogText(
      "Ledra Backup failed - your database was *NOT* backed up. The disk is full: ", 30000))
      << LastSessionLog();
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "program_full_disk_backup_now_screen.png");
  CloseErrorBoxes(30000);
  fs::remove(filler);
  source.Focus();
  ASSERT_TRUE(CopyTextUntilStored("Stored once there was room 7e2h")) << "capture did not resume";
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000));
  ASSERT_EQ(Quit(window), 0);
  EXPECT_TRUE(ReadStoredRows("GroupTable", {}).verified) << "GroupTable needs repair";
  const StoredRows clips = ReadStoredClips({"ClipText"});
  EXPECT_TRUE(clips.verified) << "ClipTable needs repair";
  std::vector<std::string> texts;
  for (const auto& row : clips.rows) texts.push_back(row.at("ClipText"));
  EXPECT_NE(std::ranges::find(texts, "Stored once there was room 7e2h"), texts.end());
}

}  // namespace
