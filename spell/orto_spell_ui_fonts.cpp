// The interface language's fonts on the dialog forms.
#include "orto_spell_dialogs.h"

#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/list_box.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/rich_edit.h"
#include "platform/classlib/rich_memo.h"

namespace spell {
namespace {

template <typename... Kinds>
bool IsAnyOf(const classlib::TControl& control) {
  return (... || (dynamic_cast<const Kinds*>(&control) != nullptr));
}

// Labels, buttons, check boxes, frames, page controls and rich edits (the Office-style
// dialog's line is a rich memo) speak in the controls font.
bool TakesControlsFont(const classlib::TControl& control) {
  return IsAnyOf<classlib::TLabel, classlib::TButton, classlib::TCheckBox, classlib::TGroupBox,
                 classlib::TPageControl, classlib::TRichEdit, classlib::TRichMemo>(control);
}

// Lists, edits and combo boxes show the user's words: the text font where a dialog asks.
bool TakesTextFont(const classlib::TControl& control) {
  return IsAnyOf<classlib::TListView, classlib::TListBox, classlib::TEdit, classlib::TComboBox>(
      control);
}

}  // namespace

void TOrtoSpellDialogs::ApplyUILanguageFonts(classlib::TForm* form, bool text_fonts_for_lists) {
  if (form == nullptr) return;
  if (ParentFont) form->ParentFont = true;
  if (!UILanguageUseFonts) return;
  for (classlib::TControl* control : form->Controls()) {
    if (TakesControlsFont(*control)) {
      control->SetOwnFont(UILanguageFontControls);
    } else if (TakesTextFont(*control)) {
      control->SetOwnFont(text_fonts_for_lists ? UILanguageFontText : UILanguageFontControls);
    }
  }
}

}  // namespace spell
