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

#include "orto_dialog.h"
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
class FileDialogs;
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
  // Given, with the dialog's help context, to every dialog form the component shows.
  std::string HelpFile;
  // 0: no help, and no Help button.
  int HelpCtxSpellDialog = 0;
  int HelpCtxConfigDialog = 0;
  int HelpCtxDictionariesDialog = 0;
  int HelpCtxDictionaryEditDialog = 0;
  // The problem word in the Office-style dialog: red and bold.
  TColor DialogMisspelledWordColor = 0x0000FF;
  TFontStyles DialogMisspelledWordStyle = fsBold;

  // The application's own dialogs: when set, each replaces the default form of its request.
  std::function<void()> OnShowConfigDialog;
  std::function<void()> OnShowCustomDictionariesDialog;
  std::function<void(TCustomDictionary* dictionary)> OnShowEditCustomDictionaryDialog;
  // Supplies a form in place of the component's own.
  TOrtoDialogCreateEvent OnCreateOrtoDialog;
  // Picks one more dictionary folder before, or instead of, the desktop's folder picker.
  TBrowseForFolderEvent OnBrowseForFolder;
  // The desktop's folder picker; none: only OnBrowseForFolder can pick a folder. It must
  // outlive the component.
  desktop::FileDialogs* FolderDialogs = nullptr;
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
  // The form whose control a check runs over: OnCreateOrtoDialog is told it as the spelling
  // dialog's owner, and the dialog's window stays above its window. Read when the dialog is
  // made; null: the application's (another program's window, a hidden form). It must outlive
  // the check.
  classlib::TForm* SpellDialogOwner = nullptr;
  classlib::TViewFactory* Views() const { return views_; }
  const desktop::Screen* ScreenInfo() const { return screen_; }
  classlib::MessageLoop& Loop() const { return loop_; }

  // Fires OnCreateOrtoDialog; form stays empty without a handler.
  virtual void DoCreateOrtoDialog(classlib::TForm* owner, std::unique_ptr<classlib::TForm>& form,
                                  TOrtoDialog dialog);
  // Fires OnBrowseForFolder.
  virtual void DoBrowseForFolder(classlib::TForm* owner, desktop::FileDialogRequest& browse_info,
                                 std::string& new_folder, bool& canceled);

  // The other dialogs, shown modally. owner: the form they belong to (null: the
  // application's). An application handler (OnShow...) replaces the dialog; otherwise the form
  // comes from OnCreateOrtoDialog or is the component's own, and gets the interface fonts, the
  // controller's binding, HelpFile and the dialog's help context.
  void DoShowConfigDialog(classlib::TForm* owner = nullptr);
  void DoShowCustomDictionariesDialog(classlib::TForm* owner = nullptr);
  void DoShowEditCustomDictionaryDialog(classlib::TForm* owner, TCustomDictionary* dictionary);
  // One more dictionary folder into the configuration's list of folders the user added.
  void DoShowAddDictionaryDir(classlib::TForm* owner = nullptr);
  void ShowHelp(int help_context) {
    if (help_context != 0 && OnHelp) OnHelp(help_context);
  }

 protected:
  // Through the view factory while the dialog shows, so a test's driver answers the wait.
  void WaitForCheckEnd() override;

 private:
  class Hosting;

  // One modal dialog request: its owner, its kind for OnCreateOrtoDialog, whether its lists
  // take the text font, the dictionary its controller edits (none: null), its help context,
  // the form made when the application supplies none, and what runs after the modal show
  // while the form still exists (none: empty).
  struct TModalDialogRequest {
    classlib::TForm* owner;
    TOrtoDialog kind;
    bool text_fonts_for_lists;
    TCustomDictionary* dictionary;
    int help_context;
    std::function<std::unique_ptr<classlib::TForm>()> make_default;
    std::function<void()> after_modal;
  };
  void ShowModalDialog(const TModalDialogRequest& request);

  classlib::TViewFactory* views_;
  const desktop::Screen* screen_;
  classlib::MessageLoop& loop_;
  std::unique_ptr<Hosting> hosting_;
  // Made at the first popup; shows the suggestion menus while no handler replaces it.
  std::unique_ptr<TSpellPopupForm> popup_form_;
};

}  // namespace spell
