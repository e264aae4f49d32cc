// TSpellDialogV4, the Office-style spelling dialog: it shows the line around the problem word
// with the word coloured and lets the user edit that line in place. Editing only the word makes
// Change put the typed word in; editing outside it makes Change replace the whole line; "Undo
// &Edit" throws the edit away. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/rich_memo.h"
#include "spell_dialog_form.h"

namespace spell {

class TSpellDialogV4 : public TSpellDialogForm {
 public:
  explicit TSpellDialogV4(classlib::TViewFactory* views,
                          classlib::MessageLoop& loop = classlib::MainLoop());
  // The view goes first: it lets go of the memo it shows while the memo still exists.
  ~TSpellDialogV4() override { SetView(nullptr); }

  classlib::TRichMemo NotFoundRichEdit{"NotFoundRichEdit"};

  bool OfficeStyle() const override { return true; }
  std::vector<classlib::TControl*> TextColumn() override {
    return {&NotFoundText, &NotFoundRichEdit, &SuggestionsText, &SuggestionsListbox};
  }
  bool PromptMode() const { return prompt_mode_; }
  // 0: not edited; 1: only the word changed (EditedText is the new word); 2: the line changed
  // outside the word (EditedText is the whole line).
  int EditKind() const { return edit_kind_; }
  const std::string& EditedText() const { return edited_text_; }
  const std::string& ContextLine() const { return context_line_; }

 protected:
  void UpdateCommandStates(bool active) override;
  void DialogControlPromptWord(const std::string& word, bool repeated) override;
  std::string PresentedWord() const override { return prompted_word_; }
  void IgnoreButtonClick() override;
  void ChangeButtonClick() override;
  void ChangeAllButtonClick() override;
  void AutoCorrectButtonClick() override;
  void SetStyleCaptions() override;

 private:
  void SetPromptMode(bool on);
  void LoadContextLine();
  void NotFoundRichEditChange();
  std::string ChosenReplacement() const;

  std::string prompted_word_;
  bool setting_up_line_ = false;
  bool prompt_mode_ = false;
  std::string context_line_;
  std::string line_head_;
  std::string line_tail_;
  std::string edited_text_;
  int edit_kind_ = 0;
};

}  // namespace spell
