// TMainForm's small hotkey actions (capture and show, count characters, paste the newest clip,
// toggle capture) and the paste stack's menu commands, with the stack paste that strings the
// stack's clips together into the last active window, as one block or clip by clip.
#include <exception>
#include <string>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "util/flag_scope.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/clock.h"
#include "util/kv_text.h"

namespace mainwindow {
namespace {

// A block longer than this is pasted in parts.
constexpr std::size_t kStackBlockChars = 20000;
constexpr std::uint32_t kStackSeparatorPauseMs = 100;
constexpr int kStackBlockMaxClips = 999;
constexpr int kStackTabsMaxClips = 99;

// The clipboard information routine, with a failure reported under the action's code.
template <typename Work>
void RunReportingFailure(TMainForm& form, const std::string& code, const std::string& action,
                         Work work) {
  try {
    work();
  } catch (const std::exception& error) {
    const std::string message = error.what();
    form.ShowStatusMessageError(message.empty() ? "Exception in " + action + "."
                                                : "Error " + code + ": " + message,
                                false, false, false);
  }
}

// The merge separator with its escapes expanded: a typed backslash-r-backslash-n stays CR LF,
// backslash-n is the desktop's line break and backslash-t a tab.
std::string MergeSeparatorText(std::string separator, const std::string& line_break) {
  Kvb_ReplaceAll(separator, "\\r\\n", "\r\n");
  Kvb_ReplaceAll(separator, "\\n", line_break);
  Kvb_ReplaceAll(separator, "\\t", "\t");
  return separator;
}

}  // namespace

void TMainForm::EditViewSpellClipboard() {
  RunReportingFailure(*this, "EX1", "EditViewSpellClipboard", [this] { UpdateClipboardInfo(0); });
  RestoreFromTray();
}

void TMainForm::CountClipboardCharacters() {
  Trace("TMainForm::CountClipboardCharacters");
  RunReportingFailure(*this, "EX8", "CountClipboardCharacters", [this] { UpdateClipboardInfo(0); });
  ShowInformationMessage("Clipboard Character Count", ClipboardInfoText, 0);
}

void TMainForm::EnsureNewestClipIndex() {
  // The remembered clip may have been deleted since (or, after a restart, be the recycle bin's
  // newest): a deleted clip is never pasted, so the newest of "New" stands in for it.
  if (LastClipIndex != -1 && !IsClipOutsideRecycleBin(LastClipIndex)) LastClipIndex = -1;
  if (LastClipIndex != -1) return;
  // The grid's newest clip of "New": the highest Index of the table may lie in the recycle bin.
  SelectNewestClipOfGroupNew();
  dbc::TLEDRATable* clips = ClipTable();
  if (clips != nullptr && clips->Active() && !clips->IsEmpty()) {
    // The captions on the last clip name this one from now on.
    RecallClipAsNewest("where Index = " + std::to_string(clips->FieldByName("Index").AsInteger()));
  }
}

bool TMainForm::IsClipOutsideRecycleBin(std::int32_t index) {
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select Index from " + store.TableClips.TableName() +
                      " where Index = " + std::to_string(index) + " AND NOT (" +
                      store.RecycleBinCondition() + ")");
  query.ExecSQL();
  const bool live = query.Active() && !query.IsEmpty();
  query.Close();
  return live;
}

void TMainForm::PasteNewestClipAsPlainText() {
  EnsureNewestClipIndex();
  PasteClipByIndex(LastClipIndex, true, false, false, "", true);
}

void TMainForm::PasteNewestClipWithTemplate() {
  EnsureNewestClipIndex();
  PasteClipByIndex(LastClipIndex, false, false, true, "", true);
}

void TMainForm::ToggleClipboardMonitoring() {
  Trace("TMainForm::ToggleClipboardMonitoring");
  if (MonitoringOn) {
    SetClipboardMonitoring(false);
    ShowInformationMessage("Quillvane", "Clipboard monitoring is now disabled.", 0);
  } else {
    SetClipboardMonitoring(true);
    ShowInformationMessage("Quillvane", "Clipboard monitoring active and enabled.", 0);
  }
}

std::string TMainForm::GetClipExternalFileName(std::int32_t clip_index) {
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select FileList from " + store.TableClips.TableName() +
                      " WHERE Index=" + std::to_string(clip_index));
  query.ExecSQL();
  if (!query.Active() || query.IsEmpty()) {
    query.Close();
    platform_.Beep();
    return {};
  }
  query.First();
  const std::string path = SplitFileListEntry(query.FieldByName("FileList").AsString());
  query.Close();
  return path;
}

int TMainForm::PasteClipsFromStackMarker(const std::string& condition,
                                         const std::string& separator, int count, bool as_block) {
  if (StackMarker == -1) return 0;
  if (LastActiveWindow == desktop::kNoWindow || PasteRunning) {
    platform_.Beep();
    return 0;
  }
  // The waits for the target run the message loop: a pop or pick meanwhile is refused.
  util::FlagScope running(PasteRunning);
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select Index,ClipText,ClipType,Application from " +
                      store.TableClips.TableName() + " where " + condition +
                      " ORDER BY INDEX ASC TOP " + std::to_string(count));
  query.ExecSQL();
  // The texts are read before pasting: a paste may need the clip query itself.
  struct StackClip {
    std::string text;
    KeyScriptSource source;
  };
  std::vector<StackClip> clips;
  if (query.Active() && !query.IsEmpty()) {
    for (query.First(); !query.Eof(); query.Next()) {
      clips.push_back({query.FieldByName("ClipText").AsString(),
                       KeyScriptSource::FromClip(query.FieldByName("ClipType").AsString(),
                                                 query.FieldByName("Application").AsString())});
    }
  }
  query.Close();

  // The target asks for the clipboard's data when it gets to the paste keystroke, and is
  // answered from the message loop: the next part replaces the clipboard only once it has.
  const auto paste_text = [this](const std::string& text, const KeyScriptSource& source) {
    const ClipboardReadMark read_mark = MarkClipboardReads(LastActiveWindow);
    CopySoloPlainTextToClipboard(text);
    if (CopyClipBoardToActiveWindow(text, true, false, false, source)) {
      WaitTillClipboardRead(read_mark, ClipboardReadWaitMs());
    }
  };
  int pasted = 0;
  std::string block;
  // A block is the person's own script only when every clip in it is.
  KeyScriptSource block_source = KeyScriptSource::WrittenHere();
  for (const StackClip& clip : clips) {
    if (as_block) {
      if (!block.empty() && block.size() + clip.text.size() > kStackBlockChars) {
        paste_text(block, block_source);
        block.clear();
        block_source = KeyScriptSource::WrittenHere();
      }
      // The separator stays between the clips, so it may begin the next block.
      if (pasted > 0) block += separator;
      block += clip.text;
      if (block_source.written_here && !clip.source.written_here) block_source = clip.source;
    } else {
      if (pasted > 0) {
        os::SleepMs(kStackSeparatorPauseMs);
        SendTextAsKeystrokes(separator);
        os::SleepMs(kStackSeparatorPauseMs);
      }
      paste_text(clip.text, clip.source);
    }
    ++pasted;
  }
  if (as_block && !block.empty()) paste_text(block, block_source);
  return pasted;
}

void TMainForm::StackPasteAllAsBlock() {
  // The block goes to another program: the desktop's line break joins its clips.
  const std::string line_break = platform_.ClipboardAccess().TextLineBreak();
  std::string separator = line_break;
  if (options_->CheckBoxUseMergeSeparatorForStackPaste.Checked()) {
    separator = MergeSeparatorText(GetMergeSeparator(), line_break);
  }
  PasteClipsFromStackMarker(GetStackFilter(), separator, kStackBlockMaxClips, true);
  if (options_->CheckBoxPlaySoundOnMiscOperations.Checked()) PlayUtilitySound();
}

void TMainForm::StackPasteAllWithTabs() {
  PasteClipsFromStackMarker(GetStackFilter(), "\t", kStackTabsMaxClips, false);
}

void TMainForm::ItemClipStackMarkerStartClick() { SetStackMarkerAtCurrentClip(!Visible()); }
void TMainForm::ItemTrayMenu_SetStackMarkerClick() { SetStackMarkerAtCurrentClip(true); }
void TMainForm::ItemStackMarkerClearClick() { ClearStackMarker(); }
void TMainForm::ItemClipStackMarkerPopAndPaste() { StackPopAndPaste(); }
void TMainForm::OnStackMarkerPasteAllAsBlock() { StackPasteAllAsBlock(); }
void TMainForm::OnStackMarkerPasteAllWithTabs() { StackPasteAllWithTabs(); }

}  // namespace mainwindow
