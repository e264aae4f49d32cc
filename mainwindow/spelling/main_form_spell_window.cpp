// The spelling hotkey over another program's window: the window under the mouse gives up its
// text through the clipboard (its selection, else all of it), the spelling dialog runs over a
// copy, and what the check changed is pasted back over the same selection. The clipboard then
// gets back what the user had on it.
#include <cstdint>
#include <string>

#include "capture/clip_blob.h"

#include "mainwindow/form/main_form.h"
#include "util/flag_scope.h"
#include "platform/desktop/clipboard_formats.h"
#include "spell/orto_spell.h"

namespace mainwindow {
namespace {

constexpr desktop::VirtualKey kVkSelectAll = 0x41;  // A: with Ctrl, select all

}  // namespace

void TMainForm::DoSpellWindowsObject() {
  if (!OrtoSpell || OrtoSpell->CheckRunning()) return;
  desktop::WindowSystem& windows = platform_.Windows();
  const desktop::WindowHandle window = windows.WindowUnderPointer();
  if (window == desktop::kNoWindow) return;
  // The program's own windows have their own spelling command; keystrokes sent to them would
  // come back to this very loop.
  if (IsOwnFormWindow(window)) return;
  // Another program's text is reached through its own copy and paste keys, so its window is
  // in front for the copy before the spelling dialog comes up. The user's clipboard is kept
  // aside meanwhile.
  capture::KvClipBlob saved_clipboard(platform_.Formats(), platform_.ClipboardAccess());
  saved_clipboard.storeClipboardContents(true);
  const std::optional<std::string> text = GrabWindowText(window);
  Trace("TMainForm::BringToFront");
  ShowStatusMessage("Trying to spell windows object with Handle '" + std::to_string(window) +
                    "'");
  if (!text) {
    PutBackSavedClipboard(saved_clipboard, false, {});
    platform_.Beep();
    SleepTillActiveWindow(window, SendkeyDelayOptionMs());
    return;
  }
  SpellCheckEdit.SetText(*text);
  SpellCheckEdit.SetSel(0, 0);
  {
    util::FlagScope modal(InModalSpellCheck);
    // Another program's text: the dialog belongs to no window of this one (which may be
    // hidden).
    OrtoSpell->SpellDialogOwner = nullptr;
    // Synchronous: returns once the check has ended.
    OrtoSpell->CheckWindowHandle(&SpellCheckEdit, spell::scmSmart);
  }
  // A quit ended the check as Cancel: nothing goes back into the window, and no wait for it
  // holds the end off.
  if (quit_requested_) {
    PutBackSavedClipboard(saved_clipboard, false, {});
    return;
  }
  if (SpellCheckEdit.Text() != *text) {
    const ClipboardReadMark read_mark = MarkClipboardReads(window);
    PasteBackWindowText(window, SpellCheckEdit.Text());
    PutBackSavedClipboard(saved_clipboard, true, read_mark);
  } else {
    PutBackSavedClipboard(saved_clipboard, false, {});
    SleepTillActiveWindow(window, SendkeyDelayOptionMs());
  }
}

void TMainForm::PutBackSavedClipboard(capture::KvClipBlob& saved, bool after_paste,
                                      const ClipboardReadMark& read_mark) {
  desktop::Clipboard& clipboard = platform_.ClipboardAccess();
  // The window reads the pasted text when it gets to the keys, through the message loop:
  // the clipboard must hold it until then.
  if (after_paste && !quit_requested_) WaitTillClipboardRead(read_mark, SendkeyDelayOptionMs());
  BeginIgnoreCapture();
  if (saved.getChunkCount() > 0) {
    saved.restoreClipboardContents(nullptr, "", -1);
  } else {
    desktop::ClipboardSession session(clipboard, desktop::kNoWindow);
    if (session.IsOpen()) clipboard.Empty();
  }
  EndIgnoreCaptureDelayed();
  saved.clear();
}

std::optional<std::string> TMainForm::GrabWindowText(desktop::WindowHandle window) {
  const std::int64_t allowed_ms = SendkeyDelayOptionMs();
  if (!SleepTillActiveWindow(window, allowed_ms)) return std::nullopt;
  classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
  if (clipboard == nullptr) return std::nullopt;
  BeginIgnoreCapture();
  WaitTillKeysReleased();
  // An empty clipboard first: a window with nothing selected leaves it so, which tells an
  // empty selection from one that equals the text already there.
  kv_qvn_safe_settext(clipboard, "", 1);
  SendCopyKeystroke();
  bool copied = SleepTillClipTextChanges("", allowed_ms);
  if (!copied) {
    SendControlChar(kVkSelectAll);
    SendCopyKeystroke();
    copied = SleepTillClipTextChanges("", allowed_ms);
  }
  std::optional<std::string> text;
  if (copied && kv_qvn_safe_hasformat(clipboard, desktop::kCfText, 1)) {
    text = kv_qvn_safe_gettext(clipboard, 1);
  }
  EndIgnoreCaptureDelayed();
  return text;
}

void TMainForm::PasteBackWindowText(desktop::WindowHandle window, const std::string& text) {
  classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
  if (clipboard == nullptr) return;
  BeginIgnoreCapture();
  kv_qvn_safe_settext(clipboard, text, 1);
  // The paste goes only to the checked window: another one in front would take the text.
  if (SleepTillActiveWindow(window, SendkeyDelayOptionMs()) &&
      platform_.Windows().ForegroundWindow() == window) {
    WaitTillKeysReleased();
    SendPasteKeystroke();
  } else {
    platform_.Beep();
  }
  EndIgnoreCaptureDelayed();
}

}  // namespace mainwindow
