// The interface fonts on the dialogs the spell component makes: with UILanguageUseFonts set,
// each control takes the controls font or the text font by its kind (lists, edits and combo
// boxes take the text font only in the dialogs that ask for it); without it every control
// keeps its container's font. ParentFont reaches the form either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/control.h"
#include "platform/classlib/edit_control.h"
#include "platform/classlib/form.h"
#include "platform/desktop/message_box.h"
#include "small_engine.h"
#include "spell/custom_dictionary.h"
#include "spell/orto_spell_dialogs.h"
#include "spell/spell_dialog_form.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

using testing_support::ScriptedViews;
using testing_support::TempDir;

// Differs from TextFont() in face, size, pitch and style, so a control that was given the wrong
// one of the two cannot compare equal by accident. Only the colour is the same.
TFont ControlsFont() { return {"DejaVu Serif", 11, fpVariable, fsBold, clWindowText}; }
TFont TextFont() { return {"DejaVu Sans Mono", 12, fpFixed, fsItalic, clWindowText}; }

// kOwnerFont means ParentFont is on and the control has no font of its own; the other two mean
// ParentFont is off and the control's own font equals ControlsFont() or TextFont().
enum class Expect { kOwnerFont, kControlsFont, kTextFont };

// One row of a table: a control, found by its Name(), and the font it must show. ExpectFonts turns
// the row into checks.
struct ControlExpectation {
  const char* control;
  Expect font;
};

// Swallows each message box. Show returns at once, so a box raised during a test neither appears
// nor waits for an answer.
class NoBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string&, const std::string&, desktop::MessageBoxButtons) override {}
};

// What a form's controls show, by name; a name the form lacks is reported.
void ExpectFonts(classlib::TForm& form, const std::vector<ControlExpectation>& expected) {
  for (const ControlExpectation& row : expected) {
    SCOPED_TRACE(row.control);
    classlib::TControl* found = nullptr;
    for (classlib::TControl* control : form.Controls()) {
      // The search does not stop at a match, so if two controls shared a name the later one would
      // be checked.
      if (control->Name() == row.control) found = control;
    }
    // A fatal failure leaves only this helper: the remaining rows of the table go unchecked, while
    // the calling test carries on.
    ASSERT_NE(found, nullptr) << "no such control";
    switch (row.font) {
      case Expect::kOwnerFont:
        EXPECT_TRUE(found->ParentFont());
        // ParentFont alone would not be enough. The control must also hold no font, or a leftover
        // one could hide behind the flag.
        EXPECT_FALSE(found->OwnFont().has_value());
        break;
      case Expect::kControlsFont:
        EXPECT_FALSE(found->ParentFont());
        // OwnFont() is optional, and an empty optional never equals a font, so this also fails
        // when the control was given none.
        EXPECT_EQ(found->OwnFont(), ControlsFont());
        break;
      case Expect::kTextFont:
        EXPECT_FALSE(found->ParentFont());
        EXPECT_EQ(found->OwnFont(), TextFont());
        break;
    }
  }
}

// Holds a component with both interface fonts set but UILanguageUseFonts left for each test to
// choose. Members are destroyed in reverse order, so the directory and the views outlive the
// component that uses them, and boxes_ outlives the scope that installed it.
class SpellDialogFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ConfigureSmallEngine(spell_, dir_.str());
    // With synchronous checking off, CheckWindowControl returns while the dialog is still open,
    // which lets the test inspect the form.
    spell_.SetSynchronousCheck(false);
    spell_.UILanguageFontControls = ControlsFont();
    spell_.UILanguageFontText = TextFont();
    memo_.SetClientOriginOnScreen({100, 100});
  }

  TempDir dir_;
  ScriptedViews views_;
  TOrtoSpellDialogs spell_{&views_, nullptr};
  classlib::TEditControl memo_;
  NoBoxes boxes_;
  desktop::ScopedMessageBoxPresenter scoped_boxes_{boxes_};
};

constexpr Expect kOwner = Expect::kOwnerFont;
constexpr Expect kControls = Expect::kControlsFont;
constexpr Expect kText = Expect::kTextFont;

// Starts a real check in each language and inspects the dialog that opens. The language decides
// which form appears, use_fonts decides the controls' fonts, and parent_font must reach the form
// without changing what its controls show.
TEST_F(SpellDialogFontsTest, TheSpellingDialogTakesTheLanguagesFontsOnlyWhenAsked) {
  struct Row {
    const char* name;
    TSpellLanguageType language;
    bool use_fonts;
    bool parent_font;
    const char* form;
    std::vector<ControlExpectation> controls;
  };
  // Shared by the Russian and Hebrew rows, which differ in parent_font: the controls' fonts must
  // come out the same either way.
  const std::vector<ControlExpectation> office_with_fonts = {
      {"NotFoundText", kControls},     {"NotFoundRichEdit", kControls},
      {"SuggestionsText", kControls},  {"SuggestionsListbox", kText},
      {"IgnoreButton", kControls},     {"CancelButton", kControls},
  };
  const Row rows[] = {
      {"Russian with the fonts: the Office-style dialog", ltRussian, true, true, "TSpellDialogV4",
       office_with_fonts},
      {"Hebrew with the fonts, the form keeping its own", ltHebrew, true, false, "TSpellDialogV4",
       office_with_fonts},
      {"Czech with the fonts: the classic dialog's edits take the text font", ltCzech, true, true,
       "TSpellDialog",
       {{"NotFoundText", kControls},
        {"NotFoundEdit", kText},
        {"ReplaceWithText", kControls},
        {"ReplaceWithEdit", kText},
        {"SuggestionsListbox", kText},
        {"ChangeButton", kControls}}},
      {"Russian without the fonts", ltRussian, false, true, "TSpellDialogV4",
       {{"NotFoundText", kOwner},
        {"NotFoundRichEdit", kOwner},
        {"SuggestionsListbox", kOwner},
        {"IgnoreButton", kOwner}}},
      {"Polish without the fonts: the classic dialog", ltPolish, false, false, "TSpellDialog",
       {{"NotFoundEdit", kOwner}, {"ReplaceWithEdit", kOwner}, {"ChangeButton", kOwner}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // Each row needs a new component, because a switch to the classic dialogs lasts. After the
    // Czech row a shared one would show the classic form for Russian too, and the fourth row
    // expects "TSpellDialogV4".
    TOrtoSpellDialogs spell(&views_, nullptr);
    testing::ConfigureSmallEngine(spell, dir.str());
    spell.SetSynchronousCheck(false);
    spell.UILanguageFontControls = ControlsFont();
    spell.UILanguageFontText = TextFont();
    spell.UILanguageUseFonts = row.use_fonts;
    spell.ParentFont = row.parent_font;
    spell.SetUILanguage(row.language);
    // "dgo" is the problem word that makes the check stop and open the dialog.
    memo_.SetText("The dgo");
    spell.CheckWindowControl(memo_, scmWholeText);
    TSpellDialogForm* dialog = spell.SpellDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Name(), row.form);
    EXPECT_EQ(dialog->ParentFont, row.parent_font);
    ExpectFonts(*dialog, row.controls);
    dialog->CancelButton.Click();
    // Canceling only releases the form; it goes when the loop handles its messages. That has to
    // happen before this row's component and directory are destroyed at the end of the iteration.
    while (classlib::MainLoop().ProcessMessages()) {
    }
  }
}

// The modal dialogs: the options dialogs and the dictionaries dialog give their lists, edits
// and combo boxes the controls font; the dictionary edit dialog gives them the text font.
TEST_F(SpellDialogFontsTest, TheModalDialogsChooseTheFontOfTheirListsAsTheyAsk) {
  struct Row {
    const char* name;
    TSpellLanguageType language;
    bool use_fonts;
    const char* form;
    // A plain function pointer is enough because the lambdas below capture nothing; the component
    // comes in as the argument.
    void (*show)(TOrtoSpellDialogs& spell);
    std::vector<ControlExpectation> controls;
  };
  const auto options = [](TOrtoSpellDialogs& spell) { spell.DoShowConfigDialog(); };
  const auto dictionaries = [](TOrtoSpellDialogs& spell) { spell.DoShowCustomDictionariesDialog(); };
  const auto edit = [](TOrtoSpellDialogs& spell) {
    spell.DoShowEditCustomDictionaryDialog(nullptr, &spell.InternalDictionary());
  };
  // The order matters, since all rows share spell_. The Office-style rows come before Danish,
  // whose switch to the classic dialogs would stay in force for the rows after it.
  const Row rows[] = {
      {"Office-style options, German", ltGerman, true, "TSpellCheckConfigDialogV4", options,
       {{"LanguageSelectLabel", kControls},
        {"LanguageSelectCombo", kControls},
        {"AdditionalDictionariesList", kControls},
        {"QuotedLineEdit", kControls},
        {"LanguageSettingsGroupBox", kControls},
        {"OptionsTabs", kControls},
        {"LiveSpellCheckbox", kControls},
        {"SpellingErrorsEdit", kControls},
        {"LearningLabel", kControls}}},
      {"Office-style options without the fonts", ltGerman, false, "TSpellCheckConfigDialogV4",
       options,
       {{"LanguageSelectCombo", kOwner}, {"OK", kOwner}, {"LiveSpellCheckbox", kOwner}}},
      {"Classic options, Danish", ltDanish, true, "TSpellCheckConfigDialog", options,
       {{"MainDictionaries", kControls},
        {"CustomCombo", kControls},
        {"CustomLabel", kControls},
        {"ResetButton", kControls}}},
      {"Custom dictionaries, French", ltFrench, true, "TCustomDictionariesDialog", dictionaries,
       {{"CustomDictionaries", kControls}, {"NewButton", kControls}}},
      {"Dictionary edit, Spanish: its lists and edits take the text font", ltSpanish, true,
       "TCustomDictionaryEditDialog", edit,
       {{"EditCustomTabs", kControls},
        {"OK", kControls},
        {"ReplaceEdit", kText},
        {"WithEdit", kText},
        {"AutoCorrectList", kText},
        {"AddAutoCorrectButton", kControls}}},
      {"Dictionary edit without the fonts", ltSpanish, false, "TCustomDictionaryEditDialog", edit,
       {{"ReplaceEdit", kOwner}, {"AutoCorrectList", kOwner}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    spell_.UILanguageUseFonts = row.use_fonts;
    spell_.ParentFont = true;
    spell_.SetUILanguage(row.language);
    bool shown = false;
    // Runs while the modal dialog is shown, inside row.show below, so it can refer to this
    // iteration's locals. It is filed under the expected form name: if another form opened, shown
    // would stay false and the check after the call would fail.
    views_.scripts[row.form] = [&](classlib::TForm& form) {
      shown = true;
      EXPECT_TRUE(form.ParentFont);
      ExpectFonts(form, row.controls);
      // Without the fonts no control of the form has one of its own.
      if (!row.use_fonts) {
        for (classlib::TControl* control : form.Controls()) {
          EXPECT_TRUE(control->ParentFont()) << control->Name();
        }
      }
      // Answers as a user who cancels, so the dialog closes without being accepted before the next
      // row uses the same component.
      return classlib::mrCancel;
    };
    row.show(spell_);
    EXPECT_TRUE(shown);
  }
}

}  // namespace
}  // namespace spell
