// TMainForm's grabs of the user's selection in another program: Ctrl+C sent for it, a wait
// until the clipboard text changes, and then (by mode) the text counted, captured, appended to
// the newest clip or stored as a new clip; and the clipboard information line.
#include <algorithm>
#include <stdexcept>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/os/clock.h"
#include "platform/os/code_page.h"
#include "util/kv_line_ends.h"

namespace mainwindow {

namespace {

// Fetches text by sending a copy keystroke, polling the clipboard against the text read
// beforehand, and routing the result by grab mode. UpdateClipboardInfo drives this: it holds
// capture off around its own copy, refreshes the information line, and passes new text to
// AddClipAdvanced through two thin wrappers. ClipboardText carries the text between the steps, so
// it must hold the old text before the keystroke goes out. A separate routine copies the memo's
// selection without any keystroke.
constexpr std::int64_t kMinTextChangeWaitMs = 1000;
constexpr std::uint32_t kTextChangeStepMs = 100;
constexpr std::uint32_t kGrabFailurePauseMs = 250;
constexpr std::size_t kInfoExcerptChars = 25;

// Grab modes: the clip actions' commands, copy and save while monitoring is off, copy without
// saving while monitoring is on, and copy and append.
constexpr int kGrabForCommand = 0;
constexpr int kGrabAndCapture = 1;
constexpr int kGrabWithoutSaving = 2;
constexpr int kGrabAndAppend = 3;

}  // namespace

// Gives true at the first poll whose text differs from the given one. A clipboard without text
// reads as empty, so a picture replacing text also counts as a change, while copying the same text
// again does not.
bool TMainForm::SleepTillClipTextChanges(const std::string& text, std::int64_t delay_ms) {
  classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
  if (clipboard == nullptr) return false;
  // Shorter delays are raised to the minimum: a delay of 200 becomes 1000, which is ten polls 100
  // ms apart.
  std::int64_t budget_ms = std::max(delay_ms, kMinTextChangeWaitMs);
  while (true) {
    const std::string now_text = kv_qvn_safe_hasformat(clipboard, desktop::kCfText, 1)
                                     ? kv_qvn_safe_gettext(clipboard, 1)
                                     : std::string();
    if (now_text != text) return true;
    AppProcessMessages("SleepTillClipTextChanges");
    os::SleepMs(kTextChangeStepMs);
    budget_ms -= kTextChangeStepMs;
    if (budget_ms <= 0) return false;
  }
}

// The result depends on the mode: capturing returns whether the text changed, copying without
// saving returns false, and the other two return true only when text was handed on to be stored or
// appended.
bool TMainForm::UpdateClipboardInfo(int mode) {
  classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
  if (clipboard == nullptr) return false;
  std::string previous;
  ClipboardText = kv_qvn_safe_hasformat(clipboard, desktop::kCfText, 1)
                      ? kv_qvn_safe_gettext(clipboard, 1)
                      : std::string();
  if (options_->CheckBoxAutoCopy.Checked() || mode != kGrabForCommand) {
    // Ignoring starts before the keystroke, so the copy's own change notice is not captured
    // alongside the handling below. Keys still held from a hotkey would combine with the sent
    // Ctrl+C, hence the wait.
    BeginIgnoreCapture();
    WaitTillKeysReleased();
    SendCopyKeystroke();
    bool changed = false;
    try {
      changed = SleepTillClipTextChanges(ClipboardText, SendkeyDelayOptionMs());
    } catch (const std::exception&) {
      AppProcessMessages("UpdateClipboardInfo");
      os::SleepMs(kGrabFailurePauseMs);
      AppProcessMessages("UpdateClipboardInfo");
    }
    // This mode leaves the storing to the normal capture path, so ignoring must end before the
    // event is handled.
    if (mode == kGrabAndCapture) {
      EndIgnoreCapture();
      HandleClipboardEvent(true);
      return changed;
    }
    if (mode == kGrabWithoutSaving) {
      RememberClipboardHash();
      EndIgnoreCaptureDelayed();
      return false;
    }
    if (mode == kGrabAndAppend) {
      if (changed) {
        PlayCaptureSound();
      } else {
        PlayUtilitySound();
      }
    } else if (changed && options_->CheckBoxPlaySound.Checked()) {
      PlayCaptureSound();
    }
    if (kv_qvn_safe_hasformat(clipboard, desktop::kCfText, 1)) {
      // Stays empty when the copy brought no text, which also rules out the clipboard swap further
      // down.
      previous = ClipboardText;
      ClipboardText = kv_qvn_safe_gettext(clipboard, 1);
    } else {
      // The copy brought no text: the text from before the grab goes back.
      kv_qvn_safe_settext(clipboard, ClipboardText, 1);
    }
    EndIgnoreCaptureDelayed();
  }
  // Text already shown in the memo or added last is not stored or appended again; the size and
  // information line are still refreshed before the return.
  const bool known =
      ClipboardText == ClipPanel.MemoRichEdit.Text() || ClipboardText == LastAddedClipText;
  ClipboardTextLength = static_cast<std::uint32_t>(ClipboardText.size());
  ShowClipSizeInStatusBar(ClipboardTextLength, Kvb_CountLines(ClipboardText));
  if (ClipboardText.empty()) {
    ClipboardInfoText = "There is no text on the clipboard.";
  } else {
    // Up to 25 characters are shown whole; a text of 26 shows its first 25 and two dots. Control
    // characters are replaced in this copy only, so the text to be stored keeps its line breaks.
    std::string excerpt = os::Cp1252Length(ClipboardText) <= kInfoExcerptChars
                              ? ClipboardText
                              : std::string(os::Cp1252Head(ClipboardText, kInfoExcerptChars)) + "..";
    ReplaceControlCharsWithDots(excerpt);
    ClipboardInfoText = std::to_string(ClipboardText.size()) + " characters \"" + excerpt + "\"";
  }
  if (known) return false;
  // The clipboard gets its earlier text back and the grabbed text becomes a clip: with "A" before
  // and "B" grabbed, the clipboard ends with "A" and "B" is stored.
  if (mode == kGrabForCommand && !previous.empty() && previous != ClipboardText &&
      options_->CheckBoxAutoReplaceClipboard.Checked()) {
    BeginIgnoreCapture();
    kv_qvn_safe_settext(clipboard, previous, 1);
    AddClipboardTextAsClip(ClipboardText);
    BeginIgnoreCapture();
    EndIgnoreCaptureDelayed();
  } else if (mode == kGrabAndAppend) {
    AppendClipboardTextToLastClip(ClipboardText);
  } else {
    AddClipboardTextAsClip(ClipboardText);
  }
  return true;
}

void TMainForm::AutoCopyMemoSelection() {
  classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
  if (clipboard == nullptr) return;
  const classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
  const std::string& text = memo.Text();
  // substr throws when the start lies past the end, so a start of 12 in a text of 10 becomes 10
  // and selects nothing. A length running past the end is cut by substr itself.
  const auto start = static_cast<std::size_t>(std::clamp(memo.SelStart(), 0, static_cast<int>(text.size())));
  const auto length = static_cast<std::size_t>(std::max(memo.SelLength(), 0));
  const std::string selected = text.substr(start, length);
  // An unchanged selection is not copied again, which also keeps the sound from repeating.
  if (kv_qvn_safe_hasformat(clipboard, desktop::kCfText, 1) &&
      kv_qvn_safe_gettext(clipboard, 1) == selected) {
    return;
  }
  if (selected.empty()) return;
  try {
    clipboard->SetAsText(selected);
    PlayCaptureSound();
  } catch (const std::exception&) {
    ++ClipEventsExceptionCount;
    TriggerStatsUpdate();
  }
}

// Zero for hash and size makes AddClipRowFields work both out from the text.
void TMainForm::AddClipboardTextAsClip(const std::string& text) {
  AddClipAdvanced(text, false, 0, 0, 0, "", 0, "", nullptr);
}

void TMainForm::AppendClipboardTextToLastClip(const std::string& text) {
  AddClipAdvanced(text, true, 0, 0, 0, "", 0, "", nullptr);
}

}  // namespace mainwindow
