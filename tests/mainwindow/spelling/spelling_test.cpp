// The main window's spelling on the simulated desktop: the spell component's folders and files,
// the clip memo watched for live spelling from the start to the window's end, and the Edit
// menu's Spellcheck command, whose wait for the spelling dialog the simulated driver answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../spell/small_engine.h"
#include "main_form_fixture.h"
#include "mainwindow/form/main_form.h"
#include "spell/orto_spell.h"
#include "spell/spell_config_dialog_office.h"
#include "spell/spell_dialog_office.h"

namespace mainwindow {
namespace {

using testing_support::MainFormTest;
using testing_support::ProgramInstance;

class SpellingTest : public MainFormTest {
 protected:
  void UseSmallDictionary(TMainForm& main) {
    spell::testing::ConfigureSmallEngine(*main.OrtoSpell, dictionaries_.str());
  }
  // Runs the Spellcheck command; `answer` acts as the user in the dialog while the command
  // waits. The words the dialog presented, in order.
  std::vector<std::string> RunSpellcheck(ProgramInstance& program,
                                         const std::function<void(spell::TSpellDialogV4&)>& answer) {
    TMainForm& main = *program.main;
    std::vector<std::string> presented;
    program.platform.Modal().WaitScript = [&](classlib::TForm& form) {
      auto& dialog = dynamic_cast<spell::TSpellDialogV4&>(form);
      EXPECT_TRUE(main.InModalSpellCheckRunning());
      // A command that does not move the check on ends the script instead of looping.
      while (main.OrtoSpell->CheckRunning() && main.OrtoSpell->SpellDialog() == &dialog &&
             presented.size() < 8) {
        presented.push_back(main.OrtoSpell->CurrentWord());
        answer(dialog);
      }
    };
    classlib::TMenuItem* item = main.MainMenuToolbar.Find("SpellCheckItem");
    EXPECT_NE(item, nullptr);
    if (item != nullptr) item->Click();
    program.platform.Modal().WaitScript = nullptr;
    EXPECT_FALSE(main.OrtoSpell->CheckRunning());
    EXPECT_FALSE(main.InModalSpellCheckRunning());
    return presented;
  }
  std::size_t EndMessages() const {
    return std::count_if(boxes_.boxes.begin(), boxes_.boxes.end(), [](const auto& box) {
      return box.text == "The spelling check is complete." && box.caption == "Spelling";
    });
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

// The spelling options live in the configuration folder's "Spell.cfg": a changed option is
// there after the window ends and comes back at the next start.
TEST_F(SpellingTest, AChangedSpellingOptionSurvivesARestart) {
  spell::TSpellOptions changed = 0;
  std::string config;
  {
    auto program = Start();
    TMainForm& main = *program->main;
    config = main.ConfigDirectory();
    spell::TOrtoConfig& settings = main.OrtoSpell->Config();
    const spell::TSpellOptions before = settings.GetOptions();
    changed = before ^ spell::OptionBit(spell::soRepeated) ^ spell::OptionBit(spell::soNumbers);
    settings.SetOptions(changed);
  }
  const std::string file = config + "Dictionaries/Spell.cfg";
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  auto program = Start();
  EXPECT_EQ(program->main->OrtoSpell->Config().GetOptions(), changed);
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
  EXPECT_EQ(live->Errors(0, 0), (std::vector<spell::TLiveError>{{4, 4}}));
  // The window goes with the memo still watched and underlined: the component lets go of
  // the memo before the clip panel is destroyed (the address sanitizer would catch a late use).
  program.reset();
}

TEST_F(SpellingTest, TheQuickNoteIsSpelledAsItIsTyped) {
  auto program = Start();
  TMainForm& main = *program->main;
  UseSmallDictionary(main);
  classlib::TRichMemo& note = main.QuickNoteForm().RichEditNote;
  ASSERT_TRUE(main.OrtoSpell->IsControlRegistered(note));
  note.SetText("the qick fox");
  spell::TOrtoLiveRichEdit* live = main.OrtoSpell->LiveEdit(note);
  ASSERT_NE(live, nullptr);
  live->CheckLines(0, 0, false);
  EXPECT_EQ(live->Errors(0, 0), (std::vector<spell::TLiveError>{{4, 4}}));
  ASSERT_TRUE(note.OnGetUnderlines);
  EXPECT_EQ(note.OnGetUnderlines(0, 0, false).size(), 1u);
  // The note form goes after the component has let go of it.
  program.reset();
}

// The live checker of the clip memo checks with the program's own dictionaries: the built
// American.adm in the program folder's "Dictionaries" marks the one misspelled word only.
TEST_F(SpellingTest, TheClipMemoIsCheckedWithTheProgramsDictionaries) {
#ifndef QVN_AMERICAN_ADM
  GTEST_SKIP() << "American.adm is not built";
#else
  std::filesystem::create_directories(app_dir_ + "Dictionaries");
  std::filesystem::copy_file(QVN_AMERICAN_ADM, app_dir_ + "Dictionaries/American.adm");
  auto program = Start();
  TMainForm& main = *program->main;
  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;
  memo.SetText("The qick brown fox\r\njumps over the lazy dog's bone.");
  ASSERT_TRUE(memo.OnGetUnderlines);
  const auto underlines = memo.OnGetUnderlines(0, 1, false);
  ASSERT_EQ(underlines.size(), 1u);
  EXPECT_EQ(underlines[0].Start, 4);
  EXPECT_EQ(underlines[0].Length, 4);
#endif
}

// The spelling options' two links open the program's dictionary pages, with the program's
// name put in.
TEST_F(SpellingTest, TheOptionsLinksOpenTheDictionaryPagesWithTheProgramsName) {
  auto program = Start();
  TMainForm& main = *program->main;
  UseSmallDictionary(main);
  std::vector<std::string> opened;
  main.OrtoSpell->OnOpenAddress = [&](const std::string& address) {
    opened.push_back(address);
    return true;
  };
  {
    spell::TSpellCheckConfigDialogV4 dialog(nullptr);
    dialog.DialogControl.BindSpell(main.OrtoSpell.get());
    dialog.LearningLabel.Click();
    dialog.DownloadLabel.Click();
  }
  ASSERT_EQ(opened.size(), 2u);
  const char* const pages[] = {"https://www.quillvane.net/lexicon/making-dictionaries?app=",
                               "https://www.quillvane.net/lexicon/download?app="};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(pages[i]);
    EXPECT_TRUE(opened[i].starts_with(pages[i]));
    EXPECT_GT(opened[i].size(), std::string(pages[i]).size());
    EXPECT_EQ(opened[i].find('%'), std::string::npos);
  }
}

TEST_F(SpellingTest, SpellcheckOpensAtTheFirstWordWhereTheUserLeftTheDialogAndEndsOnce) {
  auto program = Start();
  TMainForm& main = *program->main;
  UseSmallDictionary(main);
  classlib::TMenuItem* item = main.MainMenuToolbar.Find("SpellCheckItem");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Caption(), "S&pellcheck");
  main.OrtoSpell->Config().SetDialogX(300);
  main.OrtoSpell->Config().SetDialogY(200);
  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;
  memo.SetText("The qick fox\r\njumps ovr the dog");

  std::vector<std::string> lines;
  std::vector<std::pair<int, int>> places;
  std::vector<std::string> memo_shows;  // the memo's text with the selection in brackets
  const auto presented = RunSpellcheck(*program, [&](spell::TSpellDialogV4& dialog) {
    lines.push_back(dialog.NotFoundRichEdit.Text());
    std::string shown = memo.Text();
    shown.insert(static_cast<std::size_t>(memo.SelStart() + memo.SelLength()), "]");
    shown.insert(static_cast<std::size_t>(memo.SelStart()), "[");
    memo_shows.push_back(shown);
    places.emplace_back(dialog.Placement.Left, dialog.Placement.Top);
    dialog.Placement.Left = 420;  // the user moves the dialog
    dialog.Placement.Top = 160;
    dialog.ChangeButton.Click();
  });
  EXPECT_EQ(presented, (std::vector<std::string>{"qick", "ovr"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"The qick fox", "jumps ovr the dog"}));
  // The memo shows each word selected, and the first change before the check goes on.
  EXPECT_EQ(memo_shows, (std::vector<std::string>{"The [qick] fox\r\njumps ovr the dog",
                                                  "The quick fox\r\njumps [ovr] the dog"}));
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], std::make_pair(300, 200));
  EXPECT_EQ(places[1], std::make_pair(420, 160));
  EXPECT_EQ(memo.Text(), "The quick fox\r\njumps over the dog");
  EXPECT_EQ(EndMessages(), 1u);
  EXPECT_TRUE(program->Traced("wait TSpellDialogV4"));

  // The next check opens where the user left the dialog; Cancel ends it without the message.
  memo.SetText("dgo");
  std::vector<std::pair<int, int>> second;
  RunSpellcheck(*program, [&](spell::TSpellDialogV4& dialog) {
    second.emplace_back(dialog.Placement.Left, dialog.Placement.Top);
    dialog.CancelButton.Click();
  });
  EXPECT_EQ(second, (std::vector<std::pair<int, int>>{{420, 160}}));
  EXPECT_EQ(memo.Text(), "dgo");
  EXPECT_EQ(EndMessages(), 1u);
}

// The Office-style dialog's line editing, as it reaches the clip memo: only the word edited
// then Change puts the typed word in; an edit outside the word changes the whole line; "Undo
// &Edit" throws an edit away.
TEST_F(SpellingTest, SpellcheckTakesTheUsersEditsOfTheWordAndOfItsLine) {
  auto program = Start();
  TMainForm& main = *program->main;
  UseSmallDictionary(main);
  classlib::TRichMemo& memo = main.ClipPanel.MemoRichEdit;
  memo.SetText("The qick fox\r\njumps ovr the dog\r\nlazy dgo");
  int step = 0;
  RunSpellcheck(*program, [&](spell::TSpellDialogV4& dialog) {
    switch (step++) {
      case 0:  // only the word
        dialog.NotFoundRichEdit.SetText("The quack fox");
        EXPECT_EQ(dialog.EditKind(), 1);
        dialog.ChangeButton.Click();
        break;
      case 1:  // the typed word is checked again: keep it
        EXPECT_EQ(main.OrtoSpell->CurrentWord(), "quack");
        dialog.IgnoreButton.Click();
        break;
      case 2:  // outside the word, thrown away, then the whole line
        dialog.NotFoundRichEdit.SetText("jumps ovr a dog");
        ASSERT_EQ(dialog.IgnoreButton.Caption(), "Undo &Edit");
        dialog.IgnoreButton.Click();
        EXPECT_EQ(dialog.NotFoundRichEdit.Text(), "jumps ovr the dog");
        EXPECT_TRUE(dialog.PromptMode());
        dialog.NotFoundRichEdit.SetText("jumps over a dog");
        EXPECT_EQ(dialog.EditKind(), 2);
        dialog.ChangeButton.Click();
        break;
      default:
        dialog.CancelButton.Click();
    }
  });
  EXPECT_EQ(step, 4);
  EXPECT_EQ(memo.Text(), "The quack fox\r\njumps over a dog\r\nlazy dgo");
}

// A wait the user leaves unanswered (here: the script clicks nothing) does not hold the
// command: the check is canceled and the memo keeps its text.
TEST_F(SpellingTest, AnUnansweredDialogCancelsTheCheckInsteadOfBlocking) {
  auto program = Start();
  TMainForm& main = *program->main;
  UseSmallDictionary(main);
  main.ClipPanel.MemoRichEdit.SetText("the qick fox");
  program->platform.Modal().WaitScript = [](classlib::TForm&) {};
  main.MainMenuToolbar.Find("SpellCheckItem")->Click();
  program->platform.Modal().WaitScript = nullptr;
  EXPECT_TRUE(program->Traced("wait TSpellDialogV4"));
  EXPECT_FALSE(main.OrtoSpell->CheckRunning());
  EXPECT_FALSE(main.InModalSpellCheckRunning());
  EXPECT_EQ(main.OrtoSpell->SpellDialog(), nullptr);
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), "the qick fox");
  EXPECT_EQ(EndMessages(), 0u);
}

// A quit asked for while the Spellcheck command's dialog waits (a signal, the session's end)
// closes the dialog as Cancel, leaving the memo as it was, and the program ends as File > Exit
// does once the command has returned. The dialog stayed above the main window meanwhile.
TEST_F(SpellingTest, AQuitWhileTheDialogWaitsCancelsItAndEndsTheProgramAfterTheCommand) {
  auto program = Start();
  TMainForm& main = *program->main;
  UseSmallDictionary(main);
  main.ClipPanel.MemoRichEdit.SetText("the qick fox");
  classlib::TForm* above = nullptr;
  program->platform.Modal().WaitScript = [&](classlib::TForm& form) {
    above = form.PopupParent;
    main.RequestQuit("SIGTERM");
  };
  main.MainMenuToolbar.Find("SpellCheckItem")->Click();
  program->platform.Modal().WaitScript = nullptr;
  EXPECT_EQ(above, &main);
  EXPECT_TRUE(main.OrtoSpell->Canceled());
  EXPECT_EQ(main.OrtoSpell->SpellDialog(), nullptr);
  EXPECT_EQ(main.ClipPanel.MemoRichEdit.Text(), "the qick fox");
  EXPECT_FALSE(program->Traced("TMainForm::shutdown"));

  RunFor(*program, 100);
  EXPECT_TRUE(program->loop.Terminated());
  EXPECT_TRUE(program->Traced("TMainForm::shutdown"));
  EXPECT_FALSE(main.DatabaseEngineActive());
  EXPECT_EQ(EndMessages(), 0u);
}

}  // namespace
}  // namespace mainwindow
