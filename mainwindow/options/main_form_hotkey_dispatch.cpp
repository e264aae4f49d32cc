// TMainForm's hotkey dispatcher: a press runs the action of the first program hotkey with its
// id, else the group and preset entries of its value; one action at a time, none while the
// group editor shows.
#include <exception>
#include <string>
#include <string_view>

#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/options/program_hotkeys.h"
#include "platform/desktop/message_box.h"
#include "util/kv_convert.h"
#include "util/kv_existence.h"
#include "util/kv_text.h"
#include "util/flag_scope.h"

namespace mainwindow {
namespace {

// The text before the first ';' (trimmed), and text := the rest after it; without a ';' the
// whole text, and text becomes empty.
std::string TakeHotkeyEntryField(std::string& text) {
  const std::size_t separator = text.find(';');
  std::string field = text.substr(0, separator);
  text = separator == std::string::npos ? std::string() : text.substr(separator + 1);
  KV_Trim(field);
  return field;
}

}  // namespace

void TMainForm::HotKeyManagerHotKeyPressed(std::uint32_t value, std::uint16_t index) {
  if (index == 0) return;
  // The group editor's hotkey box may be taking this very combination.
  if (EditGroupFormVisible) return;
  if (HotkeyBusy) {
    platform_.Beep();
    return;
  }
  util::FlagScope busy(HotkeyBusy);
  Trace("hotkey " + std::to_string(value));
  try {
    TrackActiveWindow(true);
    const auto& rows = ProgramHotkeyRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (ProgramHotkeyIds[i] != index) continue;
      (this->*rows[i].action)();
      return;
    }
    HandleListedHotkey(value);
  } catch (const std::exception& error) {
    // The actions report their own failures; this catches what one let through.
    ShowStatusMessageError(std::string("Hotkey action failed: ") + error.what(), false, false, false);
  }
}

void TMainForm::HandleListedHotkey(std::uint32_t value) {
  std::string groups;
  for (const std::string& entry : HotkeyEntries) {
    std::string rest = entry;
    const std::int32_t entry_value = Kvb_StringToIntDefault(TakeHotkeyEntryField(rest), 0);
    if (static_cast<std::uint32_t>(entry_value) != value) continue;
    const std::string kind = TakeHotkeyEntryField(rest);
    if (kind == "formatter") {
      // The preset path is the entry's last field and may itself hold a ';'.
      KV_Trim(rest);
      RunFormatterHotkey(rest);
      break;
    }
    if (kind == "group") {
      const std::string group = TakeHotkeyEntryField(rest);
      groups += (groups.empty() ? "" : ";") + group;
    } else {
      desktop::ShowMessageBox("Internal Error: unknown hotkey entry string", "",
                              desktop::MessageBoxButtons::kOk);
    }
  }
  if (!groups.empty()) PopupGroupHotkeyMenu(groups);
}

void TMainForm::RunFormatterHotkey(const std::string& path) {
  if (!KV_FileExists(path.c_str())) return;
  SleepTillLastActiveWindow();
  UpdateClipboardInfo(0);
  std::string text = ClipboardText;
  if (!ApplyFormattingPreset(path, &text)) return;
  if (!text.empty()) {
    CopySoloPlainTextToClipboard(text);
    CopyClipBoardToActiveWindow(text, true, false, false, KeyScriptSource::FromClipboard());
  }
  platform_.Beep();
}

void TMainForm::PopupGroupHotkeyMenu(const std::string& groupList) {
  if (groupList.empty()) return;
  if (FillQuickPaste_GroupString(FormQuickPaste().QuickPopupMenu, groupList)) {
    PopupMainQuickPasteMenu();
  }
}

void TMainForm::HotkeyCountCharactersAction() {
  CountClipboardCharacters();
  SleepTillLastActiveWindow();
}

void TMainForm::HotkeyEditSpellAction() {
  // The main window in front: the hotkey copies from the window the user came from instead.
  if (Visible() && IsOwnFormWindow(platform_.Windows().ForegroundWindow())) {
    CopyActiveWindowItemClick();
  } else {
    EditViewSpellClipboard();
  }
}

void TMainForm::HotkeyCopyDisabledAction() { UpdateClipboardInfo(MonitoringOn ? 2 : 1); }

void TMainForm::HotkeyStackMarkerStartAction() { SetStackMarkerAtCurrentClip(true); }

void TMainForm::HotkeyAppendAction() { UpdateClipboardInfo(3); }

}  // namespace mainwindow
