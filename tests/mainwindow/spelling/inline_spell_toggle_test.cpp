// The clip memo toolbar's "Inline Spelling Toggle": it switches the spelling configuration's
// live spelling, the memo's live checking follows at once, and the state is saved in Spell.cfg
// so that it survives a restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "main_form_fixture.h"
#include "spell/orto_spell.h"

namespace testing_support {
namespace {

using InlineSpellToggleTest = MainFormTest;

TEST_F(InlineSpellToggleTest, SwitchesLiveSpellingAtOnceAndKeepsItAcrossARestart) {
  auto program = Start();
  mainwindow::TMainForm& main = *program->main;
  classlib::TMenuItem* item = main.TBXToolbarClipMemo.Find("TBXItemInlineSpellToggle");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Caption(), "Inline Spelling Toggle");
  ASSERT_TRUE(main.IsLiveSpellingOn()) << "on by default";
  EXPECT_TRUE(item->Checked);
  const spell::TOrtoLiveRichEdit* live = main.OrtoSpell->LiveEdit(main.ClipPanel.MemoRichEdit);
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(live->WatchingSpelling());

  item->Click();
  EXPECT_FALSE(main.IsLiveSpellingOn());
  EXPECT_FALSE(item->Checked);
  EXPECT_FALSE(live->WatchingSpelling()) << "the memo stops checking at once";
  const std::string config_file = main.OrtoSpell->ConfigFilename();
  EXPECT_TRUE(std::filesystem::exists(config_file)) << config_file;
  program.reset();

  program = Start();
  mainwindow::TMainForm& again = *program->main;
  item = again.TBXToolbarClipMemo.Find("TBXItemInlineSpellToggle");
  EXPECT_FALSE(again.IsLiveSpellingOn()) << "the saved state after a restart";
  EXPECT_FALSE(item->Checked);
  item->Click();
  EXPECT_TRUE(again.IsLiveSpellingOn());
  EXPECT_TRUE(item->Checked);
  EXPECT_TRUE(again.OrtoSpell->LiveEdit(again.ClipPanel.MemoRichEdit)->WatchingSpelling());
}

}  // namespace
}  // namespace testing_support
