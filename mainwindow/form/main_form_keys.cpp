// TMainForm's keys and focus: the window's key preview (Ctrl+F to the quick search box, or to
// the highlight box from the clip memo), the title's and memo's own keys, focusing the two
// boxes, the favourite-searches combo, and the clip submenu's states as it opens.
#include "mainwindow/form/main_form.h"

namespace mainwindow {
namespace {

constexpr std::uint16_t kVkEnter = 0x0D;
constexpr std::uint16_t kVkF3 = 0x72;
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
  if (key == kVkEnter) {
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
  if (key == kVkF3) {
    FindNextMemoHighlight();
  } else if (key == 'C' && shift.Ctrl && !shift.Alt && !shift.Shift) {
    // The clip as plain text onto the clipboard; the memo still copies its selection.
    PasteCurrentClip(/*plain_text=*/true, /*paste_into_window=*/false);
  } else if (IsFindKey(key, shift)) {
    PostFocusSearchField();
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
