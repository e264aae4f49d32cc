// The custom dictionaries dialog and the dictionary editor: rows checked by what the
// configuration uses, using and renaming take effect at once, a rename keeps a plain ".adu"
// name the row still finds, deleting asks once, a new name equal to a listed one only selects
// it, and the session dictionary's row can be neither unchecked nor deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dictionary_dialogs_fixture.h"
#include "platform/desktop/message_box.h"
#include "spell/custom_dictionaries_dialog.h"
#include "spell/custom_dictionary.h"
#include "spell/custom_dictionary_edit_dialog.h"
#include "spell/new_custom_dictionary.h"

namespace spell {
namespace {

namespace fs = std::filesystem;

class AnsweringBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string&, const std::string&, desktop::MessageBoxButtons) override {}
  bool AskYesNo(const std::string& text, const std::string& caption,
                desktop::MessageBoxIcon) override {
    asked.push_back(caption + "|" + text);
    return answer;
  }
  std::vector<std::string> asked;
  bool answer = true;
};

class CustomDictionariesDialogTest : public testing::DictionaryDialogsTest {
 protected:
  void SetUp() override {
    DictionaryDialogsTest::SetUp();
    dialog_.DialogControl.BindSpell(&spell_);
    dialog_.Show();
  }
  int Row(const std::string& caption) const { return RowOf(dialog_.CustomDictionaries, caption); }

  AnsweringBoxes boxes_;
  desktop::ScopedMessageBoxPresenter scoped_boxes_{boxes_};
  TCustomDictionariesDialog dialog_{&views_};
};

TEST_F(CustomDictionariesDialogTest, RowsFollowTheConfigurationAndChecksApplyAtOnce) {
  EXPECT_EQ(dialog_.Caption(), "Dictionaries");
  EXPECT_EQ(dialog_.CustomDictionaries.Items(),
            (classlib::TStringLines{"Ann.adu", "Autocorrect.adu", "SHOUT.adu"}));
  EXPECT_TRUE(dialog_.RowChecked(Row("Ann.adu")));
  EXPECT_FALSE(dialog_.RowChecked(Row("SHOUT.adu")));
  EXPECT_FALSE(dialog_.EditButton.Enabled());
  dialog_.CheckRow(Row("SHOUT.adu"), true);
  EXPECT_EQ(spell_.Config().GetCustomDictionaries(),
            (std::vector<std::string>{"Ann.adu", "SHOUT.adu"}));
  EXPECT_TRUE(dialog_.DeleteButton.Enabled());
}

TEST_F(CustomDictionariesDialogTest, ARenameKeepsAPlainAduNameTheRowStillFinds) {
  const int row = Row("SHOUT.adu");
  ASSERT_TRUE(dialog_.CanEditCaption(row));
  dialog_.EditCaption(row, "../Quiet.txt");
  EXPECT_EQ(dialog_.CustomDictionaries.Items()[static_cast<std::size_t>(row)], "Quiet.adu");
  EXPECT_TRUE(fs::exists(fs::path(dir_.str()) / "Quiet.adu"));
  EXPECT_FALSE(fs::exists(fs::path(dir_.str()) / "SHOUT.adu"));
  // A refused rename (the name is taken) leaves the row as it was.
  dialog_.EditCaption(row, "Ann");
  EXPECT_EQ(dialog_.CustomDictionaries.Items()[static_cast<std::size_t>(row)], "Quiet.adu");
  // The renamed row is still the file: Delete finds it.
  dialog_.SelectRow(row);
  dialog_.DeleteButton.Click();
  EXPECT_FALSE(fs::exists(fs::path(dir_.str()) / "Quiet.adu"));
  EXPECT_EQ(Row("Quiet.adu"), -1);
}

// The list offers its rows to a view for editing in place as the dialog allows, and the
// edit's end renames.
TEST_F(CustomDictionariesDialogTest, TheListsInPlaceEditRenames) {
  classlib::TListBox& list = dialog_.CustomDictionaries;
  ASSERT_TRUE(list.CanEditItem && list.OnEditItem);
  const int row = Row("SHOUT.adu");
  EXPECT_EQ(list.CanEditItem(row), dialog_.CanEditCaption(row));
  list.OnEditItem(row, "Jobs");
  EXPECT_EQ(list.Items()[static_cast<std::size_t>(row)], "Jobs.adu");
  EXPECT_TRUE(fs::exists(fs::path(dir_.str()) / "Jobs.adu"));
}

TEST_F(CustomDictionariesDialogTest, DeletingAsksOnceAndNoKeepsTheDictionary) {
  dialog_.SelectRow(Row("Autocorrect.adu"));
  boxes_.answer = false;
  dialog_.DeleteButton.Click();
  EXPECT_TRUE(fs::exists(fs::path(dir_.str()) / "Autocorrect.adu"));
  boxes_.answer = true;
  dialog_.DeleteButton.Click();
  EXPECT_FALSE(fs::exists(fs::path(dir_.str()) / "Autocorrect.adu"));
  EXPECT_EQ(boxes_.asked, (std::vector<std::string>(
                              2, "Confirmation:|Delete this custom dictionary?")));
}

TEST_F(CustomDictionariesDialogTest, ANewNameEqualToAListedOneOnlySelectsIt) {
  std::string typed = "shout";
  views_.Script = [&typed](classlib::TForm& form) {
    dynamic_cast<TNewCustomDictionary&>(form).NameEdit.SetText(typed);
    return classlib::mrOk;
  };
  dialog_.NewButton.Click();
  EXPECT_EQ(dialog_.CustomDictionaries.ItemIndex(), Row("SHOUT.adu"));
  EXPECT_EQ(dialog_.CustomDictionaries.Count(), 3);
  typed = "Legal.doc";
  dialog_.NewButton.Click();
  EXPECT_TRUE(fs::exists(fs::path(dir_.str()) / "Legal.adu"));
  EXPECT_EQ(dialog_.CustomDictionaries.ItemIndex(), Row("Legal.adu"));
}

TEST_F(CustomDictionariesDialogTest, TheSessionRowStaysCheckedAndCannotBeDeleted) {
  spell_.InternalDictionary().AddIgnore("zorp");
  TCustomDictionariesDialog dialog(&views_);
  dialog.DialogControl.BindSpell(&spell_);
  dialog.Show();
  ASSERT_TRUE(dialog.IsSessionRow(0));
  EXPECT_EQ(dialog.CustomDictionaries.Items()[0], "(Ignore All / Change All)");
  dialog.CheckRow(0, false);
  EXPECT_TRUE(dialog.RowChecked(0));
  EXPECT_FALSE(dialog.CanEditCaption(0));
  dialog.SelectRow(0);
  EXPECT_TRUE(dialog.EditButton.Enabled());
  EXPECT_FALSE(dialog.DeleteButton.Enabled());

  // Edit opens the editor on the session dictionary, with its own captions.
  std::vector<std::string> shown;
  views_.Script = [&shown](classlib::TForm& form) {
    auto& editor = dynamic_cast<TCustomDictionaryEditDialog&>(form);
    shown = {editor.Caption(), editor.AddedWordsSheet.Caption(),
             editor.ExcludedWordsSheet.TabVisible() ? "exclusions" : "no exclusions"};
    shown.insert(shown.end(), editor.AddedWords.List.Items().begin(),
                 editor.AddedWords.List.Items().end());
    return classlib::mrOk;
  };
  dialog.EditButton.Click();
  EXPECT_EQ(shown, (std::vector<std::string>{"Words added with Ignore All / Change All",
                                             "&Ignore All", "no exclusions", "zorp"}));
}

}  // namespace
}  // namespace spell
