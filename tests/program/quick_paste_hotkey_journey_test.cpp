// The quick-paste hotkey while the program sits hidden in the tray and another program's window
// is in front, under a window manager with a notification area: the menu takes the keyboard
// and the pointer as it shows, a digit picks its clip and pastes it into the window in front,
// and Escape or a click outside closes it without pasting and leaves the keyboard free. Each
// way is taken many times over, as a user would. The tray icon's own menu takes a Ctrl pick.
// The stack's commands in the same menu paste every clip of the stack once, in order, into a
// window that reads each paste as it comes, once or, as a rich text editor does, twice, or late
// beside a clipboard watcher. A clip's keystroke script is typed unasked only when the person
// wrote it here: an appended copy or a formatting preset makes it ask, and Yes types into the
// window the paste was for, whichever window came to the front meanwhile.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/wait_until.h"
#include "platform/x11/clipboard_watcher.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/x11_program_window.h"
#include "platform/x11/xclip_runner.h"
#include "platform/x11/xembed_tray.h"
#include "support/program_on_display.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include "mainwindow/paste_target_window.h"
#include <X11/Xutil.h>

namespace {

using testing_support::MappedPopups;
using testing_support::RunXdotool;
using testing_support::WaitUntil;

constexpr int kRounds = 20;
// Ctrl+Alt+N (the class library's Ctrl and Alt bits with the key) opens the quick note.
constexpr int kQuickNoteHotKey = 0x4000 | 0x8000 | 'N';
// The question before a copied keystroke script is typed.
constexpr char kScriptQuestion[] = "Quillvane: Keystrokes From Another Program";

// The window in front: it notes every key that reaches it.
class WatchedTarget : public testing_support::PasteTargetWindow {
 public:
  using PasteTargetWindow::PasteTargetWindow;

  // The keys that reached the window since the last call, as "2", "Escape" or "ctrl+v";
  // modifiers pressed alone are left out.
  std::vector<std::string> TakeKeys() {
    std::vector<std::string> keys;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress) continue;
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (IsModifierKey(key)) continue;
      const char* name = XKeysymToString(key);
      keys.push_back(std::string((event.xkey.state & ControlMask) != 0 ? "ctrl+" : "") +
                     (name != nullptr ? name : "?"));
    }
    return keys;
  }

  // The keys that reach the window until at least count have come or timeout_ms passed.
  std::vector<std::string> WaitForKeys(std::size_t count, int timeout_ms) {
    std::vector<std::string> keys;
    WaitUntil(
        [&] {
          for (const std::string& key : TakeKeys()) keys.push_back(key);
          return keys.size() >= count;
        },
        timeout_ms, 20);
    return keys;
  }

  // Acts as an editor until its text holds size bytes or timeout_ms passed: a paste reads the
  // clipboard's text at once, a Tab types a tab. Whether it got there.
  bool TypeUntil(std::size_t size, int timeout_ms) {
    return WaitUntil(
        [&] {
          TypePending();
          return text_.size() >= size;
        },
        timeout_ms, 5);
  }
  // The keys that have arrived so far, acted on.
  void TypePending() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress) continue;
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Tab) {
        text_ += '\t';
      } else if (key == XK_v && (event.xkey.state & ControlMask) != 0) {
        ++pastes_;
        text_ += Paste();
      }
    }
  }
  const std::string& Text() const { return text_; }
  int Pastes() const { return pastes_; }
  // Reads of the text per paste; more than one reads as a rich text editor does: the list of
  // targets first, then the text that many times, 50 ms apart, keeping the last read's.
  void SetReadsPerPaste(int reads) { reads_per_paste_ = reads; }
  // Pastes whose reads gave different texts.
  int DifferingReads() const { return differing_reads_; }
  // How long after taking the Ctrl+V the window reads, as a busy program does.
  void SetReadDelay(int delay_ms) { read_delay_ms_ = delay_ms; }

 private:
  std::string Paste() {
    std::this_thread::sleep_for(std::chrono::milliseconds(read_delay_ms_));
    if (reads_per_paste_ > 1) ReadClipboard("TARGETS", 10000);
    std::string pasted = ReadClipboard("UTF8_STRING", 10000).value_or("<nothing served>");
    for (int read = 1; read < reads_per_paste_; ++read) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string again = ReadClipboard("UTF8_STRING", 10000).value_or("<nothing served>");
      if (again != pasted) ++differing_reads_;
      pasted = std::move(again);
    }
    return pasted;
  }

  std::string text_;
  int pastes_ = 0;
  int reads_per_paste_ = 1;
  int differing_reads_ = 0;
  int read_delay_ms_ = 0;
};

struct Grabs {
  bool keyboard = false;
  bool pointer = false;
};

// What another client is refused: the keyboard and the pointer that some client holds.
Grabs HeldGrabs(const std::string& display_name) {
  Grabs held;
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return held;
  const Window root = DefaultRootWindow(display);
  const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime);
  if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  held.keyboard = keyboard == AlreadyGrabbed;
  held.pointer = pointer == AlreadyGrabbed;
  return held;
}

// Keys held down repeat no more: a hotkey held while a busy program opens its menu is one
// press, as a person's quick press is.
bool SwitchAutoRepeatOff(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  XAutoRepeatOff(display);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

class QuickPasteFromTray : public testing_support::ProgramOnDisplay {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    if (IsSkipped()) return;
    if (RunXdotool(display_name(), {"version"}) != 0) GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(SwitchAutoRepeatOff(display_name()));
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
    const auto window_manager_program = testing_support::WindowManager::FindProgram();
    if (!window_manager_program) GTEST_SKIP() << "openbox is not installed";
    window_manager_ = std::make_unique<testing_support::WindowManager>(*window_manager_program,
                                                                       display_name());
    tray_ = std::make_unique<testing_support::XEmbedTray>(display_name());
    ASSERT_TRUE(WaitUntil([&] { return tray_->Ready(); }, 10000)) << "the tray did not start";
    // No start-up balloon: a busy program shows it late, after the popups already up were
    // noted, and it stays while the pointer rests on it, where the menu shows: it would count
    // as a menu that never closes.
    std::ofstream(folder_ / "Quillvane.ini")
        << "[OptionsForm.rsPropSaver1]\r\nCheckBoxUpdateDateOnPaste.Checked=\"False\"\r\n"
           "CheckBoxShowStartupMessages.Checked=\"False\"\r\n"
        << "HotKeyQuickNote.HotKey=" << kQuickNoteHotKey << "\r\n"
        << MoreOptions();
    StartProgram();
    ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
    ASSERT_TRUE(WaitUntil([&] { return tray_->DockedIcons() > 0; }, 30000))
        << "no icon docked in the tray";
    EXPECT_TRUE(WindowsTitled("Quillvane").empty()) << "the program did not start in the tray";
    target_ = std::make_unique<WatchedTarget>(display_name());
    ASSERT_TRUE(target_->Open());
    ASSERT_EQ(RunXdotool(display_name(),
                         {"windowactivate", "--sync", std::to_string(target_->Handle())}),
              0);
    target_->Focus();
  }

  // Options lines a suite adds to the settings file before the start.
  virtual std::string MoreOptions() { return {}; }

  // The menu's first three clips, newest first: "Third", "Second", "First".
  void CopyThreeClips() {
    for (const char* text : {"First of the clips qh7z", "Second of the clips qh7z",
                             "Third of the clips qh7z"}) {
      ASSERT_TRUE(CopyTextUntilStored(text)) << text << " was not captured";
    }
  }

  // Copies each text with xclip until the program has stored it; a text is found in the
  // database by its first 16 characters.
  void CopyStackClips(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      ASSERT_TRUE(CopyUntilStored([&] { CopyText(text); }, text.substr(0, 16), 20000))
          << text.substr(0, 16) << " was not captured";
    }
  }

  // Opens the menu, types the keys one by one (a submenu's letter, then its item's) and waits
  // until the menus have closed, the window in front acting on what reaches it meanwhile (a
  // picked paste may reach it at once).
  void PickFromMenu(const std::vector<std::string>& keys, const std::string& what) {
    const std::vector<std::string> before = OpenMenu(what);
    EXPECT_EQ(before, std::vector<std::string>{}) << what;
    for (const std::string& key : keys) ASSERT_EQ(RunXdotool(display_name(), {"key", key}), 0);
    const bool closed = WaitUntil(
        [&] {
          target_->TypePending();
          return !MenuShown();
        },
        20000, 5);
    EXPECT_TRUE(closed) << what << ": still open, " << NewPopups() << " popups showing";
    if (!closed) Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_tray_pick_still_open.png");
  }

  // Writes the text as a quick note (its hotkey, the text typed, Ctrl+Enter) and brings the
  // window in front back, with no keys pending; a screenshot of the note when named.
  void WriteQuickNote(const std::string& text, const std::string& screenshot = {}) {
    ASSERT_EQ(RunXdotool(display_name(), {"key", "ctrl+alt+n"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !WindowsTitled("Add a Quick Note").empty(); }, 20000))
        << "the quick note did not open";
    ASSERT_EQ(RunXdotool(display_name(), {"type", "--delay", "20", text}), 0);
    if (!screenshot.empty()) ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, screenshot);
    ASSERT_EQ(RunXdotool(display_name(), {"key", "ctrl+Return"}), 0);
    ASSERT_TRUE(WaitForDatabaseText(text, 20000)) << "the note was not stored";
    ActivateTarget();
  }

  // The window in front again, with the keys that reached it so far dropped.
  void ActivateTarget() {
    ASSERT_EQ(RunXdotool(display_name(),
                         {"windowactivate", "--sync", std::to_string(target_->Handle())}),
              0);
    target_->Focus();
    (void)target_->TakeKeys();
  }

  // Opens the menu and picks its newest clip ("1"); whether the question before a copied
  // script then showed.
  bool PickNewestAndSeeQuestion(const std::string& what) {
    EXPECT_EQ(OpenMenu(what), std::vector<std::string>{}) << what;
    EXPECT_EQ(RunXdotool(display_name(), {"key", "1"}), 0);
    return WaitUntil([&] { return !WindowsTitled(kScriptQuestion).empty(); }, 20000);
  }

  // Answers the question with its default, No (Enter): the clip is pasted as its text. Whether
  // exactly Ctrl+V came, with the text on the clipboard.
  void AnswerNoAndExpectPasted(const std::string& text, const std::string& what) {
    const desktop::WindowHandle question = FindWindow(kScriptQuestion, 20000);
    ASSERT_NE(question, desktop::kNoWindow) << what;
    ASSERT_EQ(RunXdotool(display_name(),
                         {"windowactivate", "--sync", std::to_string(question), "key", "Return"}),
              0);
    const std::vector<std::string> keys = target_->WaitForKeys(1, 20000);
    EXPECT_EQ(keys, std::vector<std::string>{"ctrl+v"}) << what << ": the script was typed";
    EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), text) << what;
  }

  void TearDown() override {
    if (pid_ > 0 && !HasFailure()) {
      EXPECT_EQ(kill(pid_, SIGTERM), 0);
      EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
    }
    ProgramOnDisplay::TearDown();
  }

  bool MenuShown() { return NewPopups() > 0; }

  // How many popups show that did not before the last hotkey press: the menu and its submenus.
  int NewPopups() {
    int shown = 0;
    for (const unsigned long popup : MappedPopups(display_name())) {
      if (std::find(popups_before_.begin(), popups_before_.end(), popup) == popups_before_.end()) {
        ++shown;
      }
    }
    return shown;
  }

  // Presses the hotkey until the menu shows (a press the busy program has not taken yet only
  // beeps), letting go of the keys only once it shows, as a person's slower fingers do, and
  // waits until it holds the keyboard and the pointer. The keys that reached the window in
  // front meanwhile, which end every earlier round's. The pointer rests in the screen's top
  // left corner, so the menu shows there, away from the window in front.
  std::vector<std::string> OpenMenu(const std::string& round) {
    // The popups up before the hotkey (the window manager's own, the program's messages)
    // stay; a new one is the menu.
    popups_before_ = MappedPopups(display_name());
    // Without --sync: it would wait for a move that does not come when the pointer is there.
    EXPECT_EQ(RunXdotool(display_name(), {"mousemove", "40", "60"}), 0);
    bool shown = false;
    for (int press = 0; press < 3 && !shown; ++press) {
      EXPECT_EQ(RunXdotool(display_name(), {"keydown", "ctrl+alt+q"}), 0);
      shown = WaitUntil([&] { return MenuShown(); }, 10000, 20);
      EXPECT_EQ(RunXdotool(display_name(), {"keyup", "ctrl+alt+q"}), 0);
    }
    EXPECT_TRUE(shown) << round << ": no quick-paste menu showed";
    // The menu asks for the grabs until it has them; a program starved of the CPU by a busy
    // machine may take some seconds to ask again once the hotkey's keys are up.
    Grabs held;
    EXPECT_TRUE(WaitUntil(
        [&] {
          held = HeldGrabs(display_name());
          return held.keyboard && held.pointer;
        },
        10000, 20))
        << round << ": the menu holds the keyboard " << held.keyboard << ", the pointer "
        << held.pointer;
    return target_->TakeKeys();
  }

  std::unique_ptr<testing_support::WindowManager> window_manager_;
  std::unique_ptr<testing_support::XEmbedTray> tray_;
  std::unique_ptr<WatchedTarget> target_;
  // The popups up before the last hotkey press.
  std::vector<unsigned long> popups_before_;
};

TEST_F(QuickPasteFromTray, TwoPicksTheSecondClipAndPastesItIntoTheWindowInFront) {
  CopyThreeClips();
  if (HasFatalFailure()) return;
  for (int round = 1; round <= kRounds && !HasFailure(); ++round) {
    const std::string name = "round " + std::to_string(round);
    const std::vector<std::string> before = OpenMenu(name);
    EXPECT_EQ(before, std::vector<std::string>{}) << name;
    if (round == 1) Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_tray_quick_paste.png");
    ASSERT_EQ(RunXdotool(display_name(), {"key", "2"}), 0);
    std::vector<std::string> keys = target_->WaitForKeys(1, 20000);
    ASSERT_FALSE(keys.empty())
        << name << ": no paste reached the window in front";
    EXPECT_EQ(keys, std::vector<std::string>{"ctrl+v"}) << name;
    EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), "Second of the clips qh7z") << name;
    EXPECT_FALSE(MenuShown()) << name;
  }
}

// Ctrl held while picking: the clip is pasted into the window in front all the same, and the
// menu comes back for the next pick, which without Ctrl pastes its own clip and ends the menu.
TEST_F(QuickPasteFromTray, ACtrlPickPastesItsClipAndBringsTheMenuBackForAnother) {
  CopyThreeClips();
  if (HasFatalFailure()) return;
  for (int round = 1; round <= kRounds / 4 && !HasFailure(); ++round) {
    const std::string name = "round " + std::to_string(round);
    const std::vector<std::string> before = OpenMenu(name);
    EXPECT_EQ(before, std::vector<std::string>{}) << name;
    ASSERT_EQ(RunXdotool(display_name(), {"keydown", "ctrl"}), 0);
    ASSERT_EQ(RunXdotool(display_name(), {"key", "2"}), 0);
    std::vector<std::string> keys = target_->WaitForKeys(1, 20000);
    const bool pasted = !keys.empty();
    // The person lets go of Ctrl once the paste has come.
    ASSERT_EQ(RunXdotool(display_name(), {"keyup", "ctrl"}), 0);
    if (round == 1 && !pasted) {
      Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_tray_ctrl_pick.png");
    }
    ASSERT_TRUE(pasted) << name << ": the Ctrl pick pasted nothing into the window in front";
    EXPECT_EQ(keys, std::vector<std::string>{"ctrl+v"}) << name;
    EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), "Second of the clips qh7z") << name;
    Grabs held;
    EXPECT_TRUE(WaitUntil(
        [&] {
          held = HeldGrabs(display_name());
          return MenuShown() && held.keyboard && held.pointer;
        },
        20000, 20))
        << name << ": the menu did not come back for another pick";
    if (round == 1) Screenshot(desktop::Rect{0, 0, 1280, 1024}, "quillvane_tray_ctrl_pick_again.png");

    ASSERT_EQ(RunXdotool(display_name(), {"key", "3"}), 0);
    keys = target_->WaitForKeys(1, 20000);
    ASSERT_FALSE(keys.empty())
        << name << ": the pick after the Ctrl pick pasted nothing";
    EXPECT_EQ(keys, std::vector<std::string>{"ctrl+v"}) << name;
    EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), "First of the clips qh7z") << name;
    EXPECT_TRUE(WaitUntil([&] { return !MenuShown(); }, 10000, 20)) << name << ": still open";
  }
}

// The tray icon's single left click opens the tray's own quick-paste menu; Ctrl held while
// picking takes the clip as a plain pick does: it goes onto the clipboard only (the tray pastes
// nowhere unless told to), and the menu closes.
TEST_F(QuickPasteFromTray, ACtrlPickInTheTrayMenuCopiesItsClipAndClosesTheMenu) {
  CopyThreeClips();
  if (HasFatalFailure()) return;
  // The centre of the icon the test's notification area docks first, at the screen's top left.
  const std::string icon_x = "16";
  const std::string icon_y = "16";
  const struct {
    const char* key;
    const char* clip;
  } rounds[] = {{"2", "Second of the clips qh7z"},
                {"3", "First of the clips qh7z"},
                {"2", "Second of the clips qh7z"}};
  int round = 0;
  for (const auto& row : rounds) {
    const std::string name = "round " + std::to_string(++round) + ", Ctrl+" + row.key;
    popups_before_ = MappedPopups(display_name());
    ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync", icon_x, icon_y, "click", "1"}), 0);
    Grabs held;
    ASSERT_TRUE(WaitUntil(
        [&] {
          held = HeldGrabs(display_name());
          return MenuShown() && held.keyboard;
        },
        30000, 20))
        << name << ": no tray menu holding the keyboard";
    if (round == 1) {
      ScreenshotWhenStill(desktop::Rect{0, 0, 640, 480}, "quillvane_tray_menu_before_ctrl_pick.png");
    }
    ASSERT_EQ(RunXdotool(display_name(), {"keydown", "ctrl"}), 0);
    ASSERT_EQ(RunXdotool(display_name(), {"key", row.key}), 0);
    const bool closed = WaitUntil([&] { return !MenuShown(); }, 20000, 20);
    // The person lets go of Ctrl once the menu has gone.
    ASSERT_EQ(RunXdotool(display_name(), {"keyup", "ctrl"}), 0);
    if (!closed) Screenshot(desktop::Rect{0, 0, 640, 480}, "quillvane_tray_ctrl_pick_open.png");
    ASSERT_TRUE(closed) << name << ": the tray menu stayed open";
    std::optional<std::string> clipboard;
    EXPECT_TRUE(WaitUntil(
        [&] {
          clipboard = target_->ReadClipboard("UTF8_STRING", 10000);
          return clipboard == std::string(row.clip);
        },
        20000, 100))
        << name << ": the clipboard holds " << clipboard.value_or("nothing");
    EXPECT_EQ(target_->TakeKeys(), std::vector<std::string>{}) << name << ": something was pasted";
  }
}

TEST_F(QuickPasteFromTray, EscapeOrAClickOutsideClosesTheMenuWithoutPastingAndFreesTheKeyboard) {
  CopyThreeClips();
  if (HasFatalFailure()) return;
  const auto target_rect = x11::WindowRect(display_name(), target_->Handle());
  ASSERT_TRUE(target_rect.has_value());
  // Every fifth round the user clicks into the window in front instead of pressing Escape.
  const int rounds = kRounds + kRounds / 4;
  for (int round = 1; round <= rounds && !HasFailure(); ++round) {
    const bool click = round % 5 == 0;
    const std::string name =
        "round " + std::to_string(round) + (click ? " (click outside)" : " (Escape)");
    const std::vector<std::string> before = OpenMenu(name);
    // A paste after the last round's Escape would have reached the window by now: the program
    // takes the hotkey only once it is done with the last one.
    EXPECT_EQ(before, std::vector<std::string>{}) << name;
    if (click) {
      ASSERT_EQ(RunXdotool(display_name(),
                           {"mousemove", "--sync", std::to_string(target_rect->left + 150),
                            std::to_string(target_rect->top + 100), "click", "1"}),
                0);
    } else {
      ASSERT_EQ(RunXdotool(display_name(), {"key", "Escape"}), 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return !MenuShown(); }, 10000, 20)) << name << ": still open";
    Grabs held;
    EXPECT_TRUE(WaitUntil(
        [&] {
          held = HeldGrabs(display_name());
          return !held.keyboard && !held.pointer;
        },
        10000, 20))
        << name << ": the keyboard " << held.keyboard << " or the pointer " << held.pointer
        << " stayed held";
  }
  // The keyboard goes to the window in front again, and nothing was pasted.
  ASSERT_EQ(RunXdotool(display_name(), {"key", "x"}), 0);
  std::vector<std::string> keys = target_->WaitForKeys(1, 10000);
  EXPECT_FALSE(keys.empty());
  EXPECT_EQ(keys, std::vector<std::string>{"x"});
}

// The stack's clips, pasted into the window in front from the menu's "Stack operations": the
// marker set first from the menu ("S", "S": the clips copied next form the stack), then
// "Paste entire stack using Tabs" ("S", "T") or "as one text Block" ("S", "B"), whose clips
// are joined by X11's line break, LF. The window reads each paste when it gets to the
// keystroke, once or twice, or 700 ms later while a clipboard sync tool beside it reads every
// change at once; it must be served that paste's own clip every time.
struct StackCase {
  const char* name;
  std::vector<std::string> clips;
  const char* item_key;
  const char* separator;
  int pastes;  // how many times the window pastes
  int reads_per_paste;
  int read_delay_ms = 0;
  bool beside_a_watcher = false;
};

class StackPasteFromTray : public QuickPasteFromTray,
                           public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackPasteFromTray, EachClipOfTheStackReachesTheWindowOnceInOrder) {
  const StackCase& row = GetParam();
  target_->SetReadsPerPaste(row.reads_per_paste);
  target_->SetReadDelay(row.read_delay_ms);
  std::unique_ptr<testing_support::ClipboardWatcher> watcher;
  if (row.beside_a_watcher) {
    watcher = std::make_unique<testing_support::ClipboardWatcher>(display_name());
  }
  PickFromMenu({"s", "s"}, "set the stack marker");
  CopyStackClips(row.clips);
  if (HasFatalFailure()) return;
  ASSERT_EQ(RunXdotool(display_name(),
                       {"windowactivate", "--sync", std::to_string(target_->Handle())}),
            0);
  target_->Focus();
  PickFromMenu({"s", row.item_key}, row.name);
  std::string expected;
  for (const std::string& clip : row.clips) {
    expected += (expected.empty() ? "" : row.separator) + clip;
  }
  EXPECT_TRUE(target_->TypeUntil(expected.size(), 60000))
      << target_->Text().size() << " of " << expected.size() << " bytes arrived";
  // The program takes the hotkey again only once the stack paste is done: a paste too many
  // would have reached the window by then.
  PickFromMenu({"Escape"}, "after the stack paste");
  target_->TypePending();
  EXPECT_EQ(target_->Pastes(), row.pastes);
  EXPECT_EQ(target_->DifferingReads(), 0);
  EXPECT_EQ(target_->Text().size(), expected.size());
  EXPECT_TRUE(target_->Text() == expected) << target_->Text().substr(0, 200);
  if (watcher) {
    const std::vector<std::string> watched = watcher->Read();
    for (const std::string& clip : row.clips) {
      EXPECT_NE(std::find(watched.begin(), watched.end(), clip), watched.end())
          << "the watcher never read " << clip;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, StackPasteFromTray,
    ::testing::Values(
        StackCase{"UsingTabs", {"blockA", "blockB"}, "t", "\t", 2, 1},
        StackCase{"AsBlocksOver20000Characters",
                  {"blockA", "blockB", "Clip A " + std::string(9000, 'A'),
                   "Clip B " + std::string(9000, 'B'), "Clip C " + std::string(9000, 'C')},
                  "b", "\n", 2, 1},
        StackCase{"UsingTabsReadTwice", {"stackA-1", "stackB-2", "stackC-3"}, "t", "\t", 3, 2},
        StackCase{"UsingTabsReadLateBesideAWatcher",
                  {"stack one qz4", "stack two qz4", "stack three qz4"}, "t", "\t", 3, 1, 700,
                  true},
        StackCase{"AsBlocksReadTwice",
                  {"Clip A " + std::string(12000, 'A'), "Clip B " + std::string(12000, 'B'),
                   "Clip C " + std::string(12000, 'C')},
                  "b", "\n", 3, 2}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

// A copied text that begins with the script prefix is pasted as its text unless the person
// agrees to type it: the question names where it came from, and its default, No, pastes.
// A note written in the program types its script into the window in front.
TEST_F(QuickPasteFromTray, ACopiedKeyScriptAsksAndPastesAsTextWhileANoteScriptTypes) {
  const std::string copied = "{sendkeys}typed by script{ENTER}second line";
  ASSERT_TRUE(CopyTextUntilStored(copied));
  ASSERT_EQ(OpenMenu("the copied script"), std::vector<std::string>{});
  ASSERT_EQ(RunXdotool(display_name(), {"key", "1"}), 0);
  const std::string question = kScriptQuestion;
  ASSERT_TRUE(WaitUntil([&] { return !WindowsTitled(question).empty(); }, 20000))
      << "no question before typing a copied script";
  ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, "quillvane_key_script_question.png");
  // Enter takes the default: No.
  ASSERT_EQ(RunXdotool(display_name(), {"key", "Return"}), 0);
  std::vector<std::string> keys = target_->WaitForKeys(1, 20000);
  EXPECT_FALSE(keys.empty());
  EXPECT_EQ(keys, std::vector<std::string>{"ctrl+v"}) << "the copied script was typed";
  EXPECT_EQ(target_->ReadClipboard("UTF8_STRING", 10000), copied);

  // The quick note: the person's own script.
  WriteQuickNote("{sendkeys}note{TAB}", "quillvane_key_script_note.png");
  if (HasFatalFailure()) return;
  ASSERT_EQ(OpenMenu("the note's script"), std::vector<std::string>{});
  ASSERT_EQ(RunXdotool(display_name(), {"key", "1"}), 0);
  keys = target_->WaitForKeys(5, 20000);
  EXPECT_FALSE(keys.empty());
  EXPECT_EQ(keys, (std::vector<std::string>{"n", "o", "t", "e", "Tab"}));
  EXPECT_TRUE(WindowsTitled(question).empty()) << "a note's script was questioned";
}

// The roads by which a text comes to a clip other than the person's own typing: each leaves a
// copied text, whose script asks first. Copy and Append (Ctrl+Alt+A) copies the selection of
// the window in front, which copies when it gets Ctrl+C; a formatting preset that lower-cases
// applies at once, without its dialog's preview.
class KeyScriptRoads : public QuickPasteFromTray {
 protected:
  static constexpr int kAppendHotKey = 0x4000 | 0x8000 | 'A';

  std::string MoreOptions() override {
    std::filesystem::create_directories(folder_ / "PresetFormats");
    std::ofstream(folder_ / "PresetFormats" / "Lower.preset.format")
        << "[FormattingForm.rsPropSaver1]\r\nChangeCaseCheckGroupBox.Checked=\"True\"\r\n"
           "RadioButtonLowercase.Checked=\"True\"\r\nRadioButtonUppercase.Checked=\"False\"\r\n"
           "RadioButtonSentenceCase.Checked=\"False\"\r\nRadioButtonTitleCase.Checked=\"False\"\r\n"
           "RadioButtonInvertCase.Checked=\"False\"\r\n";
    // A generous wait for the copy that the append hotkey asks of the window in front.
    return "HotKeyAppend.HotKey=" + std::to_string(kAppendHotKey) +
           "\r\nSendkeyDelayEdit.Text=\"5000\"\r\n"
           "CheckBoxPreviewFormatting.Checked=\"False\"\r\n";
  }

  // Until the append hotkey's Ctrl+C reaches the window in front, which then copies the text
  // (as another program, through xclip); whether it came.
  bool CopyOnCtrlC(const std::string& text) {
    const bool asked = WaitUntil(
        [&] {
          const std::vector<std::string> keys = target_->TakeKeys();
          return std::find(keys.begin(), keys.end(), "ctrl+c") != keys.end();
        },
        20000, 5);
    if (asked) CopyText(text);
    return asked;
  }
};

TEST_F(KeyScriptRoads, ANoteWithAnAppendedCopyAsksBeforeItsScriptIsTyped) {
  WriteQuickNote("{sendkeys}x");
  if (HasFatalFailure()) return;
  ASSERT_EQ(RunXdotool(display_name(), {"key", "ctrl+alt+a"}), 0);
  ASSERT_TRUE(CopyOnCtrlC("evil+(abc)")) << "the append hotkey asked for no copy";
  ASSERT_TRUE(WaitForDatabaseText("{sendkeys}x\nevil+(abc)", 20000)) << "nothing was appended";
  ActivateTarget();
  ASSERT_TRUE(PickNewestAndSeeQuestion("the note with the appended copy"))
      << "the note with another program's text typed its script unasked";
  ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, "quillvane_key_script_appended.png");
  AnswerNoAndExpectPasted("{sendkeys}x\nevil+(abc)", "the appended note");
}

TEST_F(KeyScriptRoads, ACopiedScriptLowerCasedByAPresetStillAsks) {
  ASSERT_TRUE(CopyTextUntilStored("{sendkeys}AB{ENTER}"));
  // The window shows with the new clip in its panel; the preset goes over the panel's text.
  ASSERT_EQ(RunXdotool(display_name(), {"key", "ctrl+alt+w"}), 0);
  const desktop::WindowHandle window = FindWindow("Quillvane", 30000);
  ASSERT_NE(window, desktop::kNoWindow) << "the window did not show";
  bool applied = false;
  for (int attempt = 0; attempt < 3 && !applied; ++attempt) {
    RunXdotool(display_name(), {"windowactivate", "--sync", std::to_string(window)});
    popups_before_ = MappedPopups(display_name());
    RunXdotool(display_name(), {"key", "alt+e"});
    if (!WaitUntil([&] { return MenuShown(); }, 10000, 100)) continue;
    // The submenu opens on its first item, the preset.
    RunXdotool(display_name(), {"key", "m"});
    if (attempt == 0) ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, "quillvane_preset_menu.png");
    RunXdotool(display_name(), {"key", "Return"});
    applied = WaitUntil([&] { return !MenuShown(); }, 10000, 100);
  }
  ASSERT_TRUE(applied) << "the preset's menu item was not picked";
  ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, "quillvane_preset_applied.png");
  ASSERT_EQ(RunXdotool(display_name(), {"key", "ctrl+alt+w"}), 0);
  ASSERT_TRUE(WaitForNoWindow("Quillvane", 30000)) << "the window did not go back to the tray";
  ActivateTarget();
  // The paste stores the edit first; the pasted text shows that the preset went over it.
  ASSERT_TRUE(PickNewestAndSeeQuestion("the lower-cased script"))
      << "a copied script lower-cased by a preset typed unasked";
  AnswerNoAndExpectPasted("{sendkeys}ab{enter}", "the lower-cased script");
}

// The paste's target is fixed before the question: a window brought to the front while the
// question shows gets nothing, and Yes types the script into the window the paste was for.
TEST_F(KeyScriptRoads, YesTypesIntoThePastesWindowThoughAnotherCameToTheFront) {
  WatchedTarget other(display_name());
  ASSERT_TRUE(other.Open());
  ASSERT_TRUE(CopyTextUntilStored("{sendkeys}hello"));
  ActivateTarget();
  ASSERT_TRUE(PickNewestAndSeeQuestion("the copied script")) << "no question";
  const desktop::WindowHandle question = FindWindow(kScriptQuestion, 20000);
  ASSERT_NE(question, desktop::kNoWindow);
  // The other window comes to the front and takes a key, as a person's click and key would.
  ASSERT_EQ(RunXdotool(display_name(), {"windowactivate", "--sync", std::to_string(other.Handle())}),
            0);
  other.Focus();
  ASSERT_EQ(RunXdotool(display_name(), {"key", "q"}), 0);
  EXPECT_EQ(other.WaitForKeys(1, 20000), std::vector<std::string>{"q"});
  ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, "quillvane_key_script_other_window.png");
  // Yes on the question.
  ASSERT_EQ(RunXdotool(display_name(),
                       {"windowactivate", "--sync", std::to_string(question), "key", "alt+y"}),
            0);
  EXPECT_EQ(target_->WaitForKeys(5, 20000),
            (std::vector<std::string>{"h", "e", "l", "l", "o"}));
  EXPECT_EQ(other.TakeKeys(), std::vector<std::string>{}) << "keys reached the other window";
}

}  // namespace
