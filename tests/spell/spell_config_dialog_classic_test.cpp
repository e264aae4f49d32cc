// The compact options dialog over the dictionary dialogs' engine: each click reaches the
// configuration at once, the option boxes follow the shown options (unused ones hidden, the
// form shorter), the row that adds a folder never stays checked, and Reset Defaults fills the
// dialog anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dictionary_dialogs_fixture.h"
#include "platform/desktop/file_dialog.h"
#include "spell/orto_config.h"
#include "spell/spell_config_dialog_classic.h"

namespace spell {
namespace {

// Works the compact dialog's controls as a user would and checks the engine's configuration after
// each step, with no OK in between. Bind sets the shown options before it ties the dialog to the
// engine, because the boxes are laid out from them on binding; the tests that need the folder row
// turn its command on before Bind for the same reason. The dialog is a member of the derived
// class, so it is built after the inherited engine and views it points to, and destroyed before
// them.
class ClassicConfigDialogTest : public testing::DictionaryDialogsTest {
 protected:
  void Bind(TSpellOptions shown) {
    spell_.ConfigAvailableOptions = shown;
    dialog_.DialogControl.BindSpell(&spell_);
  }
  // The rows' captions.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const classlib::TListItem& item : dialog_.MainDictionaries.Items()) {
      rows.push_back(item.Caption);
    }
    return rows;
  }

  TSpellCheckConfigDialog dialog_{&views_};
};

// Shown options fill the boxes from the first one on, in order of their ordinals, without gaps.
// Each box left over takes 16 off the form's height: three options leave seven of ten boxes
// unused, so 397 - 112 = 285.
TEST_F(ClassicConfigDialogTest, TheBoxesFollowTheShownOptionsAndUnusedOnesShortenTheForm) {
  struct Row {
    const char* name;
    TSpellOptions shown;
    std::vector<int> options;  // of the visible boxes, in order
    int height;
  } rows[] = {
      // Ordinals 0 to 10: the tenth box takes soRepeated, soDUalCaps gets none.
      {"the main window's eleven", static_cast<TSpellOptions>((1u << 11) - 1),
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 397},
      {"three options",
       static_cast<TSpellOptions>(OptionBit(soUpcase) | OptionBit(soRepeated) |
                                  OptionBit(soUser2)),
       {soUpcase, soRepeated, soUser2}, 397 - 7 * 16},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row binds a dialog of its own, so its height starts from the full form and not from
    // what the previous row left.
    TSpellCheckConfigDialog dialog(&views_);
    spell_.ConfigAvailableOptions = row.shown;
    dialog.DialogControl.BindSpell(&spell_);
    std::vector<int> shown;
    for (int box = 0; box < TSpellCheckConfigDialog::kOptionBoxes; ++box) {
      const bool visible = dialog.Options[static_cast<std::size_t>(box)].Visible();
      // OptionOf is negative for a box without an option, and such a box must be hidden.
      EXPECT_EQ(visible, dialog.OptionOf(box) >= 0);
      if (visible) shown.push_back(dialog.OptionOf(box));
    }
    EXPECT_EQ(shown, row.options);
    EXPECT_EQ(dialog.Placement.Height, row.height);
    EXPECT_EQ(dialog.Options[0].Caption(), dialog.DialogControl.GetOptionText(row.options[0]));
  }
}

TEST_F(ClassicConfigDialogTest, AClickOnAnOptionChangesTheConfigurationAtOnce) {
  // (1u << 11) - 1 sets bits 0 to 10, the first eleven options, so box 9 holds the option with
  // ordinal 9.
  Bind(static_cast<TSpellOptions>((1u << 11) - 1));
  TOrtoConfig& config = spell_.Config();
  int changes = 0;
  // The test object is the key under which the listener is removed again below.
  spell_.config_changed_listeners.Add(this, [&](void*) { ++changes; });
  const bool repeated = HasOption(config.GetOptions(), soRepeated);
  classlib::TCheckBox& box = dialog_.Options[9];
  ASSERT_EQ(dialog_.OptionOf(9), soRepeated);
  EXPECT_EQ(box.Checked(), repeated);
  box.SetChecked(!repeated);
  EXPECT_EQ(HasOption(config.GetOptions(), soRepeated), !repeated);
  EXPECT_EQ(changes, 1);
  // The listener refers to the local counter, while the engine belongs to the fixture and outlives
  // this body, so it must not stay registered.
  spell_.config_changed_listeners.Remove(this);
  // OK only closes.
  const TSpellOptions options = config.GetOptions();
  dialog_.OK.Click();
  EXPECT_FALSE(dialog_.Visible());
  EXPECT_EQ(dialog_.ModalResult, classlib::mrOk);
  EXPECT_EQ(config.GetOptions(), options);
}

TEST_F(ClassicConfigDialogTest, MainDictionaryRowsAndTheFolderRow) {
  // The folder row exists only with this command. The bit is added to the others, and before Bind,
  // so that the row is there when the list is filled.
  spell_.CommandsVisible = static_cast<TSpellDialogCommands>(
      spell_.CommandsVisible | CommandBit(sdcMainDictFolderBrowse));
  int asked_for_folder = 0;
  spell_.OnBrowseForFolder = [&](TOrtoSpellDialogs&, classlib::TForm*, desktop::FileDialogRequest&,
                                 std::string&, bool& canceled) {
    ++asked_for_folder;
    // Cancelling adds no folder, so the list keeps its three rows and index 2 remains the folder
    // row.
    canceled = true;
  };
  Bind(static_cast<TSpellOptions>((1u << 11) - 1));
  TOrtoConfig& config = spell_.Config();
  ASSERT_TRUE(dialog_.HasLocateRow());
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.back(), "Locate Dictionaries...");
  // The test does not rely on the order of the two dictionaries, only on the folder row being
  // last.
  const int other = rows[0] == "Other English" ? 0 : 1;
  EXPECT_EQ(dialog_.MainDictionaries.Item(other).SubItems.front(), "Other.adm");
  EXPECT_TRUE(dialog_.MainDictionaries.Item(other).Checked);

  // Unchecking takes "Other.adm" out of the configuration, and checking it again appends it after
  // the small dictionary.
  dialog_.MainDictionaries.ToggleCheck(other);
  EXPECT_EQ(config.GetMainDictionaries(), std::vector<std::string>{testing::kSmallDictionary});
  dialog_.MainDictionaries.ToggleCheck(other);
  EXPECT_EQ(config.GetMainDictionaries(),
            (std::vector<std::string>{testing::kSmallDictionary, "Other.adm"}));

  dialog_.MainDictionaries.ToggleCheck(2);
  EXPECT_EQ(asked_for_folder, 1);
  EXPECT_FALSE(dialog_.MainDictionaries.Item(2).Checked);
  // A click never leaves a selection.
  dialog_.MainDictionaries.ClickItem(0);
  EXPECT_EQ(dialog_.MainDictionaries.ItemIndex(), -1);
}

TEST_F(ClassicConfigDialogTest, AClickOnADictionarysNameWorksAsAClickOnItsBox) {
  spell_.CommandsVisible = static_cast<TSpellDialogCommands>(
      spell_.CommandsVisible | CommandBit(sdcMainDictFolderBrowse));
  int asked_for_folder = 0;
  spell_.OnBrowseForFolder = [&](TOrtoSpellDialogs&, classlib::TForm*, desktop::FileDialogRequest&,
                                 std::string&, bool& canceled) {
    ++asked_for_folder;
    canceled = true;
  };
  Bind(static_cast<TSpellOptions>((1u << 11) - 1));
  TOrtoConfig& config = spell_.Config();
  const int other = Rows()[0] == "Other English" ? 0 : 1;
  classlib::TListView& list = dialog_.MainDictionaries;

  // One click on the name must toggle the box exactly once. The row starts checked, so a second
  // toggle from the same click would leave it checked and the configuration unchanged.
  list.ClickItemCaption(other);
  EXPECT_FALSE(list.Item(other).Checked);
  EXPECT_EQ(config.GetMainDictionaries(), std::vector<std::string>{testing::kSmallDictionary});
  EXPECT_EQ(list.ItemIndex(), -1);
  list.ClickItemCaption(other);
  EXPECT_TRUE(list.Item(other).Checked);
  EXPECT_EQ(config.GetMainDictionaries(),
            (std::vector<std::string>{testing::kSmallDictionary, "Other.adm"}));
  // The folder row's name asks for a folder and stays unchecked, as its box does.
  list.ClickItemCaption(2);
  EXPECT_EQ(asked_for_folder, 1);
  EXPECT_FALSE(list.Item(2).Checked);
}

TEST_F(ClassicConfigDialogTest, TheCustomComboChoosesTheActiveDictionaryAndResetFillsAnew) {
  Bind(static_cast<TSpellOptions>((1u << 11) - 1));
  TOrtoConfig& config = spell_.Config();
  EXPECT_EQ(dialog_.CustomCombo.Text(), "Ann.adu");
  const auto& items = dialog_.CustomCombo.Items();
  const auto shout = std::find(items.begin(), items.end(), "SHOUT.adu");
  // Stops the test here if the name is missing, as the index computed from the iterator would then
  // lie past the last item.
  ASSERT_NE(shout, items.end());
  dialog_.CustomCombo.ChooseItem(static_cast<int>(shout - items.begin()));
  EXPECT_EQ(config.GetActiveCustom(), "SHOUT.adu");

  // Moves an option away from its present state, so that the reset has a choice of options to
  // replace as well as the dictionary chosen above.
  dialog_.Options[0].SetChecked(!dialog_.Options[0].Checked());
  const int height = dialog_.Placement.Height;
  dialog_.ResetButton.Click();
  EXPECT_EQ(config.GetOptions(), spell_.ConfigDefaultOptions());
  EXPECT_EQ(dialog_.Options[0].Checked(), HasOption(config.GetOptions(), soLiveSpelling));
  // Compared with the configuration and not with a fixed name: what matters is that the combo was
  // filled again from the state after the reset.
  EXPECT_EQ(dialog_.CustomCombo.Text(), config.GetActiveCustom());
  // The reset fills the boxes again for the same shown options, so the form must keep its height.
  EXPECT_EQ(dialog_.Placement.Height, height);
}

TEST_F(ClassicConfigDialogTest, TheComponentShowsItForTheCompactConfigurationType) {
  spell_.DialogTypeConfiguration = sdOrto;
  std::string shown;
  // The script takes the place of the user: it notes which form the component asked to show and
  // closes it at once with OK.
  views_.Script = [&](classlib::TForm& form) {
    shown = form.Name();
    return classlib::mrOk;
  };
  spell_.DoShowConfigDialog();
  EXPECT_EQ(shown, "TSpellCheckConfigDialog");
}

}  // namespace
}  // namespace spell
