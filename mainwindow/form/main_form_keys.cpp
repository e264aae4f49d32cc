// TMainForm's keys, mouse and focus: the window's key preview (Ctrl+F to the quick search box, or
// to the highlight box from the clip memo), the title's, memo's and clip grid's own keys, the
// memo's mouse selection, focusing the two boxes, the favourite-searches combo, and the clip
// submenu's states as it opens.
#include "mainwindow/form/main_form.h"

#include "clipstore/clip_store.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/virtual_keys.h"

namespace mainwindow {
namespace {

constexpr char kCtrlF = 6;

bool IsFindKey(std::uint16_t key, classlib::TShiftState shift) {
  return key == 'F' && shift.Ctrl && !shift.Alt && !shift.Shift;
}

}  // namespace

void TMainForm::SetupKeys() {
  OnKeyDown = [this](std::uint16_t key, bool ctrl_held) {
    // Letters arrive as their upper-case virtual keys, which are their characters.
    char character = key >= 'A' && key <= 'Z' ? static_cast<char>(key) : 0;
    if (character == 0) return false;
    FormKeyPress(character, ctrl_held);
    return character == 0;
  };
  const auto track_focus = [this](classlib::TControl& control) { SetActiveControl(&control); };
  const auto drop_focus = [this](classlib::TControl& control) {
    if (ActiveControl() == &control) SetActiveControl(nullptr);
  };
  for (classlib::TControl* control :
       {static_cast<classlib::TControl*>(&ClipPanel.MemoRichEdit),
        static_cast<classlib::TControl*>(&ClipPanel.TitleEdit),
        static_cast<classlib::TControl*>(&Item_QuickSearchEdit),
        static_cast<classlib::TControl*>(&TBXEditItemMemoHighlight)}) {
    control->OnEnter = track_focus;
    control->OnExit = drop_focus;
  }
  ClipPanel.MemoRichEdit.OnKeyDown = [this](classlib::TControl&, std::uint16_t& key,
                                            classlib::TShiftState shift) {
    MemoRichEditKeyDown(key, shift);
  };
  ClipPanel.TitleEdit.OnKeyDown = [this](classlib::TControl&, std::uint16_t& key,
                                         classlib::TShiftState shift) {
    TitleEditKeyDown(key, shift);
  };
  // A mouse selection in the memo may go straight to the clipboard when the button is let go.
  ClipPanel.MemoRichEdit.OnMouseMove = [this](classlib::TControl&, bool left_button_down) {
    if (left_button_down) MemoMouseSelecting = true;
  };
  ClipPanel.MemoRichEdit.OnMouseUp = [this](classlib::TControl&) { MemoRichEditMouseUp(); };
  ClipPanel.MemoRichEdit.OnMouseLeave = [this](classlib::TControl&) { MemoMouseSelecting = false; };
  tvClips.OnKeyDown = [this](classlib::TControl&, std::uint16_t& key, classlib::TShiftState shift) {
    tvClipsKeyDown(key, shift);
  };
  ClipPanel.HighlightBox = &TBXEditItemMemoHighlight;
  SearchComboBoxFaveItem.OnClick = [this](classlib::TComponent&) {
    SearchComboBoxFaveItemItemClick(SearchComboBoxFaveItem.Text());
  };
}

void TMainForm::FormKeyPress(char& key, bool ctrl_held) {
  if (!ctrl_held || (key != 'f' && key != 'F' && key != kCtrlF)) return;
  key = 0;
  if (ActiveControl() == &ClipPanel.MemoRichEdit) {
    FocusMemoHighlightBox();
  } else {
    PostFocusSearchField();
  }
}

void TMainForm::DoSetFocusToSearchField() {
  Trace("TMainForm::DoSetFocusToSearchField");
  if (!Visible()) return;
  FocusControl(Item_QuickSearchEdit);
}

void TMainForm::FocusMemoHighlightBox() {
  if (!Visible() || !ClipPanel.MemoRichEdit.Visible()) return;
  FocusControl(TBXEditItemMemoHighlight);
}

void TMainForm::TitleEditKeyDown(std::uint16_t& key, classlib::TShiftState shift) {
  if (!Initialised || ClipIsLoadingFlag) return;
  if (key == classlib::kVkReturn) {
    if (ClipPanel.MemoRichEdit.Visible() &&
        ClipPanel.PageControlClipView.ActivePage() == &ClipPanel.TabSheetMemo) {
      FocusControl(ClipPanel.MemoRichEdit);
    }
  } else if (key == 'F' && shift.Ctrl) {
    key = 0;
    PostFocusSearchField();
  }
}

void TMainForm::MemoRichEditKeyDown(std::uint16_t& key, classlib::TShiftState shift) {
  if (!Initialised || ClipIsLoadingFlag) return;
  if (key == classlib::kVkF3) {
    FindNextMemoHighlight();
  } else if (key == 'C' && shift.Ctrl && !shift.Alt && !shift.Shift) {
    // The clip as plain text onto the clipboard; the memo still copies its selection.
    PasteCurrentClip(/*plain_text=*/true, /*paste_into_window=*/false);
  } else if (IsFindKey(key, shift)) {
    PostFocusSearchField();
  }
}

void TMainForm::MemoRichEditMouseUp() {
  if (MemoMouseSelecting && ClipPanel.MemoRichEdit.SelLength() > 0 &&
      options_->CheckBoxAutoSelectMemoText.Checked()) {
    AutoCopyMemoSelection();
  }
  MemoMouseSelecting = false;
}

void TMainForm::tvClipsKeyDown(std::uint16_t& key, classlib::TShiftState shift) {
  const std::uint16_t pressed = key;
  switch (pressed) {
    case classlib::kVkUp:
    case classlib::kVkDown:
      if (shift.Ctrl) key = 0;
      return;
    case classlib::kVkDelete:
      key = 0;
      DeleteItemClick();
      return;
    case classlib::kVkInsert:
      key = 0;
      NewClipItemClick();
      return;
    case classlib::kVkF2:
      key = 0;
      EditClipItemClick();
      return;
    case classlib::kVkHome:
    case classlib::kVkEnd: {
      // Shift alone extends the selection: the grid's own handling.
      if (shift.Shift && !shift.Ctrl) return;
      key = 0;
      const int rows = tvClips.RowCount();
      if (rows == 0) return;
      const int row = pressed == classlib::kVkHome ? 0 : rows - 1;
      tvClips.FocusRow(row);
      tvClips.SetSelection({row});
      ClipFocusChanged();
      return;
    }
    default:
      return;
  }
}

void TMainForm::SearchComboBoxFaveItemItemClick(const std::string& text) {
  Item_QuickSearchEdit.SetText(text);
}

void TMainForm::TBXSubmenuItemEditClipPopup() {
  if (classlib::TMenuItem* item = MainMenuToolbar.Find("TBXItemCreateGroupMoveSelectedClips")) {
    item->Enabled = !tvClips.SelectedRows().empty();
  }
  if (classlib::TMenuItem* item = MainMenuToolbar.Find("TBXItemCreateGroupMoveSearchedClips")) {
    item->Enabled = !QuickFilterSql.empty();
  }
}

}  // namespace mainwindow
