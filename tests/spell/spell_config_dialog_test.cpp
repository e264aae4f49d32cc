// The Office-style options dialog over an engine with two main dictionaries and three custom
// ones: its working copies reach the configuration only through OK, what it does to the
// dictionaries themselves stays whichever button closes it, "Autocorrect.adu" is never offered
// to receive words, and a new dictionary always gets a plain ".adu" name.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "dictionary_dialogs_fixture.h"
#include "spell/custom_dictionary.h"
#include "spell/new_custom_dictionary.h"
#include "spell/orto_config.h"
#include "spell/orto_spell_dialogs.h"
#include "spell/spell_config_dialog_office.h"

namespace spell {
namespace {

namespace fs = std::filesystem;

class SpellConfigDialogTest : public testing::DictionaryDialogsTest {
 protected:
  void SetUp() override {
    DictionaryDialogsTest::SetUp();
    dialog_.DialogControl.BindSpell(&spell_);
  }
  int Row(const std::string& caption) const {
    return RowOf(dialog_.AdditionalDictionariesList, caption);
  }

  TSpellCheckConfigDialogV4 dialog_{&views_};
};

TEST_F(SpellConfigDialogTest, ListsTheDictionariesAndNeverOffersAutocorrectToReceiveWords) {
  // The language (the first main dictionary) is chosen in the combo, not a row of the list.
  ASSERT_EQ(dialog_.LanguageSelectCombo.Items().size(), 2u);
  EXPECT_GE(dialog_.LanguageSelectCombo.ItemIndex(), 0);
  EXPECT_NE(dialog_.LanguageSelectCombo.Text(), "Other English");
  // Each row names the dictionary and, in its Information column, what kind it is.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const classlib::TListItem& row : dialog_.AdditionalDictionariesList.Items()) {
    rows.emplace_back(row.Caption, row.SubItems.empty() ? "" : row.SubItems[0]);
  }
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                      {"Other English", "language dictionary"},
                      {"Autocorrect.adu", "custom dictionary"},
                      {"SHOUT.adu", "custom dictionary"}}));
  EXPECT_TRUE(dialog_.AdditionalDictionariesList.Item(Row("Other English")).Checked);
  EXPECT_TRUE(dialog_.AdditionalChecked(Row("Other English")));
  EXPECT_FALSE(dialog_.AdditionalChecked(Row("Autocorrect.adu")));
  // The active one is chosen in the combo; the prevented one is missing from it.
  EXPECT_EQ(dialog_.ChooseCustomCombo.Items(), (classlib::TStringLines{"Ann.adu", "SHOUT.adu"}));
  EXPECT_EQ(dialog_.ChooseCustomCombo.Text(), "Ann.adu");
  EXPECT_EQ(dialog_.Caption(), "Spelling Options");
  EXPECT_EQ(dialog_.LiveSpellCheckbox.Caption(), "&Show spelling errors as you type");
  EXPECT_FALSE(dialog_.UserCheckBox1.Visible());
  EXPECT_FALSE(dialog_.HelpButton.Visible());
}

TEST_F(SpellConfigDialogTest, OKWritesTheWorkingCopiesAndTheOptions) {
  TOrtoConfig& config = spell_.Config();
  const std::vector<std::string> main_before = config.GetMainDictionaries();
  dialog_.CheckAdditional(Row("Other English"), false);
  dialog_.CheckAdditional(Row("SHOUT.adu"), true);
  dialog_.ChooseCustom(1);  // "SHOUT.adu" receives the words
  dialog_.LiveSpellCheckbox.SetChecked(false);
  dialog_.QuotedLineEdit.SetText(" >| \t");
  // Nothing reached the configuration yet.
  EXPECT_EQ(config.GetMainDictionaries(), main_before);
  EXPECT_EQ(config.GetCustomDictionaries(), std::vector<std::string>{"Ann.adu"});

  dialog_.OK.Click();
  EXPECT_FALSE(dialog_.Visible());
  EXPECT_EQ(config.GetMainDictionaries(),
            std::vector<std::string>{testing::kSmallDictionary});
  EXPECT_EQ(config.GetCustomDictionaries(), (std::vector<std::string>{"Ann.adu", "SHOUT.adu"}));
  EXPECT_EQ(config.GetActiveCustom(), "SHOUT.adu");
  EXPECT_FALSE(HasOption(config.GetOptions(), soLiveSpelling));
  EXPECT_FALSE(HasOption(config.GetOptions(), soPrimaryOnly));
  EXPECT_EQ(config.GetQuoteChars(), ">|");
}

TEST_F(SpellConfigDialogTest, CancelWritesNothingButADeletedDictionaryStaysDeleted) {
  TOrtoConfig& config = spell_.Config();
  const std::vector<std::string> main_before = config.GetMainDictionaries();
  const TSpellOptions options_before = config.GetOptions();
  dialog_.CheckAdditional(Row("Other English"), false);
  dialog_.LiveSpellCheckbox.SetChecked(!dialog_.LiveSpellCheckbox.Checked());
  dialog_.ChooseLanguage(1);
  const fs::path shout = fs::path(dir_.str()) / "SHOUT.adu";
  ASSERT_TRUE(fs::exists(shout));
  dialog_.AdditionalDeleteKey(Row("SHOUT.adu"));
  EXPECT_EQ(Row("SHOUT.adu"), -1);

  dialog_.CancelButton.Click();
  EXPECT_FALSE(dialog_.Visible());
  EXPECT_EQ(config.GetMainDictionaries(), main_before);
  EXPECT_EQ(config.GetOptions(), options_before);
  EXPECT_EQ(config.GetActiveCustom(), "Ann.adu");
  EXPECT_FALSE(fs::exists(shout));
}

TEST(SpellConfigDialogNamesTest, ANameWithoutLowerCaseLettersIsShownInLowerCase) {
  struct Row {
    const char* listed;
    const char* shown;
  } rows[] = {
      {"SHOUT.ADU", "shout.adu"},
      {"SHOUT.adu", "SHOUT.adu"},
      {"Autocorrect.adu", "Autocorrect.adu"},
      {"/srv/dicts/LEGAL.ADU", "legal.adu"},
      {"C:\\Dicts\\Custom.dic", "Custom.dic"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.listed);
    EXPECT_EQ(TSpellCheckConfigDialogV4::DisplayName(row.listed), row.shown);
  }
}

// Picking a language moves it to the front and drops the former one, whichever place the
// picked one had.
TEST_F(SpellConfigDialogTest, ChoosingTheLanguageDropsTheFormerOne) {
  const auto& languages = dialog_.LanguageSelectCombo.Items();
  const int other = languages[0] == "Other English" ? 0 : 1;
  dialog_.ChooseLanguage(other);
  EXPECT_EQ(dialog_.PendingMain(), std::vector<std::string>{"Other.adm"});
  EXPECT_EQ(dialog_.LanguageSelectCombo.Text(), "Other English");
  EXPECT_EQ(Row("Other English"), -1);
  EXPECT_FALSE(dialog_.AdditionalChecked(0));  // the former language is not checked either
}

TEST_F(SpellConfigDialogTest, ANewDictionaryGetsAPlainAduNameAndReceivesTheWords) {
  views_.Script = [](classlib::TForm& form) {
    auto& prompt = dynamic_cast<TNewCustomDictionary&>(form);
    EXPECT_EQ(prompt.Caption(), "New Custom Dictionary");
    prompt.NameEdit.SetText("../notes/Medical.txt");
    return classlib::mrOk;
  };
  dialog_.NewCustomButton.Click();
  EXPECT_TRUE(fs::exists(fs::path(dir_.str()) / "Medical.adu"));
  EXPECT_FALSE(fs::exists(fs::path(dir_.str()).parent_path() / "notes"));
  EXPECT_EQ(dialog_.PendingActiveCustom(), "Medical.adu");
  EXPECT_EQ(dialog_.ChooseCustomCombo.Text(), "Medical.adu");
  ASSERT_NE(dialog_.OpenedDictionary(), nullptr);

  // A name the combo lists already only moves the combo's choice.
  views_.Script = [](classlib::TForm& form) {
    dynamic_cast<TNewCustomDictionary&>(form).NameEdit.SetText("ann");
    return classlib::mrOk;
  };
  dialog_.NewCustomButton.Click();
  EXPECT_EQ(dialog_.ChooseCustomCombo.Text(), "Ann.adu");
  EXPECT_EQ(dialog_.PendingActiveCustom(), "Medical.adu");
}

// The pages' frames: the spelling options and the ignore rules each in a captioned group box
// (so "Words in UPPERCASE" reads as a word to pass over), the custom page's controls in one.
TEST_F(SpellConfigDialogTest, ThePagesControlsStandInTheirCaptionedFrames) {
  EXPECT_EQ(dialog_.GeneralOptionsGroupBox.Caption(), " General options ");
  EXPECT_EQ(dialog_.IgnoreOptionsGroupBox.Caption(), " When checking spelling ignore: ");
  EXPECT_EQ(dialog_.EditCustomGroupBox.Caption(), " Edit custom dictionary ");
  const struct {
    const char* name;
    classlib::TControl* control;
    classlib::TControl* frame;
  } rows[] = {
      {"general frame", &dialog_.GeneralOptionsGroupBox, &dialog_.SpellingOptionsPage},
      {"ignore frame", &dialog_.IgnoreOptionsGroupBox, &dialog_.SpellingOptionsPage},
      {"live spelling", &dialog_.LiveSpellCheckbox, &dialog_.GeneralOptionsGroupBox},
      {"user option 4", &dialog_.UserCheckBox4, &dialog_.GeneralOptionsGroupBox},
      {"live sample", &dialog_.SpellingErrorsEdit, &dialog_.GeneralOptionsGroupBox},
      {"uppercase", &dialog_.UPPERCASECheckbox, &dialog_.IgnoreOptionsGroupBox},
      {"quoted lines", &dialog_.QuotedLineCheckbox, &dialog_.IgnoreOptionsGroupBox},
      {"quote characters", &dialog_.QuotedLineEdit, &dialog_.IgnoreOptionsGroupBox},
      {"custom frame", &dialog_.EditCustomGroupBox, &dialog_.CustomDictionaryOptionsPage},
      {"custom combo", &dialog_.ChooseCustomCombo, &dialog_.EditCustomGroupBox},
      {"new button", &dialog_.NewCustomButton, &dialog_.EditCustomGroupBox},
  };
  const auto& parts = dialog_.ContentPart()->All();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.control->Parent(), row.frame);
    // A frame comes before what it holds, so a view lays the frame out first.
    const auto control_at = std::find(parts.begin(), parts.end(), row.control);
    ASSERT_NE(control_at, parts.end());
    const auto frame_at = std::find(parts.begin(), parts.end(), row.frame);
    if (dynamic_cast<classlib::TGroupBox*>(row.frame) != nullptr) {
      EXPECT_LT(frame_at, control_at);
    }
  }
}

// Words added on the Custom Dictionary page reach the file even when the dialog is canceled.
TEST_F(SpellConfigDialogTest, WordsAddedOnTheCustomPageStayAfterCancel) {
  {
    TSpellCheckConfigDialogV4 dialog(&views_);
    dialog.DialogControl.BindSpell(&spell_);
    dialog.OptionsTabs.ClickTab(dialog.CustomDictionaryOptionsPage);
    ASSERT_NE(dialog.OpenedDictionary(), nullptr);
    EXPECT_TRUE(dialog.EditCustomTabs.Visible());
    dialog.AddedWords.Edit.SetText("Quillvane");
    ASSERT_TRUE(dialog.AddedWords.AddButton.Enabled());
    dialog.AddedWords.AddButton.Click();
    EXPECT_EQ(dialog.AddedWords.List.Items(), classlib::TStringLines{"Quillvane"});
    dialog.CancelButton.Click();
  }
  const auto ann = spell_.OpenCustomDictionary("Ann.adu");
  ASSERT_NE(ann, nullptr);
  EXPECT_TRUE(ann->IsIgnored("Quillvane"));
}

// The Custom Dictionary page holds the three word sheets behind their own tabs, each with its
// edits, buttons and list; a pair added on the auto-correct sheet reaches the file.
TEST_F(SpellConfigDialogTest, TheCustomPageHoldsEveryWordSheetBehindItsTab) {
  {
    TSpellCheckConfigDialogV4 dialog(&views_);
    dialog.DialogControl.BindSpell(&spell_);
    dialog.OptionsTabs.ClickTab(dialog.CustomDictionaryOptionsPage);
    EXPECT_EQ(dialog.EditCustomTabs.Parent(), &dialog.EditCustomGroupBox);
    EXPECT_EQ(dialog.EditCustomGroupBox.Parent(), &dialog.CustomDictionaryOptionsPage);
    const struct {
      const char* name;
      classlib::TControl* control;
      classlib::TTabSheet* sheet;
    } rows[] = {
        {"added list", &dialog.AddedWords.List, &dialog.AddedWordsSheet},
        {"pair edit", &dialog.AutoCorrectWords.WithEdit, &dialog.AutoCorrectWordsSheet},
        {"pair list", &dialog.AutoCorrectWords.AutoCorrectList, &dialog.AutoCorrectWordsSheet},
        {"excluded edit", &dialog.ExcludedWords.Edit, &dialog.ExcludedWordsSheet},
    };
    const auto& parts = dialog.ContentPart()->All();
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(row.control->Parent(), row.sheet);
      EXPECT_NE(std::find(parts.begin(), parts.end(), row.control), parts.end());
    }
    dialog.EditCustomTabs.ClickTab(dialog.AutoCorrectWordsSheet);
    dialog.AutoCorrectWords.ReplaceEdit.SetText("teh");
    dialog.AutoCorrectWords.WithEdit.SetText("the");
    ASSERT_TRUE(dialog.AutoCorrectWords.AddAutoCorrectButton.Enabled());
    dialog.AutoCorrectWords.AddAutoCorrectButton.Click();
    dialog.OK.Click();
  }
  const auto ann = spell_.OpenCustomDictionary("Ann.adu");
  ASSERT_NE(ann, nullptr);
  std::string replacement;
  EXPECT_TRUE(ann->GetAutoCorrect("teh", replacement));
  EXPECT_EQ(replacement, "the");
}

// The component shows this dialog for the configuration request, modally.
TEST_F(SpellConfigDialogTest, TheComponentShowsItForTheConfigurationRequest) {
  std::vector<std::string> shown;
  views_.Script = [&](classlib::TForm& form) {
    shown.push_back(form.Name());
    auto& dialog = dynamic_cast<TSpellCheckConfigDialogV4&>(form);
    dialog.RepeatedWordsCheckbox.SetChecked(!dialog.RepeatedWordsCheckbox.Checked());
    dialog.OK.Click();
    return classlib::mrOk;
  };
  const bool repeated = HasOption(spell_.Config().GetOptions(), soRepeated);
  spell_.DoShowConfigDialog();
  EXPECT_EQ(shown, std::vector<std::string>{"TSpellCheckConfigDialogV4"});
  EXPECT_NE(HasOption(spell_.Config().GetOptions(), soRepeated), repeated);

  // A view's own accept counts as OK; its cancel (or the close box) writes nothing.
  for (const classlib::TModalResult answer : {classlib::mrCancel, classlib::mrOk}) {
    SCOPED_TRACE(answer);
    const bool before = HasOption(spell_.Config().GetOptions(), soRepeated);
    views_.Script = [answer](classlib::TForm& form) {
      auto& dialog = dynamic_cast<TSpellCheckConfigDialogV4&>(form);
      dialog.RepeatedWordsCheckbox.SetChecked(!dialog.RepeatedWordsCheckbox.Checked());
      return answer;
    };
    spell_.DoShowConfigDialog();
    EXPECT_EQ(HasOption(spell_.Config().GetOptions(), soRepeated),
              answer == classlib::mrOk ? !before : before);
  }
}

}  // namespace
}  // namespace spell
