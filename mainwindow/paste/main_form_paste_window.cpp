// TMainForm's paste into the window the user came from: that window brought back to the front,
// then Ctrl+V with the modifiers forced (Ctrl down, the key, a pause, Ctrl up), or the text
// typed as a keystroke script; and the copy keystroke of the selection grabs.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/clock.h"
#include "platform/desktop/message_box.h"
#include "platform/os/code_page.h"
#include "util/kv_modifier_keys.h"

namespace mainwindow {

namespace {

constexpr desktop::VirtualKey kVkC = 0x43;
constexpr desktop::VirtualKey kVkV = 0x56;
constexpr std::int64_t kMinForegroundWaitMs = 2000;
constexpr std::uint32_t kForegroundSettleMs = 200;
constexpr std::uint32_t kForegroundRetryMs = 100;
constexpr std::uint32_t kForegroundRecheckMs = 50;
constexpr std::uint32_t kControlKeyHoldMs = 200;
constexpr std::uint32_t kKeyReleaseCheckMs = 50;
constexpr int kKeyReleaseChecks = 30;
constexpr std::uint32_t kWindowWaitFailurePauseMs = 250;
constexpr std::uint32_t kKeyScriptStartPauseMs = 250;
constexpr char kKeyScriptPrefix[] = "{sendkeys}";
constexpr char kPasteTargetGoneText[] =
    "The window you were pasting into has closed, so nothing was typed or pasted. "
    "The clip is on the clipboard.";
constexpr std::int64_t kMinClipboardReadWaitMs = 2000;
constexpr std::uint32_t kClipboardReadStepMs = 20;
// A paste counts as read once the target has asked nothing more for this long: a program
// may ask for the list of formats first, or read twice for one paste.
constexpr std::int64_t kClipboardQuietMs = 200;

// For one push, the given window is the target in place of the one in front as the push
// starts (none given: the one in front); the push's own hook is how a target is chosen.
class PinnedPushTarget {
 public:
  PinnedPushTarget(capture::TPushKeys& keys, desktop::WindowHandle target)
      : keys_(keys), previous_(keys.OnPush) {
    if (target == desktop::kNoWindow) return;
    keys.OnPush = [target](capture::TPushKeys&, desktop::WindowHandle& window, bool&,
                           std::uint64_t&, std::uint32_t&) { window = target; };
  }
  ~PinnedPushTarget() { keys_.OnPush = std::move(previous_); }
  PinnedPushTarget(const PinnedPushTarget&) = delete;
  PinnedPushTarget& operator=(const PinnedPushTarget&) = delete;

 private:
  capture::TPushKeys& keys_;
  capture::TPushKeys::OnPushEvent previous_;
};

}  // namespace

std::int64_t TMainForm::SendkeyDelayOptionMs() const {
  return std::strtoll(options_->SendkeyDelayEdit.Text().c_str(), nullptr, 10);
}

bool TMainForm::CopyClipBoardToActiveWindow(const std::string& text, bool allowKeyScript,
                                            bool forceKeys, bool blobPlaced,
                                            const KeyScriptSource& source) {
  if (LastActiveWindow == desktop::kNoWindow) {
    platform_.Beep();
    return false;
  }
  // The paste's target is fixed now: the question below runs the message loop, whose tracking
  // of the window in front follows the person to any other window meanwhile.
  const desktop::WindowHandle target = LastActiveWindow;
  const bool always_keys = options_->CheckboxAlwaysSendKeys.Checked();
  const bool keys_wanted = allowKeyScript || forceKeys || always_keys;
  const bool script = keys_wanted && text.starts_with(kKeyScriptPrefix);
  const bool asked = script && !source.written_here;
  // Asked before the target comes forward: the question takes the focus while it shows.
  const bool type_script =
      script && MayTypeKeyScript(text.substr(sizeof kKeyScriptPrefix - 1), source);
  desktop::WindowSystem& windows = platform_.Windows();
  if (asked && !windows.IsWindow(target)) {
    desktop::ShowMessageBox(kPasteTargetGoneText, "Quillvane", desktop::MessageBoxButtons::kOk,
                            desktop::MessageBoxIcon::kWarning);
    return false;
  }
  const std::int64_t allowed_ms = SendkeyDelayOptionMs();
  try {
    SleepTillActiveWindow(target, allowed_ms);
  } catch (const std::exception&) {
    os::SleepMs(kWindowWaitFailurePauseMs);
  }
  if (windows.ForegroundWindow() != target) {
    platform_.Beep();
    return false;
  }
  os::SleepMs(kForegroundRecheckMs);
  if (windows.ForegroundWindow() != target) {
    SleepTillActiveWindow(target, allowed_ms);
  }
  if (keys_wanted) {
    if (type_script) {
      PushKeyScript(text.substr(sizeof kKeyScriptPrefix - 1), target);
      return false;
    }
    if (forceKeys || (!blobPlaced && always_keys)) {
      SendTextAsKeystrokes(text, target);
      return false;
    }
  }
  SendPasteKeystroke();
  return true;
}

bool TMainForm::MayTypeKeyScript(const std::string& script, const KeyScriptSource& source) {
  if (source.written_here) return true;
  const std::string program = source.program.empty() ? "another program" : source.program;
  SuspendStayOnTop();
  // The whole script: a harmful part may sit anywhere in it.
  const bool yes = desktop::AskYesNoWithDetail(
      "This clip was copied from " + program +
          " and holds keystrokes to type into the window you paste into (below, in full)."
          "\r\n\r\nType these keystrokes? No pastes the clip as text.",
      script, "Quillvane: Keystrokes From Another Program", desktop::MessageBoxIcon::kQuestion);
  ResumeStayOnTop();
  Trace(std::string("TMainForm::MayTypeKeyScript ") + (yes ? "yes" : "no"));
  return yes;
}

ClipboardReadMark TMainForm::MarkClipboardReads(desktop::WindowHandle target) const {
  return {target, platform_.ClipboardAccess().ReadsByProgramOf(target)};
}

bool TMainForm::WaitTillClipboardRead(const ClipboardReadMark& mark, std::int64_t budget_ms) {
  const desktop::Clipboard& clipboard = platform_.ClipboardAccess();
  std::uint64_t requests = clipboard.RequestsByProgramOf(mark.target);
  std::int64_t quiet_ms = 0;
  // Other programs' requests are answered from the message loop: it runs while waiting.
  while (true) {
    AppProcessMessages("WaitTillClipboardRead");
    if (clipboard.RequestsByProgramOf(mark.target) != requests) {
      requests = clipboard.RequestsByProgramOf(mark.target);
      quiet_ms = 0;
    }
    const bool read = clipboard.ReadsByProgramOf(mark.target) != mark.reads_before;
    if (read && quiet_ms >= kClipboardQuietMs) return true;
    if (budget_ms <= 0 || quit_requested_) return read;
    os::SleepMs(kClipboardReadStepMs);
    budget_ms -= kClipboardReadStepMs;
    quiet_ms += kClipboardReadStepMs;
  }
}

std::int64_t TMainForm::ClipboardReadWaitMs() const {
  return std::max(SendkeyDelayOptionMs(), kMinClipboardReadWaitMs);
}

bool TMainForm::SleepTillActiveWindow(desktop::WindowHandle window, std::int64_t allowed_ms) {
  if (window == desktop::kNoWindow) return false;
  desktop::WindowSystem& windows = platform_.Windows();
  if (windows.ForegroundWindow() == window) return true;
  std::int64_t remaining_ms = std::max(allowed_ms, kMinForegroundWaitMs);
  while (remaining_ms > 0) {
    windows.SetForegroundWindow(window);
    if (windows.ForegroundWindow() == window) {
      os::SleepMs(kForegroundSettleMs);
      AppProcessMessages("SleepTillActiveWindow1");
      if (windows.ForegroundWindow() == window) return true;
    }
    AppProcessMessages("SleepTillActiveWindow2");
    os::SleepMs(kForegroundRetryMs);
    remaining_ms -= kForegroundRetryMs;
  }
  return false;
}

void TMainForm::SendPasteKeystroke() { SendControlChar(kVkV); }
void TMainForm::SendCopyKeystroke() { SendControlChar(kVkC); }

void TMainForm::SendControlChar(desktop::VirtualKey key) {
  desktop::Keyboard& keyboard = platform_.KeyboardAccess();
  // Ctrl stays forced for the key and the pause after it; Alt and Shift the user held stay up.
  util::ScopedForcedControl forced(keyboard, /*releaseAll=*/true);
  const std::uint8_t scan_code = keyboard.ScanCodeOfKey(key);
  keyboard.SendKeyWithScanCode(key, scan_code, desktop::KeyDirection::kDown);
  keyboard.SendKeyWithScanCode(key, scan_code, desktop::KeyDirection::kUp);
  os::SleepMs(kControlKeyHoldMs);
}

bool TMainForm::WaitTillKeysReleased() {
  const desktop::Keyboard& keyboard = platform_.KeyboardAccess();
  for (int check = 1; check <= kKeyReleaseChecks; ++check) {
    if (!keyboard.IsKeyDown(desktop::kVkControl) && !keyboard.IsKeyDown(desktop::kVkMenu) &&
        !keyboard.IsKeyDown(desktop::kVkShift) && !keyboard.IsKeyDown(kVkC)) {
      return true;
    }
    os::SleepMs(kKeyReleaseCheckMs);
  }
  return false;
}

capture::TPushKeys& TMainForm::PushKeys() {
  if (!push_keys_) {
    push_keys_ = std::make_unique<capture::TPushKeys>(platform_.KeyboardAccess(),
                                                      platform_.Windows(), Loop());
  }
  return *push_keys_;
}

void TMainForm::PushKeyScript(std::string script, desktop::WindowHandle target) {
  for (std::size_t at = script.find("\r\n"); at != std::string::npos;
       at = script.find("\r\n", at + 1)) {
    script.erase(at, 1);
  }
  std::string app = SourceWindow.ActiveAppFileName;
  for (char& c : app) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  PushKeys().UseANSI = app == "cmd.exe";
  os::SleepMs(kKeyScriptStartPauseMs);
  PinnedPushTarget pinned(PushKeys(), target);
  PushKeys().Push(script);
}

void TMainForm::SendTextAsKeystrokes(const std::string& text, desktop::WindowHandle target) {
  // Keys type Windows-1252 characters only: one the code page lacks is typed as '?', never as
  // its escape's digits.
  PushKeyScript(capture::EscapeTextForKeystrokes(os::Cp1252WithoutEscapes(text)), target);
}

}  // namespace mainwindow
