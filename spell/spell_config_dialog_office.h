// TSpellCheckConfigDialogV4, the spelling options dialog the program shows: the option check
// boxes, the language dictionary and the additional dictionaries to check with, and the custom
// dictionary that receives added words with its word sheets. The options and the three
// dictionary lists are edited in working copies that reach the configuration only through OK;
// what the dialog does to dictionaries themselves (words, a new or deleted dictionary) takes
// effect at once, whichever button closes it. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "configuration_dialog_ctrl.h"
#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/list_box.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/rich_memo.h"
#include "word_editors.h"

namespace spell {

class TCustomDictionary;

class TSpellCheckConfigDialogV4 : public classlib::TForm {
 public:
  explicit TSpellCheckConfigDialogV4(classlib::TViewFactory* views,
                                     classlib::MessageLoop& loop = classlib::MainLoop());
  // Frees the opened custom dictionary, which writes its word changes, and stops watching the
  // live sample.
  ~TSpellCheckConfigDialogV4() override;

  TConfigurationDialogCtrl DialogControl{this};

  classlib::TPageControl OptionsTabs{"OptionsTabs"};
  classlib::TTabSheet SpellingOptionsPage{"SpellingOptionsPage", "", OptionsTabs};
  classlib::TTabSheet LanguageOptionsPage{"LanguageOptionsPage", "", OptionsTabs};
  classlib::TTabSheet CustomDictionaryOptionsPage{"CustomDictionaryOptionsPage", "", OptionsTabs};
  classlib::TButton OK{"OK"};
  classlib::TButton CancelButton{"CancelButton"};
  classlib::TButton HelpButton{"HelpButton"};

  // Spelling page: the spelling options in one frame, what a check passes over in another.
  classlib::TGroupBox GeneralOptionsGroupBox{"GeneralOptionsGroupBox"};
  classlib::TGroupBox IgnoreOptionsGroupBox{"IgnoreOptionsGroupBox"};
  classlib::TCheckBox LiveSpellCheckbox{"LiveSpellCheckbox", false};
  classlib::TCheckBox AutoCorrectCheckbox{"AutoCorrectCheckbox", false};
  classlib::TCheckBox DUalCapsCheckbox{"DUalCapsCheckbox", false};
  classlib::TCheckBox RepeatedWordsCheckbox{"RepeatedWordsCheckbox", false};
  classlib::TCheckBox UserCheckBox1{"UserCheckBox1", false};
  classlib::TCheckBox UserCheckBox2{"UserCheckBox2", false};
  classlib::TCheckBox UserCheckBox3{"UserCheckBox3", false};
  classlib::TCheckBox UserCheckBox4{"UserCheckBox4", false};
  classlib::TCheckBox UPPERCASECheckbox{"UPPERCASECheckbox", false};
  classlib::TCheckBox NumbersCheckbox{"NumbersCheckbox", false};
  classlib::TCheckBox HTMLCheckbox{"HTMLCheckbox", false};
  classlib::TCheckBox InternetAddressCheckbox{"InternetAddressCheckbox", false};
  classlib::TCheckBox AbbreviationsCheckbox{"AbbreviationsCheckbox", false};
  classlib::TCheckBox QuotedLineCheckbox{"QuotedLineCheckbox", false};
  classlib::TEdit QuotedLineEdit{"QuotedLineEdit", ""};
  // A misspelled sample beside the live spelling box, underlined as the user would see it
  // even while live spelling is off.
  classlib::TRichMemo SpellingErrorsEdit{"SpellingErrorsEdit"};

  // Language page: the language dictionary in one frame, the additional dictionaries with the
  // buttons below them in another, the two links under both.
  classlib::TGroupBox LanguageSettingsGroupBox{"LanguageSettingsGroupBox"};
  classlib::TLabel LanguageSelectLabel{"LanguageSelectLabel"};
  classlib::TComboBox LanguageSelectCombo{"LanguageSelectCombo", {}, -1};
  classlib::TGroupBox AdditionalDictionariesGroupBox{"AdditionalDictionariesGroupBox"};
  classlib::TLabel AdditionalDictionariesLabel{"AdditionalDictionariesLabel"};
  // The additional dictionaries' rows (name, then what kind of dictionary it is, in grey);
  // AdditionalChecked(row) is each row's check box.
  classlib::TListView AdditionalDictionariesList{"AdditionalDictionariesList",
                                                 {{"Name", 150}, {"Information", 205}}};
  classlib::TButton LocateDictionariesButton{"LocateDictionariesButton"};
  classlib::TButton EditAdditionalButton{"EditAdditionalButton"};
  // The pages the spell component names for making and for downloading dictionaries.
  classlib::TLinkLabel LearningLabel{"LearningLabel"};
  classlib::TLinkLabel DownloadLabel{"DownloadLabel"};

  // Custom Dictionary page, all in one frame.
  classlib::TGroupBox EditCustomGroupBox{"EditCustomGroupBox"};
  classlib::TLabel ChooseCustomLabel{"ChooseCustomLabel"};
  classlib::TComboBox ChooseCustomCombo{"ChooseCustomCombo", {}, -1};
  classlib::TButton NewCustomButton{"NewCustomButton"};
  classlib::TLabel ModifyCustomLabel{"ModifyCustomLabel"};
  classlib::TPageControl EditCustomTabs{"EditCustomTabs"};
  classlib::TTabSheet AddedWordsSheet{"AddedWordsSheet", "", EditCustomTabs};
  classlib::TTabSheet AutoCorrectWordsSheet{"AutoCorrectWordsSheet", "", EditCustomTabs};
  classlib::TTabSheet ExcludedWordsSheet{"ExcludedWordsSheet", "", EditCustomTabs};
  TWordSheet AddedWords{TWordSheet::kIgnore, "IgnoreEdit", "IgnoreList"};
  TPairSheet AutoCorrectWords;
  TWordSheet ExcludedWords{TWordSheet::kExclude, "ExcludeEdit", "ExcludeList"};

  // The user's actions that the list and combo models do not carry themselves.
  bool AdditionalChecked(int row) const;
  void CheckAdditional(int row, bool checked);
  // The Delete key on a row: deletes a custom dictionary (the shell confirms).
  void AdditionalDeleteKey(int row);
  // Edit, a double click or Enter on a row.
  void EditAdditional(int row);
  void ChooseLanguage(int item);
  void ChooseCustom(int item);
  // The Custom Dictionary page is shown.
  void ShowCustomPage();

  // The working copies.
  const std::vector<std::string>& PendingMain() const { return pending_main_; }
  const std::vector<std::string>& PendingCustom() const { return pending_custom_; }
  const std::vector<std::string>& PendingWord() const { return pending_word_; }
  const std::string& PendingActiveCustom() const { return pending_active_custom_; }
  TCustomDictionary* OpenedDictionary() const { return opened_dictionary_.get(); }

  // The file-name part; one written wholly without lower-case letters is shown in lower case.
  static std::string DisplayName(const std::string& name);

  // The pages' controls, for a view that lays the dialog out from them.
  const classlib::TComponents* ContentPart() override { return &components_; }
  // Whether OK or Cancel closed the dialog; a view's own accept button closes it otherwise.
  bool ClosedByButton() const { return closed_by_button_; }

 private:
  struct ListEntry {
    bool was_checked = false;
    bool is_word = false;
    bool is_custom = false;
    std::string file_name;
  };

  void ConfigurationAvailable();
  void SetUpOptions();
  void SetUpLiveSample();
  void OpenLink(bool learning);
  void BuildLists();
  void OKClick();
  void NewCustomClick();
  void ChooseSheet();
  std::vector<std::pair<classlib::TCheckBox*, int>> OptionBoxes();
  bool ActivePrevented(const std::string& listed_name) const;

  std::vector<std::string> pending_main_;
  std::vector<std::string> pending_custom_;
  std::vector<std::string> pending_word_;
  std::string pending_active_custom_;
  std::unique_ptr<TCustomDictionary> opened_dictionary_;
  std::string opened_dictionary_name_;
  // Beside the rows of the additional list and the items of the language combo.
  std::vector<ListEntry> entries_;
  std::vector<std::string> language_names_;
  bool rebuilding_ = false;
  bool closed_by_button_ = false;
  bool sample_watched_ = false;
  classlib::TComponents components_;
};

}  // namespace spell
