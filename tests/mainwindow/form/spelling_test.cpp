// The main window's spelling on the simulated desktop: the spell component's folders and files,
// and the clip memo watched for live spelling from the start to the window's end.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "../../spell/small_engine.h"
#include "main_form_fixture.h"
#include "mainwindow/form/main_form.h"
#include "spell/orto_spell.h"

namespace mainwindow {
namespace {

using testing_support::MainFormTest;

class SpellingTest : public MainFormTest {
 protected:
  void UseSmallDictionary(TMainForm& main) {
    spell::testing::ConfigureSmallEngine(*main.OrtoSpell, dictionaries_.str());
  }
  testing_support::TempDir dictionaries_;
};

TEST_F(SpellingTest, DictionaryFoldersFollowTheListedOnesThenTheConfigAndProgramFolders) {
  std::ofstream(app_dir_ + "ConfigDir.ini") << "PORTABLE\r\nDICTIONARYDIR=/srv/a;/srv/b\r\n";
  auto program = Start();
  TMainForm& main = *program->main;
  const std::string config = main.ConfigDirectory();
  EXPECT_EQ(main.OrtoSpell->ConfigDictionaryDir(),
            (std::vector<std::string>{"/srv/a", "/srv/b", config + "Dictionaries",
                                      app_dir_ + "Dictionaries"}));
  EXPECT_EQ(main.OrtoSpell->ConfigFilename(), config + "Dictionaries/Spell.cfg");
  EXPECT_EQ(main.OrtoSpell->SuggestionsLearningDict(),
            config + "Dictionaries/SuggestionsLearning.cfg");
}

TEST_F(SpellingTest, TheClipMemoIsWatchedAndAWindowWithLiveSpellingOnGoesCleanly) {
  auto program = Start();
  TMainForm& main = *program->main;
  UseSmallDictionary(main);
  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;
  ASSERT_TRUE(main.OrtoSpell->IsControlRegistered(memo));
  memo.SetText("the qick fox");
  spell::TOrtoLiveRichEdit* live = main.OrtoSpell->LiveEdit(memo);
  ASSERT_NE(live, nullptr);
  live->CheckLines(0, 0, false);
  EXPECT_FALSE(live->Errors(0, 0).empty()) << "the memo is underlined";
  // The window goes with the memo still watched and underlined: the component lets go of
  // the memo before the clip panel is destroyed (the address sanitizer would catch a late use).
  program.reset();
}

}  // namespace
}  // namespace mainwindow
