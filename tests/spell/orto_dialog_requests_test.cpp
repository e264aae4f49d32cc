// The application's hooks into the component's dialogs: a form it supplies replaces the
// component's own and still gets the fonts, the controller's binding, the help file and the help
// context; a dialog asked for from another dialog belongs to that dialog; a folder it picks (or
// its cancel) decides before the desktop's folder picker is asked.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classlib/edit_control.h"
#include "platform/classlib/form.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/message_box.h"
#include "small_engine.h"
#include "spell/custom_dictionaries_dialog.h"
#include "spell/custom_dictionary.h"
#include "spell/custom_dictionary_edit_dialog.h"
#include "spell/orto_config.h"
#include "spell/orto_spell_dialogs.h"
#include "spell/spell_config_dialog_classic.h"
#include "spell/spell_dialog_classic.h"
#include "spell/spell_dialog_office.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

using testing_support::ScriptedViews;
using testing_support::TempDir;

constexpr const char* kHelpFile = "quillvane-spelling.help";

// Drops each message box the component asks for, so a check can come to its end without waiting
// for an answer.
class SilentRequestBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string&, const std::string&, desktop::MessageBoxButtons) override {}
};

// Answers the folder picker with a scripted folder (none: the user cancels) and records what
// it was asked.
class ScriptedFolderPicker final : public desktop::FileDialogs {
 public:
  // The request is recorded before the answer is given, so a cancelled picker still counts as
  // asked.
  std::optional<std::string> Run(const desktop::FileDialogRequest& request) override {
    asked.push_back(request);
    return answer;
  }
  std::optional<std::string> answer;
  std::vector<desktop::FileDialogRequest> asked;
};

// What the supplied form held while it was shown.
struct SeenWhileShown {
  bool shown = false;
  std::string help_file;
  int help_context = 0;
  TOrtoSpellDialogs* bound_to = nullptr;
  TCustomDictionary* edited = nullptr;
  // Set as soon as one control of the form carries a font of its own.
  bool own_fonts = false;
};

// Member order matters here: spell_ takes the address of views_ and so comes after it, as
// scoped_boxes_ comes after the presenter it installs. Destruction runs the other way round, with
// the temporary folder going last.
class OrtoDialogRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ConfigureSmallEngine(spell_, dir_.str());
    // Without synchronous checking CheckWindowControl returns while the spelling dialog is still
    // open, which lets a test fetch the dialog with SpellDialog() and click its buttons.
    spell_.SetSynchronousCheck(false);
    spell_.HelpFile = kHelpFile;
    // Four different numbers, so a form given the context of another dialog fails its test.
    spell_.HelpCtxSpellDialog = 11;
    spell_.HelpCtxConfigDialog = 12;
    spell_.HelpCtxDictionariesDialog = 13;
    spell_.HelpCtxDictionaryEditDialog = 14;
    // With interface fonts on, the controls of a form receive fonts of their own; the tests look
    // for that with OwnFont().
    spell_.UILanguageUseFonts = true;
    spell_.UILanguageFontControls = {"DejaVu Serif", 11, fpVariable, fsBold, clWindowText};
    memo_.SetClientOriginOnScreen({100, 100});
  }

  // Runs the loop until it reports nothing more to do. Tests call it after a click that ends or
  // advances a check, so that work the click has posted is done before their local variables,
  // which the handlers capture by reference, go out of scope.
  void HandleMessages() {
    while (classlib::MainLoop().ProcessMessages()) {
    }
  }

  TempDir dir_;
  ScriptedViews views_;
  TOrtoSpellDialogs spell_{&views_, nullptr};
  classlib::TEditControl memo_;
  SilentRequestBoxes boxes_;
  desktop::ScopedMessageBoxPresenter scoped_boxes_{boxes_};
};

// Each row goes through the same path: the show call asks the hook, the hook builds a form, the
// component sets it up and shows it, and the form's script notes what it finds. The checks after
// the call compare those notes with the row.
TEST_F(OrtoDialogRequestsTest, ASuppliedModalFormReplacesTheComponentsOwnAndIsSetUpAlike) {
  struct Row {
    const char* name;
    TOrtoDialog kind;
    const char* form_name;
    int help_context;
    bool edits_dictionary;
  };
  // The form names double as script keys. The first row supplies TSpellCheckConfigDialog, where
  // the component would have shown TSpellCheckConfigDialogV4, so the name alone tells the two
  // apart.
  const Row rows[] = {
      {"options (the classic form while the Office style is set)", adSpellConfigurationDialog,
       "TSpellCheckConfigDialog", 12, false},
      {"custom dictionaries", adSpellCustomDictionariesDialog, "TCustomDictionariesDialog", 13,
       false},
      {"one custom dictionary", adSpellCustomDictionaryEditDialog, "TCustomDictionaryEditDialog",
       14, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Names and scripts left from the row before would spoil the comparison of the shown forms,
    // and an old script would refer to variables that are gone.
    views_.shown.clear();
    views_.scripts.clear();
    std::vector<TOrtoDialog> asked;
    classlib::TForm* supplied = nullptr;
    // Assigned anew for each row because it captures that row's variables by reference.
    spell_.OnCreateOrtoDialog = [&](TOrtoSpellDialogs& sender, classlib::TForm* owner,
                                    TOrtoDialog dialog, std::unique_ptr<classlib::TForm>& form) {
      EXPECT_EQ(&sender, &spell_);
      EXPECT_EQ(owner, nullptr);
      asked.push_back(dialog);
      switch (dialog) {
        case adSpellConfigurationDialog:
          form = std::make_unique<TSpellCheckConfigDialog>(&views_);
          break;
        case adSpellCustomDictionariesDialog:
          form = std::make_unique<TCustomDictionariesDialog>(&views_);
          break;
        case adSpellCustomDictionaryEditDialog:
          form = std::make_unique<TCustomDictionaryEditDialog>(&views_);
          break;
        default:
          break;
      }
      // Keeps a plain pointer for comparison only; the component takes over the form itself
      // through the unique_ptr.
      supplied = form.get();
    };
    SeenWhileShown seen;
    // The form exists only once the hook ran: watch by the pointer the hook keeps.
    views_.scripts[row.form_name] = [&](classlib::TForm& form) {
      // A form with the expected name that the hook did not make is cancelled without a note, so
      // seen.shown stays false and the test fails.
      if (&form != supplied) return classlib::mrCancel;
      seen.shown = true;
      seen.help_file = form.HelpFile;
      seen.help_context = form.HelpContext;
      for (classlib::TControl* control : form.Controls()) {
        if (control->OwnFont().has_value()) seen.own_fonts = true;
      }
      TConfigurationDialogCtrl* control = nullptr;
      // The three form classes each have a DialogControl member but are reached here as a plain
      // TForm, so the cast that succeeds tells which one to read.
      if (auto* options = dynamic_cast<TSpellCheckConfigDialog*>(&form)) {
        control = &options->DialogControl;
      } else if (auto* list = dynamic_cast<TCustomDictionariesDialog*>(&form)) {
        control = &list->DialogControl;
      } else if (auto* edit = dynamic_cast<TCustomDictionaryEditDialog*>(&form)) {
        control = &edit->DialogControl;
      }
      if (control != nullptr) {
        seen.bound_to = control->SpellComponent();
        seen.edited = control->EditedDictionary();
      }
      return classlib::mrCancel;
    };
    // The calls return only after the script has answered mrCancel, so everything in seen is
    // filled in by the time it is checked.
    switch (row.kind) {
      case adSpellConfigurationDialog:
        spell_.DoShowConfigDialog();
        break;
      case adSpellCustomDictionariesDialog:
        spell_.DoShowCustomDictionariesDialog();
        break;
      default:
        spell_.DoShowEditCustomDictionaryDialog(nullptr, &spell_.InternalDictionary());
        break;
    }
    EXPECT_EQ(asked, std::vector<TOrtoDialog>{row.kind});
    // Only the supplied form was shown: no default form came up.
    EXPECT_EQ(views_.shown, std::vector<std::string>{row.form_name});
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.help_file, kHelpFile);
    EXPECT_EQ(seen.help_context, row.help_context);
    EXPECT_EQ(seen.bound_to, &spell_);
    // Only the edit dialog is given a dictionary; for the two other forms the controller has to
    // report none.
    EXPECT_EQ(seen.edited, row.edits_dictionary ? &spell_.InternalDictionary() : nullptr);
    EXPECT_TRUE(seen.own_fonts);
  }
}

// The hook notes the request but leaves the form pointer empty, which is how an application
// declines. The component then builds its own form and gives it the same help file and context.
TEST_F(OrtoDialogRequestsTest, WithoutASuppliedFormTheComponentShowsItsOwnWithTheHelpSettings) {
  std::vector<TOrtoDialog> asked;
  spell_.OnCreateOrtoDialog = [&](TOrtoSpellDialogs&, classlib::TForm*, TOrtoDialog dialog,
                                  std::unique_ptr<classlib::TForm>&) { asked.push_back(dialog); };
  std::string help_file;
  // Starts at -1, so neither a script that never ran nor a form left at context 0 could pass for
  // 13.
  int help_context = -1;
  views_.scripts["TCustomDictionariesDialog"] = [&](classlib::TForm& form) {
    help_file = form.HelpFile;
    help_context = form.HelpContext;
    return classlib::mrCancel;
  };
  spell_.DoShowCustomDictionariesDialog();
  EXPECT_EQ(asked, std::vector<TOrtoDialog>{adSpellCustomDictionariesDialog});
  EXPECT_EQ(views_.shown, std::vector<std::string>{"TCustomDictionariesDialog"});
  EXPECT_EQ(help_file, kHelpFile);
  EXPECT_EQ(help_context, 13);
}

// OnShowCustomDictionariesDialog takes the place of the whole dialog: with it set, no form is
// requested from the hook and none is shown.
TEST_F(OrtoDialogRequestsTest, AnApplicationsOwnDialogHandlerLeavesTheHookUnasked) {
  int asked = 0;
  spell_.OnCreateOrtoDialog = [&](TOrtoSpellDialogs&, classlib::TForm*, TOrtoDialog,
                                  std::unique_ptr<classlib::TForm>&) { ++asked; };
  int own = 0;
  spell_.OnShowCustomDictionariesDialog = [&] { ++own; };
  spell_.DoShowCustomDictionariesDialog();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(views_.shown.empty());
}

// Opens the options by a click in a live spelling dialog, so the hook is asked twice: first for
// the spelling dialog, which has no owner, then for the options with the spelling dialog as owner.
TEST_F(OrtoDialogRequestsTest, TheOptionsOpenedFromTheSpellingDialogBelongToIt) {
  std::vector<TOrtoDialog> asked;
  std::vector<classlib::TForm*> owners;
  spell_.OnCreateOrtoDialog = [&](TOrtoSpellDialogs&, classlib::TForm* owner, TOrtoDialog dialog,
                                  std::unique_ptr<classlib::TForm>&) {
    asked.push_back(dialog);
    owners.push_back(owner);
  };
  memo_.SetText("The dgo");
  spell_.CheckWindowControl(memo_, scmWholeText);
  TSpellDialogForm* dialog = spell_.SpellDialog();
  // The check has stopped at "dgo" and waits, so the dialog has to exist at this point.
  ASSERT_NE(dialog, nullptr);
  // The component's own spelling dialog, with the help settings of a form it made.
  EXPECT_EQ(dialog->Name(), "TSpellDialogV4");
  EXPECT_EQ(dialog->HelpFile, kHelpFile);
  EXPECT_EQ(dialog->HelpContext, 11);
  // The options form's window stays above the spelling dialog's while it shows.
  classlib::TForm* options_above = nullptr;
  // Has to be in place before the click on Options, since that click shows the form and needs an
  // answer to close it.
  views_.scripts["TSpellCheckConfigDialogV4"] = [&](classlib::TForm& form) {
    options_above = form.PopupParent;
    return classlib::mrCancel;
  };
  dialog->OptionsButton.Click();
  EXPECT_EQ(asked, (std::vector<TOrtoDialog>{adSpellDialog, adSpellConfigurationDialog}));
  EXPECT_EQ(owners, (std::vector<classlib::TForm*>{nullptr, dialog}));
  EXPECT_EQ(options_above, dialog);
  // The spelling dialog is open as well but does not appear in this list; the one entry is the
  // options form.
  EXPECT_EQ(views_.shown, std::vector<std::string>{"TSpellCheckConfigDialogV4"});
  // Ends the check while dialog, asked and owners are still in scope.
  dialog->CancelButton.Click();
  HandleMessages();
}

// The spelling dialog of a check over a form's control belongs to that form: the supplying
// handler is told so, and the dialog's window, the component's or the application's, stays
// above the form's.
TEST_F(OrtoDialogRequestsTest, TheSpellingDialogBelongsToTheFormTheApplicationNames) {
  // Runs once with the hook declining and once with it supplying a form; the owner and the window
  // order must come out the same both times.
  for (const bool supply : {false, true}) {
    SCOPED_TRACE(supply ? "the application's form" : "the component's form");
    classlib::TForm owner("OwnerForm", &views_);
    spell_.SpellDialogOwner = &owner;
    classlib::TForm* told = nullptr;
    spell_.OnCreateOrtoDialog = [&](TOrtoSpellDialogs&, classlib::TForm* asked_owner,
                                    TOrtoDialog dialog, std::unique_ptr<classlib::TForm>& form) {
      // Requests for other kinds are left alone, so told can only hold the owner of the spelling
      // dialog.
      if (dialog != adSpellDialog) return;
      told = asked_owner;
      if (supply) form = std::make_unique<TSpellDialog>(&views_);
    };
    memo_.SetText("The dgo");
    spell_.CheckWindowControl(memo_, scmWholeText);
    TSpellDialogForm* dialog = spell_.SpellDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(told, &owner);
    EXPECT_EQ(dialog->PopupParent, &owner);
    dialog->CancelButton.Click();
    HandleMessages();
    // The owner form dies at the end of each pass, so the component must stop pointing to it
    // first. The check has been cancelled and its messages handled by then.
    spell_.SpellDialogOwner = nullptr;
  }
}

// Carries a correction right through a supplied form: the dialog offers "dog" for "dgo", and the
// click on Change writes it into the memo.
TEST_F(OrtoDialogRequestsTest, ASuppliedSpellingDialogPresentsTheWords) {
  classlib::TForm* supplied = nullptr;
  spell_.OnCreateOrtoDialog = [&](TOrtoSpellDialogs&, classlib::TForm*, TOrtoDialog dialog,
                                  std::unique_ptr<classlib::TForm>& form) {
    if (dialog != adSpellDialog) return;
    form = std::make_unique<TSpellDialog>(&views_);
    supplied = form.get();
  };
  // With the Office style set, the component's own dialog would be another class, so finding a
  // TSpellDialog below means that the supplied one is in use.
  ASSERT_EQ(spell_.DialogTypeSpelling, sdOffice);
  memo_.SetText("The dgo");
  spell_.CheckWindowControl(memo_, scmWholeText);
  auto* dialog = dynamic_cast<TSpellDialog*>(spell_.SpellDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog, supplied);
  EXPECT_EQ(dialog->NotFoundEdit.Text(), "dgo");
  EXPECT_EQ(dialog->ReplaceWithEdit.Text(), "dog");
  // The application's form keeps its own help settings, and takes the interface fonts.
  EXPECT_TRUE(dialog->HelpFile.empty());
  EXPECT_TRUE(dialog->ChangeButton.OwnFont().has_value());
  dialog->ChangeButton.Click();
  HandleMessages();
  EXPECT_EQ(memo_.Text(), "The dog");
}

// The hook answers with a dictionaries form, which cannot present words. The check refuses it with
// an exception that reaches the caller of CheckWindowControl.
TEST_F(OrtoDialogRequestsTest, ASuppliedSpellingDialogMustBeOne) {
  spell_.OnCreateOrtoDialog = [&](TOrtoSpellDialogs&, classlib::TForm*, TOrtoDialog,
                                  std::unique_ptr<classlib::TForm>& form) {
    form = std::make_unique<TCustomDictionariesDialog>(&views_);
  };
  memo_.SetText("The dgo");
  EXPECT_THROW(spell_.CheckWindowControl(memo_, scmWholeText), std::invalid_argument);
}

// The order of decision is handler first, then picker. A handler that returns a folder or sets
// canceled settles the matter; one that does neither passes the question on, as if there were no
// handler.
TEST_F(OrtoDialogRequestsTest, TheFolderHandlerDecidesBeforeTheDesktopsPicker) {
  struct Row {
    const char* name;
    bool handler;
    std::string handler_folder;
    bool handler_cancels;
    std::optional<std::string> picker_answer;
    // Expected number of picker calls, as yes or no. In the first two rows the picker has an
    // answer ready that must not be used.
    bool picker_asked;
    std::vector<std::string> added;
  };
  const Row rows[] = {
      {"the handler picks", true, "/dicts/from-handler", false, "/dicts/picker", false,
       {"/dicts/from-handler"}},
      {"the handler cancels", true, "", true, "/dicts/picker", false, {}},
      {"the handler leaves it to the picker", true, "", false, "/dicts/picker", true,
       {"/dicts/picker"}},
      {"no handler, the picker answers", false, "", false, "/dicts/picker", true,
       {"/dicts/picker"}},
      {"no handler, the user cancels the picker", false, "", false, std::nullopt, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // A new component for each row, so folders added by one row are not in the list the next row
    // checks.
    TOrtoSpellDialogs spell(&views_, nullptr);
    testing::ConfigureSmallEngine(spell, dir.str());
    ScriptedFolderPicker picker;
    picker.answer = row.picker_answer;
    spell.FolderDialogs = &picker;
    std::string title_seen;
    if (row.handler) {
      spell.OnBrowseForFolder = [&](TOrtoSpellDialogs& sender, classlib::TForm* owner,
                                    desktop::FileDialogRequest& browse_info,
                                    std::string& new_folder, bool& canceled) {
        EXPECT_EQ(&sender, &spell);
        EXPECT_EQ(owner, nullptr);
        // On entry the folder is empty and canceled is false, so a handler that changes nothing
        // has the meaning "not decided".
        EXPECT_TRUE(new_folder.empty());
        EXPECT_FALSE(canceled);
        title_seen = browse_info.title;
        new_folder = row.handler_folder;
        canceled = row.handler_cancels;
      };
    }
    spell.DoShowAddDictionaryDir();
    if (row.handler) {
      EXPECT_EQ(title_seen, "Select a folder containing dictionaries...");
    }
    // Stops the test on a wrong count, because the lines below index the first request.
    ASSERT_EQ(picker.asked.size(), row.picker_asked ? 1u : 0u);
    if (row.picker_asked) {
      EXPECT_EQ(picker.asked[0].kind, desktop::FileDialogKind::kFolder);
      EXPECT_EQ(picker.asked[0].title, "Select a folder containing dictionaries...");
    }
    // The new folder ends up in the configuration's list of added paths; after a cancel that list
    // stays empty.
    EXPECT_EQ(spell.Config().GetNewPaths(), row.added);
  }
}

}  // namespace
}  // namespace spell
