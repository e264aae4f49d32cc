// TSpellDialog, the classic spelling dialog: the problem word, a replacement edit filled from
// the suggestion list, and the commands. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/edit.h"
#include "spell_dialog_form.h"

namespace spell {

class TSpellDialog : public TSpellDialogForm {
 public:
  explicit TSpellDialog(classlib::TViewFactory* views,
                        classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TEdit NotFoundEdit{"NotFoundEdit", ""};
  classlib::TLabel ReplaceWithText{"ReplaceWithText"};
  classlib::TEdit ReplaceWithEdit{"ReplaceWithEdit", ""};
  std::vector<classlib::TControl*> TextColumn() override {
    return {&NotFoundText,   &NotFoundEdit,    &ReplaceWithText,
            &ReplaceWithEdit, &SuggestionsText, &SuggestionsListbox};
  }

  bool OfficeStyle() const override { return false; }
  // Without a visible Options button, Undo sits on the Options row.
  bool UndoOnOptionsRow() const { return undo_on_options_row_; }
  // The user double-clicks the problem word: it becomes the replacement.
  void NotFoundEditDblClick() { ReplaceWithEdit.SetText(NotFoundEdit.Text()); }

 protected:
  void UpdateCommandStates(bool active) override;
  void DialogControlPromptWord(const std::string& word, bool repeated) override;
  std::string PresentedWord() const override { return NotFoundEdit.Text(); }
  void IgnoreButtonClick() override;
  void ChangeButtonClick() override;
  void ChangeAllButtonClick() override;
  void AutoCorrectButtonClick() override;
  void SetStyleCaptions() override;

 private:
  void ReplaceWithEditChange();

  bool undo_on_options_row_ = false;
};

}  // namespace spell
