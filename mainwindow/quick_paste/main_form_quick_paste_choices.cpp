// TMainForm's side of the quick-paste host: the host made at first use, and what the per-clip
// choices do to the clip they were opened for (ChoicesClipIndex).
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {

TFormQuickPaste& TMainForm::FormQuickPaste() {
  if (form_quick_paste_) return *form_quick_paste_;
  form_quick_paste_ = std::make_unique<TFormQuickPaste>(Views(), Loop());
  // A right click on a clip of either quick-paste menu opens that clip's choices.
  form_quick_paste_->QuickPopupMenu.OnItemRightClick = [this](classlib::TMenuItem& item) {
    WMTB2RightClick(&item);
  };
  TBPopupMenuTrayQuickPaste.OnItemRightClick = form_quick_paste_->QuickPopupMenu.OnItemRightClick;
  // Both menus show the program icons and thumbnails their clip items name.
  form_quick_paste_->QuickPopupMenu.ImageLists = [this](const std::string& images) {
    return MenuImageList(images);
  };
  TBPopupMenuTrayQuickPaste.ImageLists = form_quick_paste_->QuickPopupMenu.ImageLists;
  TQuickPasteChoicesMenu& choices = form_quick_paste_->Choices;
  choices.OnCommand = [this](const std::string& name) { QuickPasteChoiceCommand(name); };
  choices.OnTemplateItem = [this](int tag) {
    if (tag == kQuickTemplateTag) {
      PasteClipByIndex(ChoicesClipIndex, false, false, true, "", true);
      return;
    }
    const auto name =
        TQuickPasteChoicesMenu::TemplateNameOfTag(options_->MemoPasteTemplates.Lines(), tag);
    if (name) PasteClipByIndex(ChoicesClipIndex, false, false, false, *name, true);
  };
  return *form_quick_paste_;
}

void TMainForm::QuickPasteChoiceCommand(const std::string& item_name) {
  const std::int32_t index = ChoicesClipIndex;
  if (item_name == "ItemClipChoice_MarkFavorite") {
    AddClipToFavorites(index);
  } else if (item_name == "ItemClipChoice_StackStart") {
    SetStackMarker(index, false);
  } else if (item_name == "ItemClipChoice_DeleteClip") {
    Store()->DeleteClipByIndex(index);
  } else if (item_name == "ItemPastePlaintext") {
    PasteClipByIndex(index, true, false, false, "", true);
  } else if (item_name == "ItemPasteUsingSendkeys") {
    PasteClipByIndex(index, false, true, false, "", true);
  } else if (item_name == "ItemClipChoice_ViewClip") {
    ViewExternalFile(GetClipExternalFileName(index));
  } else if (item_name == "ItemClipChoice_EditExternalClip") {
    EditExternalFile(GetClipExternalFileName(index));
  } else if (item_name == "ItemClipChoice_CopyExternalClipPath") {
    CopySoloPlainTextToClipboard(GetClipExternalFileName(index));
  } else if (item_name == "TBXItemPasteAsFile") {
    PasteClipAsFile(index);
  } else if (item_name == "ItemClipChoice_PrintClip") {
    PrintClipByIndex(index, "");
  } else if (item_name == "ItemClipChoice_Cancel") {
    // Back to the quick-paste menu: the running popup loop shows it again.
    QuickPopupMenuName = kQuickPopMenuName;
    ShowQuickPopupAgain = true;
  }
}

}  // namespace mainwindow
