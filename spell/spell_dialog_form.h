// What the two spelling dialogs (Office style and classic) share: the command buttons, the
// suggestion list, the controller that binds them to the spell component, the captions and
// visibility set up once the component is bound, activation and deactivation, and the buttons
// whose commands do not depend on the style. A form lives from the first problem word of a
// check to its end. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "configuration_dialog_ctrl.h"
#include "platform/classlib/button.h"
#include "platform/classlib/command_dialog.h"
#include "platform/classlib/form.h"
#include "platform/classlib/list_box.h"

namespace spell {

class TSpellDialogForm : public classlib::TCommandDialog {
 public:
  TSpellDialogForm(std::string name, classlib::TViewFactory* views, int client_width,
                   int client_height, classlib::MessageLoop& loop);

  TConfigurationDialogCtrl DialogControl{this};
  classlib::TLabel NotFoundText{"NotFoundText"};
  classlib::TLabel SuggestionsText{"SuggestionsText"};
  classlib::TListBox SuggestionsListbox{"SuggestionsListbox"};
  classlib::TButton IgnoreButton{"IgnoreButton"};
  classlib::TButton IgnoreAllButton{"IgnoreAllButton"};
  classlib::TButton AddButton{"AddButton"};
  classlib::TButton ChangeButton{"ChangeButton"};
  classlib::TButton ChangeAllButton{"ChangeAllButton"};
  classlib::TButton AutoCorrectButton{"AutoCorrectButton"};
  classlib::TButton OptionsButton{"OptionsButton"};
  classlib::TButton UndoButton{"UndoButton"};
  classlib::TButton HelpButton{"HelpButton"};
  classlib::TButton CancelButton{"CancelButton"};

  // The control that has the focus; null for none.
  classlib::TControl* FocusedControl() const { return focused_; }
  bool RepeatedMode() const { return repeated_mode_; }
  bool WasDeactivated() const { return was_deactivated_; }
  // Whether the style is the Office one.
  virtual bool OfficeStyle() const = 0;

  // The window gained or lost activation; the view calls these. The component's hooks run
  // after the form's own handling (activation) or after it (deactivation).
  void Activate();
  void Deactivate();
  std::function<void()> OnActivateHook;
  std::function<void()> OnDeactivateHook;

  // Tells the view to show the state anew.
  void Refresh() { Changed(); }

  // The view's columns: the problem word's text, the suggestions; the commands.
  std::vector<classlib::TControl*> TextColumn() override;
  std::vector<classlib::TButton*> ButtonColumn() override;
  void ViewActivated() override { Activate(); }
  void ViewDeactivated() override { Deactivate(); }

 protected:
  // Every command control on (active) or off.
  virtual void UpdateCommandStates(bool active) = 0;
  virtual void DialogControlPromptWord(const std::string& word, bool repeated) = 0;
  // The word presented last, for presenting it again after the options dialog.
  virtual std::string PresentedWord() const = 0;
  virtual void IgnoreButtonClick() = 0;
  virtual void ChangeButtonClick() = 0;
  virtual void ChangeAllButtonClick() = 0;
  virtual void AutoCorrectButtonClick() = 0;
  // The captions that differ between the styles.
  virtual void SetStyleCaptions() = 0;

  bool CommandVisible(TSpellDialogCommand command) const {
    return HasCommand(DialogControl.GetVisibleCommands(), command);
  }
  bool CommandEnabled(TSpellDialogCommand command) const {
    return HasCommand(DialogControl.GetEnabledCommands(), command);
  }
  bool HasActiveDictionary() const { return DialogControl.GetActiveDictionary() != nullptr; }
  std::string Text(TSpellLanguageString number) const { return DialogControl.GetString(number); }
  // Focuses the control when it can take the focus.
  void FocusIfUsable(classlib::TControl& control);
  void SetRepeatedMode(bool repeated) { repeated_mode_ = repeated; }

 private:
  void DialogControlConfigurationAvailable();
  void OptionsButtonClick();

  classlib::TControl* focused_ = nullptr;
  bool repeated_mode_ = false;
  bool was_deactivated_ = false;
};

}  // namespace spell
