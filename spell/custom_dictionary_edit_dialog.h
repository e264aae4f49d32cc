// TCustomDictionaryEditDialog, the editor of one custom dictionary's added words, auto-correct
// pairs and excluded words (the word sheets), or of the session dictionary's Ignore All and
// Change All entries. It works on a dictionary it does not own; closing undoes nothing.
// GUI thread only.
#pragma once

#include "configuration_dialog_ctrl.h"
#include "platform/classlib/button.h"
#include "platform/classlib/form.h"
#include "platform/classlib/page_control.h"
#include "word_editors.h"

namespace spell {

class TCustomDictionaryEditDialog : public classlib::TForm {
 public:
  explicit TCustomDictionaryEditDialog(classlib::TViewFactory* views,
                                       classlib::MessageLoop& loop = classlib::MainLoop());

  TConfigurationDialogCtrl DialogControl{this};
  classlib::TPageControl EditCustomTabs{"EditCustomTabs"};
  classlib::TTabSheet AddedWordsSheet{"AddedWordsSheet", "", EditCustomTabs};
  classlib::TTabSheet AutoCorrectWordsSheet{"AutoCorrectWordsSheet", "", EditCustomTabs};
  classlib::TTabSheet ExcludedWordsSheet{"ExcludedWordsSheet", "", EditCustomTabs};
  TWordSheet AddedWords{TWordSheet::kIgnore, "IgnoreEdit", "IgnoreList"};
  TPairSheet AutoCorrectWords;
  TWordSheet ExcludedWords{TWordSheet::kExclude, "ExcludeEdit", "ExcludeList"};
  classlib::TButton HelpButton{"HelpButton"};
  classlib::TButton OK{"OK"};

  // The sheets' controls, for a view that lays the dialog out from them.
  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  void DictionaryAvailable();
  void ShowActiveSheet();

  classlib::TComponents components_;
};

}  // namespace spell
