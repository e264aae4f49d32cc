// TMainForm's side of the quick-paste host: the host made at first use, and what the per-clip
// choices do to the clip they were opened for (ChoicesClipIndex).
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "util/kv_launch.h"

namespace mainwindow {

// Makes the quick-paste host at first use, wires its menus, and carries out the chosen command on
// a clip. Later calls return the same host without wiring it again. The callbacks read
// ChoicesClipIndex when a choice is clicked, so it must already name the clip whose choices are
// open.
TFormQuickPaste& TMainForm::FormQuickPaste() {
  if (form_quick_paste_) return *form_quick_paste_;
  form_quick_paste_ = std::make_unique<TFormQuickPaste>(Views(), Loop());
  // A right click on a clip of either quick-paste menu opens that clip's choices.
  form_quick_paste_->QuickPopupMenu.OnItemRightClick = [this](classlib::TMenuItem& item) {
    WMTB2RightClick(&item);
  };
  // The tray menu gets a copy of the handler, so it has none from here until the host is first
  // asked for.
  TBPopupMenuTrayQuickPaste.OnItemRightClick = form_quick_paste_->QuickPopupMenu.OnItemRightClick;
  TQuickPasteChoicesMenu& choices = form_quick_paste_->Choices;
  choices.OnCommand = [this](const std::string& name) { QuickPasteChoiceCommand(name); };
  choices.OnTemplateItem = [this](int tag) {
    if (tag == kQuickTemplateTag) {
      PasteClipByIndex(ChoicesClipIndex, false, false, true, "", true);
      return;
    }
    // The tag is resolved against the template lines as they stand at the click; a tag without a
    // name pastes nothing.
    const auto name =
        TQuickPasteChoicesMenu::TemplateNameOfTag(options_->MemoPasteTemplates.Lines(), tag);
    if (name) PasteClipByIndex(ChoicesClipIndex, false, false, false, *name, true);
  };
  return *form_quick_paste_;
}

void TMainForm::QuickPasteChoiceCommand(const std::string& item_name) {
  const std::int32_t index = ChoicesClipIndex;
  // Commands are told apart by menu item name, so these strings must match the names the choices
  // menu reports. An unknown name falls through and does nothing.
  if (item_name == "ItemMarkFavorite") {
    AddClipToFavorites(index);
  } else if (item_name == "ItemSetStackMarker") {
    SetStackMarker(index, false);
  } else if (item_name == "ItemDeleteClip") {
    Store()->DeleteClipByIndex(index);
  } else if (item_name == "ItemPastePlainText") {
    PasteClipByIndex(index, true, false, false, "", true);
  } else if (item_name == "ItemPasteSendKeys") {
    PasteClipByIndex(index, false, true, false, "", true);
  } else if (item_name == "ItemViewImage" || item_name == "ItemEditImage") {
    // Viewing and editing take the same path: the shell opens the clip's external file.
    Kvb_ShellOpen(GetClipExternalFileName(index));
  } else if (item_name == "ItemCopyImagePath") {
    CopySoloPlainTextToClipboard(GetClipExternalFileName(index));
  } else if (item_name == "ItemPasteAsFile") {
    PasteClipAsFile(index);
  } else if (item_name == "ItemPrintClip") {
    Trace("TMainForm::PrintClip " + std::to_string(index));
  }
}

}  // namespace mainwindow
