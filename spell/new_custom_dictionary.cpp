// The new-dictionary prompt: captions once the spell component is bound, and the name rule.
#include "new_custom_dictionary.h"

#include "spell_files.h"

#include <initializer_list>

namespace spell {

TNewCustomDictionary::TNewCustomDictionary(classlib::TViewFactory* views,
                                           classlib::MessageLoop& loop)
    : TForm("TNewCustomDictionary", views, loop) {
  Placement.Width = 231;
  Placement.Height = 102;
  // The label introduces the edit; OK and Cancel, side by side, close the prompt.
  for (classlib::TControl* control : {static_cast<classlib::TControl*>(&EditLabel),
                                      static_cast<classlib::TControl*>(&NameEdit),
                                      static_cast<classlib::TControl*>(&OKButton),
                                      static_cast<classlib::TControl*>(&CancelButton)}) {
    components_.Add(*control);
  }
  EditLabel.FocusControl = &NameEdit;
  CancelButton.SetBeside(&OKButton);
  OKButton.Default = true;
  CancelButton.Cancel = true;
  OKButton.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrOk;
    Hide();
  };
  CancelButton.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrCancel;
    Hide();
  };
  DialogControl.OnConfigurationAvailable = [this] {
    SetCaption(DialogControl.GetString(lsNewCustomTitle));
    EditLabel.SetCaption(DialogControl.GetString(lsDlgNewCustom));
    OKButton.SetCaption(DialogControl.GetString(lsDlgOK));
    CancelButton.SetCaption(DialogControl.GetString(lsDlgCancel));
  };
}

std::string TNewCustomDictionary::DictionaryName() const {
  return CustomDictionaryFileName(NameEdit.Text());
}

}  // namespace spell
