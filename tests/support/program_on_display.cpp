/*
 * Runs a built program on an X server of the test's own and watches it from outside, through its
 * windows, hotkeys, log, database files and pixels. SetUp starts the server and lays out a folder
 * with a copy of the program, StartProgram launches it there, and TearDown kills it if it still
 * runs. The process id is the shared state: it is -1 again once the process has been reaped. Most
 * waits poll a condition until a timeout and report the outcome, leaving it to the test to judge.
 */
#include "support/program_on_display.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <utility>

#include "../mainwindow/wait_until.h"
#include "../platform/x11/xclip_runner.h"
#include "../platform/x11/xvfb_server.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
#include "support/file_bytes.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// POSIX leaves it to the program to declare this. StartProgram passes the inherited variables on
// from it.
extern char** environ;

namespace testing_support {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An Xlib error handler gets no pointer of the caller's, so the code travels through a global.
int g_hotkey_grab_error = 0;
// Returning lets the test go on, where Xlib's default handler would end the process.
int RecordHotkeyGrabError(Display*, XErrorEvent* event) {
  g_hotkey_grab_error = event->error_code;
  return 0;
}

// The probe runs under a server grab, so a program registering its hotkeys meanwhile is served
// after the probe let go, never refused.
bool CanGrab(Display* display, unsigned long keysym, unsigned modifiers) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  // Errors of earlier requests arrive now, while the old handler is still in place, and are not
  // mistaken for a refused grab.
  XSync(display, False);
  g_hotkey_grab_error = 0;
  auto* previous = XSetErrorHandler(RecordHotkeyGrabError);
  XGrabServer(display);
  XGrabKey(display, code, modifiers, DefaultRootWindow(display), False, GrabModeAsync,
           GrabModeAsync);
  // XGrabKey has no reply. A refusal, when another client holds the combination, is known only
  // after this round trip.
  XSync(display, False);
  const bool granted = g_hotkey_grab_error == 0;
  // Lets go before the server grab ends, so the probe itself does not block the program's own
  // registration.
  if (granted) XUngrabKey(display, code, modifiers, DefaultRootWindow(display));
  XUngrabServer(display);
  // Sends the release out and collects late errors before the previous handler returns.
  XSync(display, False);
  XSetErrorHandler(previous);
  return granted;
}

// Matches at the start of the text only. An empty list matches nothing, an empty prefix
// everything.
bool StartsWithAny(const std::string& text, const std::vector<std::string>& prefixes) {
  return std::ranges::any_of(prefixes,
                             [&](const std::string& prefix) { return text.rfind(prefix, 0) == 0; });
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// A file that does not exist reads as empty, so callers can poll for one that is yet to be
// written.
std::string ReadAll(const fs::path& path) { return ReadFileBytes(path.string()); }

// Waits for the tool to end and returns its exit code, or -1 when it could not be started or was
// ended by a signal.
int RunXdotool(const std::string& display, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"xdotool"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into words, which must not change from here until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"DISPLAY=" + display};
  // The tool gets DISPLAY and no other variable. It is still found through the PATH of the test
  // process.
  std::vector<char*> envp = {env[0].data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool AnyMappedPopup(const std::string& display_name) { return !MappedPopups(display_name).empty(); }

// Takes the root's direct children that are viewable and override-redirect, which is how menus and
// tooltips bypass the window manager. The list is also empty when the display cannot be opened.
std::vector<unsigned long> MappedPopups(const std::string& display_name) {
  std::vector<unsigned long> popups;
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return popups;
  // A window may go between the listing and the question about it: that is no error here.
  auto* previous = XSetErrorHandler(IgnoreXError);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable && attributes.override_redirect) {
        popups.push_back(children[i]);
      }
    }
    if (children != nullptr) XFree(children);
  }
  // Errors still on their way must arrive while they are being ignored.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return popups;
}

// Opens a connection of its own, because key grabs belong to a client and one client's grab is
// refused to another. A display that cannot be opened also gives false.
bool TestClientCanGrab(const std::string& display_name, unsigned long keysym,
                       unsigned modifiers) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  const bool granted = CanGrab(display, keysym, modifiers);
  XCloseDisplay(display);
  return granted;
}

ProgramOnDisplay::ProgramOnDisplay(std::string folder_name)
    : folder_name_(std::move(folder_name)) {}

ProgramOnDisplay::~ProgramOnDisplay() = default;

const std::string& ProgramOnDisplay::display_name() const { return display_name_; }

// Valid only after a SetUp that did not skip, since the server is created there.
const std::string& ProgramOnDisplay::screen_display_name() const {
  return server_->display_name();
}

void ProgramOnDisplay::SetUp() {
  const auto program = XvfbServer::FindProgram();
  // The skip returns from SetUp before there is a server or a folder.
  if (!program) GTEST_SKIP() << "Xvfb is not installed";
  server_ = std::make_unique<XvfbServer>(*program);
  display_name_ = server_->display_name();
  folder_ = root_.path() / folder_name_;
  // The log and the Database folder are looked for beside the program, where the PORTABLE file is
  // written.
  config_ = folder_;
  fs::create_directories(folder_);
  fs::copy_file(QVN_PROGRAM_PATH, folder_ / "quillvane");
  std::ofstream(folder_ / "ConfigDir.ini") << "PORTABLE\r\n";
  runtime_ = root_.path() / "runtime";
  fs::create_directories(runtime_);
  // The XDG rules ask for a runtime folder that its owner alone can access.
  chmod(runtime_.c_str(), 0700);
  fs::create_directories(QVN_ARTIFACTS_DIR);
}

void ProgramOnDisplay::TearDown() {
  // The check matters: kill with -1 would signal every process the test may reach. WaitForExit
  // sets -1 after reaping, so a program that has ended is left alone.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

// The caller's entries win over the fixture's, and those over the inherited ones. An entry with
// nothing after the equals sign removes the variable: "HOME=" starts the program without HOME.
void ProgramOnDisplay::StartProgram(const std::vector<std::string>& environment) {
  std::vector<std::string> fixture = {"DISPLAY=" + display_name(),
                                      // D-Bus keeps one allocation for the process's life.
                                      "LSAN_OPTIONS=suppressions=" QVN_LSAN_QT_SUPPRESSIONS,
                                      "XDG_RUNTIME_DIR=" + runtime_.string(),
                                      "HOME=" + root_.str(), "QT_QPA_PLATFORM=xcb",
                                      // The login-start entry stays inside the test's folder.
                                      "XDG_CONFIG_HOME=" + (root_.path() / "config").string()};
  // The equals sign stays in the name, so "HOME=" does not match "HOMEDIR=x". An entry must
  // contain one: otherwise npos + 1 wraps to 0, and the empty name would match every variable.
  const auto name_of = [](const std::string& entry) {
    return entry.substr(0, entry.find('=') + 1);
  };
  std::vector<std::string> replaced;
  std::vector<std::string> env;
  for (const std::string& entry : environment) {
    replaced.push_back(name_of(entry));
    // An entry equal to its own name has no value. It is noted as replaced but not passed on.
    if (entry != replaced.back()) env.push_back(entry);
  }
  for (const std::string& entry : fixture) {
    if (!StartsWithAny(entry, replaced)) env.push_back(entry);
  }
  // Added only after the loop above, where each fixture entry would otherwise find its own name
  // and be left out.
  for (const std::string& entry : fixture) replaced.push_back(name_of(entry));
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!StartsWithAny(*entry, replaced)) env.emplace_back(*entry);
  }
  std::vector<char*> envp;
  // Taken once env is complete, because further growth could move the strings.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string path = (folder_ / "quillvane").string();
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};
  // A failed assertion returns from this function only; the calling test goes on unless it checks
  // for that.
  ASSERT_EQ(posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
}

// Connects anew on each call and compares whole titles, so part of a title finds nothing.
std::vector<desktop::WindowHandle> ProgramOnDisplay::WindowsTitled(const std::string& title) {
  x11::X11Desktop desktop(display_name());
  std::vector<desktop::WindowHandle> found;
  for (const desktop::WindowHandle window : desktop.windows().TopLevelWindows()) {
    if (desktop.windows().WindowText(window) == title) found.push_back(window);
  }
  return found;
}

// Returns the first window with the title, or kNoWindow when the time runs out.
desktop::WindowHandle ProgramOnDisplay::FindWindow(const std::string& title, int timeout_ms) {
  desktop::WindowHandle found = desktop::kNoWindow;
  WaitUntil(
      [&] {
        const std::vector<desktop::WindowHandle> titled = WindowsTitled(title);
        if (!titled.empty()) found = titled.front();
        return found != desktop::kNoWindow;
      },
      timeout_ms);
  return found;
}

// Also true at once when there has been no such window yet.
bool ProgramOnDisplay::WaitForNoWindow(const std::string& title, int timeout_ms) {
  return WaitUntil([&] { return WindowsTitled(title).empty(); }, timeout_ms);
}

std::string ProgramOnDisplay::LogText() { return ReadAll(config_ / "OperationsLog.txt"); }

// Cuts the log at its last start marker, so entries of earlier runs in the same folder drop out.
// Without a marker it returns the whole log.
std::string ProgramOnDisplay::LastSessionLog() {
  const std::string log = LogText();
  const std::size_t start = log.rfind("::: [ Starting ");
  return start == std::string::npos ? log : log.substr(start);
}

// Searches the whole log, so text from an earlier run in the same folder is found at once.
bool ProgramOnDisplay::WaitForLogText(const std::string& text, int timeout_ms) {
  return WaitUntil([&] { return LogText().find(text) != std::string::npos; }, timeout_ms, 20);
}

bool ProgramOnDisplay::WaitForHotkeyGrab(unsigned long keysym, unsigned modifiers,
                                         int timeout_ms) {
  Display* display = XOpenDisplay(display_name().c_str());
  if (display == nullptr) return false;
  // The hotkey counts as registered when the probe can no longer grab it. Each probe stops the
  // other clients for a moment, hence the longer pause between them.
  const bool grabbed =
      WaitUntil([&] { return !CanGrab(display, keysym, modifiers); }, timeout_ms, 250);
  XCloseDisplay(display);
  return grabbed;
}

// Takes the grab of Ctrl+Alt+Q as the sign that the program is up, and allows a minute for it.
bool ProgramOnDisplay::WaitForStartupDone() {
  return WaitForHotkeyGrab(XK_q, ControlMask | Mod1Mask, 60000);
}

// Returns -1 for a timeout as well as for an end by signal; pid_ tells them apart, as it is reset
// only when the process was reaped. Call it while the program has not been reaped: with -1,
// waitpid asks about any child.
int ProgramOnDisplay::WaitForExit(int timeout_ms) {
  int exit_status = -1;
  WaitUntil(
      [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      },
      timeout_ms, 20);
  return exit_status;
}

// Asks the window to close and waits for the process to end, so the result is the one WaitForExit
// gives.
int ProgramOnDisplay::Quit(desktop::WindowHandle window) {
  x11::PostProgramMessage(display_name(), window, kWmClose, 98, 99);
  return WaitForExit(kExitTimeoutMs);
}

bool ProgramOnDisplay::WaitForDatabaseText(const std::string& text, int timeout_ms) {
  return WaitUntil(
      [&] {
        std::error_code error;
        // With the error code, a folder that does not exist yet counts as empty and the wait goes
        // on. Subfolders are not searched.
        for (const auto& entry : fs::directory_iterator(config_ / "Database", error)) {
          if (entry.is_regular_file() && ReadAll(entry.path()).find(text) != std::string::npos) {
            return true;
          }
        }
        return false;
      },
      timeout_ms, 100);
}

bool ProgramOnDisplay::CopyTextUntilStored(const std::string& text) {
  return CopyUntilStored([&] { CopyText(text); }, text, 10000);
}

// The text goes in through xclip's input, and target names the type it is offered as.
void ProgramOnDisplay::CopyText(const std::string& text, const std::string& target) {
  const auto copied =
      RunXclip(display_name(), {"-selection", "clipboard", "-t", target, "-i"}, text, [] {});
  ASSERT_EQ(copied.exit_code, 0);
}

// Compares the size and write time of each file between looks. With quiet_ms at 500, a change seen
// after 300 ms restarts the count, so the wait ends after about 800 ms at the earliest. A missing
// folder counts as unchanging.
bool ProgramOnDisplay::WaitForDatabaseQuiet(int quiet_ms, int timeout_ms) {
  const auto files_state = [this] {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> state;
    std::error_code error;
    // A file or folder that goes away meanwhile counts as a change: it is simply not listed
    // (the walk's step reports it through the error, never as an exception).
    for (fs::recursive_directory_iterator entry(config_ / "Database", error), end;
         !error && entry != end; entry.increment(error)) {
      std::error_code gone;
      const auto size = entry->file_size(gone);
      const auto time = entry->last_write_time(gone);
      // A file that vanished between the listing and the queries is left out, so the next
      // comparison sees a difference.
      if (!gone && entry->is_regular_file(gone)) state[entry->path().string()] = {size, time};
    }
    return state;
  };
  auto last = files_state();
  auto unchanged_since = Clock::now();
  return WaitUntil(
      [&] {
        auto now = files_state();
        if (now == last) {
          return Clock::now() - unchanged_since >= std::chrono::milliseconds(quiet_ms);
        }
        last = std::move(now);
        // The quiet time counts from when the change was noticed, which is never earlier than the
        // change itself.
        unchanged_since = Clock::now();
        return false;
      },
      timeout_ms, 100);
}

void ProgramOnDisplay::Screenshot(desktop::Rect rect, const std::string& name) {
  const std::string path = std::string(QVN_ARTIFACTS_DIR) + "/" + name;
  EXPECT_TRUE(x11::SaveScreenPng(screen_display_name(), rect, path)) << path;
}

// Returns the raw image bytes, good for comparing two looks at the same area. Empty means that the
// display could not be read or that nothing of the area is on the screen.
std::string ProgramOnDisplay::AreaPixels(desktop::Rect rect) {
  Display* display = XOpenDisplay(screen_display_name().c_str());
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  // Clipped to the screen, because the server refuses an image that reaches beyond the root
  // window.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, DisplayWidth(display, screen));
  rect.bottom = std::min(rect.bottom, DisplayHeight(display, screen));
  std::string pixels;
  if (rect.Width() > 0 && rect.Height() > 0) {
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), rect.left, rect.top,
                                  static_cast<unsigned>(rect.Width()),
                                  static_cast<unsigned>(rect.Height()), AllPlanes, ZPixmap)) {
      // Copied before the image is destroyed, which frees its data.
      pixels.assign(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return pixels;
}

// Two looks 300 ms apart are the same, and not of one colour (a window not yet painted shows
// as black): however late a busy machine paints, the shot shows what it settled on.
void ProgramOnDisplay::ScreenshotWhenStill(desktop::Rect rect, const std::string& name) {
  // The display's pixels are 32-bit. A window not yet drawn is one colour, but for the pointer
  // over it: under 0.2 % of its pixels.
  const auto one_colour = [](const std::string& pixels) {
    const std::size_t count = pixels.size() / 4;
    std::size_t others = 0;
    // Compares each pixel from the second on with the first one.
    for (std::size_t at = 4; at + 4 <= pixels.size(); at += 4) {
      others += pixels.compare(at, 4, pixels, 0, 4) != 0 ? 1 : 0;
    }
    // Of 20000 pixels, 39 different ones still count as one colour (19500 < 20000), while 40 do
    // not.
    return others * 500 < count;
  };
  std::string last;
  const bool still = WaitUntil(
      [&] {
        std::string now = AreaPixels(rect);
        // The first look cannot match, since last is still empty, so at least two are taken.
        const bool same = !now.empty() && now == last && !one_colour(now);
        last = std::move(now);
        return same;
      },
      30000, 300);
  EXPECT_TRUE(still) << name << ": the screen kept changing, or showed nothing";
  // Taken even when the wait failed, so the picture shows what was on the screen.
  Screenshot(rect, name);
}

ProgramOnDisplay::StoredRows ProgramOnDisplay::ReadStoredRows(
    const std::string& table, const std::vector<std::string>& fields) {
  // Declared before the database and the table, so it is destroyed after both.
  dbc::TComponentUnit unit;
  dbc::TLEDRADatabase database;
  database.SetDatabaseName("Stopped");
  // The engine takes its folder in the program's 8-bit code page: reach it by a plain name.
  const fs::path plain = root_.path() / "database";
  // The link is made once and found again by later calls, as creating it twice would throw.
  if (!fs::exists(plain)) fs::create_directory_symlink(config_ / "Database", plain);
  database.SetDirectory(plain.string());
  database.Open();
  dbc::TLEDRATable rows;
  rows.SetDatabaseName("Stopped");
  rows.SetTableName(table);
  StoredRows stored;
  // Checked before the table is opened and handed back with the rows, so the test decides what a
  // failed check means.
  stored.verified = rows.VerifyTable();
  rows.Open();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // The row is added first and filled through the reference, which holds because no other row is
    // added meanwhile.
    std::map<std::string, std::string>& row = stored.rows.emplace_back();
    for (const std::string& field : fields) row[field] = rows.FieldByName(field).AsString();
  }
  rows.Close();
  return stored;
}

}  // namespace testing_support
