// TOrtoSpellDialogs, the spell component with its user interface: it answers the engine's
// requests for dialogs with forms (the spelling dialog in the Office style or the classic one),
// places the spelling dialog by the remembered position or off the checked control, keeps it
// off the problem word, resumes the check when the user comes back to it, shows the end
// message, and carries the settings the dialogs read (command sets, options offered, help
// contexts, colours). GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "orto_spell_base.h"
#include "platform/classlib/color.h"
#include "platform/classlib/font.h"
#include "platform/classlib/message_loop.h"
#include "spell_dialog_command.h"

namespace classlib {
class TForm;
class TViewFactory;
}
namespace desktop {
class Screen;
}

namespace spell {

class TSpellDialogForm;
class TSpellPopupForm;

enum TSpellDialogType { sdOrto = 0, sdOffice = 1 };

class TOrtoSpellDialogs : public TOrtoSpellBase {
 public:
  // The factory shows the forms (none: they run headless); the screen gives the work areas the
  // dialog is kept in (none: no placement); the forms live on the loop. All three must outlive
  // the component.
  TOrtoSpellDialogs(classlib::TViewFactory* views, const desktop::Screen* screen,
                    classlib::MessageLoop& loop = classlib::MainLoop());
  ~TOrtoSpellDialogs() override;

  // A language without the Office-style texts switches both dialog types to the classic
  // dialogs; no language switches them back.
  void SetUILanguage(TSpellLanguageType language) override;

  // The interface language's fonts: UILanguageFontControls for labels, buttons, check boxes,
  // frames, page controls and the rich edit, UILanguageFontText for lists, edits and combo
  // boxes of the dialogs that ask for it. They reach the dialogs only while UILanguageUseFonts
  // is set; a font in a script the language needs is the application's choice.
  TFont UILanguageFontControls;
  TFont UILanguageFontText;
  bool UILanguageUseFonts = false;
  // Every dialog form gets ParentFont.
  bool ParentFont = false;
  // Gives a dialog form ParentFont when asked, then, while UILanguageUseFonts is set, gives
  // its controls the interface fonts: lists, edits and combo boxes the text font when
  // text_fonts_for_lists, else the controls font. Nothing for a null form.
  virtual void ApplyUILanguageFonts(classlib::TForm* form, bool text_fonts_for_lists);

  TSpellDialogType DialogTypeSpelling = sdOffice;
  TSpellDialogType DialogTypeConfiguration = sdOffice;
  TSpellDialogCommands CommandsVisible =
      kAllSpellDialogCommands & ~CommandBit(sdcConfigEditDictionaryButton);
  TSpellDialogCommands CommandsEnabled =
      kAllSpellDialogCommands & ~CommandBit(sdcConfigEditDictionaryButton);
  TSpellOptions ConfigAvailableOptions =
      OptionBit(soLiveSpelling) | OptionBit(soLiveCorrect) | OptionBit(soUpcase) |
      OptionBit(soNumbers) | OptionBit(soHTML) | OptionBit(soInternet) | OptionBit(soQuoted) |
      OptionBit(soAbbreviations) | OptionBit(soPrimaryOnly) | OptionBit(soRepeated) |
      OptionBit(soDUalCaps);
  std::string ConfigUserOption[4];
  // 0: no help, and no Help button.
  int HelpCtxSpellDialog = 0;
  int HelpCtxConfigDialog = 0;
  int HelpCtxDictionariesDialog = 0;
  int HelpCtxDictionaryEditDialog = 0;
  // The problem word in the Office-style dialog: red and bold.
  TColor DialogMisspelledWordColor = 0x0000FF;
  bool DialogMisspelledWordBold = true;

  // The application's own dialogs: when set, each replaces the default form of its request.
  std::function<void()> OnShowConfigDialog;
  std::function<void()> OnShowCustomDictionariesDialog;
  std::function<void(TCustomDictionary* dictionary)> OnShowEditCustomDictionaryDialog;
  // Picks one more dictionary folder; empty when the user cancels.
  std::function<std::string()> OnBrowseForFolder;
  // The pages the options dialog's links open (macros allowed); empty: the link does nothing.
  std::string URLEditDictionaries;
  std::string URLDownloadDictionaries;
  // Opens a web address; unset, the desktop's opener does.
  std::function<bool(const std::string& address)> OnOpenAddress;
  bool OpenAddress(const std::string& address) const;
  // Asked with Yes and No buttons; without a handler the answer is Yes.
  std::function<bool(const std::string& text, const std::string& caption)> OnAskYesNo;
  // Shows help for a help context.
  std::function<void(int help_context)> OnHelp;

  // The spelling dialog while a check shows it; null otherwise.
  TSpellDialogForm* SpellDialog() const;
  classlib::TViewFactory* Views() const { return views_; }
  const desktop::Screen* ScreenInfo() const { return screen_; }
  classlib::MessageLoop& Loop() const { return loop_; }

  // The other dialogs.
  void DoShowConfigDialog();
  void DoShowCustomDictionariesDialog();
  void DoShowEditCustomDictionaryDialog(TCustomDictionary* dictionary);
  void DoShowAddDictionaryDir();
  void ShowHelp(int help_context) {
    if (help_context != 0 && OnHelp) OnHelp(help_context);
  }

 protected:
  // Through the view factory while the dialog shows, so a test's driver answers the wait.
  void WaitForCheckEnd() override;

 private:
  class Hosting;

  classlib::TViewFactory* views_;
  const desktop::Screen* screen_;
  classlib::MessageLoop& loop_;
  std::unique_ptr<Hosting> hosting_;
  // Made at the first popup; shows the suggestion menus while no handler replaces it.
  std::unique_ptr<TSpellPopupForm> popup_form_;
};

}  // namespace spell
