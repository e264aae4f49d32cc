// TMainForm's quick-paste popup: the loop that shows the host form's menus (again after a Ctrl
// pick, then the per-clip choices after a Shift pick), what a clip item, the window and cancel
// items and the per-clip choices do, and the tray's own quick-paste menu, whose picks only fill
// the clipboard unless the option says to paste.
#include "actions/strftime_date.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/quick_paste/quick_paste_tags.h"
#include "mainwindow/settings/options_form.h"
#include "util/kv_existence.h"

namespace mainwindow {
namespace {

constexpr desktop::VirtualKey kVkRightButton = 0x02;
constexpr std::int64_t kLastWindowWaitMs = 1000;

}  // namespace

void TMainForm::SleepTillLastActiveWindow() {
  if (LastActiveWindow == desktop::kNoWindow) return;
  SleepTillActiveWindow(LastActiveWindow, kLastWindowWaitMs);
}

bool TMainForm::IsPasteFromTrayEnabled() const {
  return options_->CheckBoxPasteFromTrayToLastActiveWindow.Checked();
}

bool TMainForm::IsTrayQuickPasteMenuItem(const classlib::TMenuItem* item) const {
  for (; item != nullptr; item = item->Parent()) {
    if (item == &TBPopupMenuTrayQuickPaste) return true;
  }
  return false;
}

void TMainForm::DoQuickPasteHotkey() {
  Trace("TMainForm::DoQuickPasteHotkey");
  FillQuickPaste(FormQuickPaste().QuickPopupMenu);
  PopupMainQuickPasteMenu();
}

void TMainForm::PopupMainQuickPasteMenu() { PopupQuickPasteMenu(kQuickPopMenuName); }

// Each pass: showing (the host's modal show, inside which the picked item's handler runs), then
// deciding: a handler that set ShowQuickPopupAgain gets another pass, at the same place when the
// menu is the same, at the mouse when it changed (the per-clip choices after a Shift pick).
void TMainForm::PopupQuickPasteMenu(const std::string& menu_name) {
  QuickPopupMenuName = menu_name;
  if (OptionsDialogVisible()) return;
  // Hidden to the tray while the menu shows; without a tray the window stays as it is: a
  // minimised window would take the menu, a window of its own, along under a window manager.
  if (Visible() && platform_.HasTray()) MinimizeToTray();
  TFormQuickPaste& host = FormQuickPaste();
  bool reposition = true;
  do {
    WaitForLastWindowAfterPopup = !IsOwnApplicationWindow(platform_.Windows().ForegroundWindow());
    ShowQuickPopupAgain = false;
    const std::string shown = QuickPopupMenuName;
    if (shown == kQuickPopMenuName && host.QuickPopupMenu.Items().empty()) {
      FillQuickPaste(host.QuickPopupMenu);
    }
    if (shown == kQuickPopChoicesMenuName) {
      host.Choices.BuildTemplateItems(options_->MemoPasteTemplates.Lines());
    }
    host.ShowQuickPasteMenu(reposition, QuickPopupMenuName);
    reposition = QuickPopupMenuName != shown;
  } while (ShowQuickPopupAgain);
  if (WaitForLastWindowAfterPopup) SleepTillLastActiveWindow();
}

void TMainForm::QuickPopupClick(classlib::TMenuItem* sender) {
  if (sender == nullptr) return;
  const desktop::Keyboard& keyboard = platform_.KeyboardAccess();
  const bool ctrl = keyboard.IsKeyDown(desktop::kVkControl);
  const bool shift = keyboard.IsKeyDown(desktop::kVkShift);
  // A right click opens the per-clip choices through WMTB2RightClick instead.
  if (keyboard.IsKeyDown(kVkRightButton)) return;
  const std::int32_t tag = sender->Tag;
  if (tag == quickpaste::kTagCommand) {
    WaitForLastWindowAfterPopup = false;
    RestoreFromTray();
    if (options_->CheckBoxFocusSearch.Checked()) PostFocusSearchField();
    return;
  }
  if (tag < 0) return;
  const bool from_tray = IsTrayQuickPasteMenuItem(sender);
  const bool tray_pastes = IsPasteFromTrayEnabled();
  // A tray pick without the option only fills the clipboard: no window to paste into.
  if (from_tray && !tray_pastes) LastActiveWindow = desktop::kNoWindow;
  if (shift) {
    ShowQuickPasteClipChoices(tag, sender);
    return;
  }
  if (tray_pastes || !from_tray) SleepTillLastActiveWindow();
  PasteClipByIndex(tag, false, false, false, "", true);
  if (ctrl && !from_tray) {
    ShowQuickPopupAgain = true;
  } else if (!ctrl) {
    ShowQuickPopupAgain = false;
  }
}

void TMainForm::ShowQuickPasteClipChoices(std::int32_t clip_index, classlib::TMenuItem* sender) {
  ChoicesClipIndex = clip_index;
  QuickPopupMenuName = kQuickPopChoicesMenuName;
  // The image commands only for a clip whose first file is a local file that exists.
  const std::string path = GetClipExternalFileName(clip_index);
  const bool image_file = !path.empty() && path.front() == '/' && KV_FileExists(path.c_str());
  classlib::TMenu& choices = FormQuickPaste().Choices.QuickPopupMenuMoreOptions;
  for (const char* name : {"ItemClipChoice_ViewClip", "ItemClipChoice_EditExternalClip", "ItemClipChoice_CopyExternalClipPath"}) {
    if (classlib::TMenuItem* item = choices.Find(name)) item->Visible = image_file;
  }
  if (IsTrayQuickPasteMenuItem(sender)) {
    PopupClipChoicesMenuForClip(clip_index);
  } else {
    ShowQuickPopupAgain = true;
  }
}

void TMainForm::PopupClipChoicesMenuForClip(std::int32_t clip_index) {
  ChoicesClipIndex = clip_index;
  PopupClipChoicesMenu();
}

void TMainForm::PopupClipChoicesMenu() { PopupQuickPasteMenu(kQuickPopChoicesMenuName); }

void TMainForm::AddClipToFavorites(std::int32_t clip_index) {
  ShowInformationMessage("Quillvane Info", "Clip added to favorites.", 0);
  Store()->MoveSelectedClipsToGroupId(clip_index, FavoritesGroupIndex, "IsFavorite=TRUE");
}

void TMainForm::OnShowQuickPasteOtherActions() {
  // No clip stored yet: there is nothing to act on.
  if (LastClipIndex == -1) {
    platform_.Beep();
    return;
  }
  ShowQuickPasteClipChoices(LastClipIndex, nullptr);
}

void TMainForm::WMTB2RightClick(classlib::TMenuItem* item) {
  // Only clip items: their handler is the clip click, and their Tag a clip Index. A preset or
  // time/date item also has a Tag of 0 or more, which is no clip's.
  if (item == nullptr || item->Name() != quickpaste::kClipItemName || item->Tag < 0) return;
  ShowQuickPasteClipChoices(item->Tag, item);
}

void TMainForm::TBPopupMenuTrayQuickPastePopup() {
  // The host's menu is filled afresh at its next popup.
  FormQuickPaste().QuickPopupMenu.Clear();
  FillQuickPaste(TBPopupMenuTrayQuickPaste);
}

void TMainForm::acTrayIconMouseDown(classlib::TTrayButton button) {
  if (button != classlib::TTrayButton::kRight && !IsPasteFromTrayEnabled()) {
    LastActiveWindow = desktop::kNoWindow;
  }
}

void TMainForm::QuickPopupClickFormatter(classlib::TMenuItem* sender) {
  if (sender == nullptr) return;
  const bool ctrl = platform_.KeyboardAccess().IsKeyDown(desktop::kVkControl);
  SleepTillLastActiveWindow();
  UpdateClipboardInfo(0);
  std::string text = ClipboardText;
  if (QuickPasteFormatting == nullptr ||
      !QuickPasteFormatting->RunFormattingPresetByIndex(sender->Tag, text)) {
    return;
  }
  if (!text.empty()) {
    CopySoloPlainTextToClipboard(text);
    CopyClipBoardToActiveWindow(text, true, false, false, KeyScriptSource::FromClipboard());
  }
  ShowQuickPopupAgain = ctrl;
}

void TMainForm::QuickPopupClickFormatterCustom() {
  SleepTillLastActiveWindow();
  UpdateClipboardInfo(0);
  std::string text = ClipboardText;
  if (QuickPasteFormatting == nullptr || QuickPasteFormatting->ExecuteOnText(text) != 1) return;
  CopySoloPlainTextToClipboard(text);
  CopyClipBoardToActiveWindow(text, true, false, false, KeyScriptSource::FromClipboard());
}

void TMainForm::QuickPopupClickTimeDatePaste(classlib::TMenuItem* sender) {
  if (sender == nullptr) return;
  const bool ctrl = platform_.KeyboardAccess().IsKeyDown(desktop::kVkControl);
  SleepTillLastActiveWindow();
  const classlib::TStringLines& lines = options_->MemoTimePastes.Lines();
  const auto line = static_cast<std::size_t>(sender->Tag);
  // Read at the click: the time of the pick, not of the fill.
  const std::string text = line < lines.size() ? actions::FormatCurrentTime(lines[line]) : "";
  if (!text.empty()) {
    CopySoloPlainTextToClipboard(text);
    CopyClipBoardToActiveWindow(text, true, false, false, KeyScriptSource::WrittenHere());
  }
  ShowQuickPopupAgain = ctrl;
}

}  // namespace mainwindow
