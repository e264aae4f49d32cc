// TNewCustomDictionary, the prompt for the name of a new custom dictionary: one edit, OK and
// Cancel. It checks nothing; the caller takes DictionaryName, always a plain ".adu" file name.
// GUI thread only.
#pragma once

#include <string>

#include "configuration_dialog_ctrl.h"
#include "platform/classlib/button.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"

namespace spell {

class TNewCustomDictionary : public classlib::TForm {
 public:
  explicit TNewCustomDictionary(classlib::TViewFactory* views,
                                classlib::MessageLoop& loop = classlib::MainLoop());

  TConfigurationDialogCtrl DialogControl;
  classlib::TLabel EditLabel{"EditLabel"};
  classlib::TEdit NameEdit{"NameEdit", ""};
  classlib::TButton OKButton{"OKButton"};
  classlib::TButton CancelButton{"CancelButton"};

  // The label, the edit and the two buttons, for a view that lays the prompt out from them.
  const classlib::TComponents* ContentPart() override { return &components_; }

  // The typed name's file-name part with the extension ".adu".
  std::string DictionaryName() const;

 private:
  classlib::TComponents components_;
};

}  // namespace spell
