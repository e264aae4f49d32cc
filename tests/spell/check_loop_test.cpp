// The check loop driven the way the spelling dialog drives it: every problem word the engine
// presents makes the recording host post the next scripted command to the message loop, and
// the synchronous check entry handles it. Scripts cover the commands, their undo together with
// automatic replacements, Change All across checks, the smart check's passes, and word counts.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classlib/edit_control.h"
#include "platform/classlib/message_loop.h"
#include "platform/desktop/wait_cursor.h"
#include "platform/os/clock.h"
#include "spell/orto_spell_base.h"
#include "spell/string_parser.h"
#include "small_engine.h"
#include "spell_test_support.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

using testing_support::TempDir;
using Command = std::function<void(TOrtoSpellBase&)>;

Command Call(void (TOrtoSpellBase::*command)()) {
  return [command](TOrtoSpellBase& spell) { (spell.*command)(); };
}
Command Call(void (TOrtoSpellBase::*command)(const std::string&), std::string replacement) {
  return [command, replacement](TOrtoSpellBase& spell) { (spell.*command)(replacement); };
}

// Plays the dialog: records what the engine shows and answers each problem word with the next
// command of its script, posted as a button press would be. A script that runs out cancels.
class ScriptedDialog : public TSpellDialogHost {
 public:
  explicit ScriptedDialog(TOrtoSpellBase& spell) : spell_(spell) {}

  void ShowSpellDialog() override { ++shown; }
  void HideSpellDialog(bool close) override { closed += close ? 1 : 0; }
  void PromptWord(const std::string& word, bool) override {
    prompts.push_back(word);
    if (drives_check) PostNextCommand();
  }
  void ShowEndMessage(const std::string& text, const std::string& caption) override {
    end_messages.push_back(caption + "|" + text);
  }
  bool AskYesNo(const std::string& text, const std::string&) override {
    questions.push_back(text);
    return answer_yes;
  }

  std::deque<Command> script;
  bool drives_check = true;  // off: the test calls the commands itself
  bool answer_yes = true;
  int shown = 0;
  int closed = 0;
  std::vector<std::string> prompts;
  std::vector<std::string> end_messages;
  std::vector<std::string> questions;

 private:
  static constexpr std::size_t kMaxPrompts = 50;  // a loop that never ends fails instead

  void PostNextCommand() {
    Command next = Call(&TOrtoSpellBase::Cancel);
    if (!script.empty() && prompts.size() < kMaxPrompts) {
      next = script.front();
      script.pop_front();
    }
    classlib::MainLoop().Post([this, next] {
      const std::size_t prompted = prompts.size();
      next(spell_);
      // A command that changed nothing (Undo with an empty list) leaves the word presented.
      if (spell_.CheckRunning() && prompts.size() == prompted) PostNextCommand();
    });
  }

  TOrtoSpellBase& spell_;
};

std::string EndMessage(int words) {
  return "Spelling|The spelling check is complete.\r\n\r\nWords checked: " + std::to_string(words);
}

class CheckLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ConfigureSmallEngine(spell_, dir_.str());
    spell_.SetUIType(suiDialog);
    spell_.SetEndMessageWordCount(true);
    spell_.SetDialogHost(&dialog_);
  }

  TempDir dir_;
  TOrtoSpellBase spell_;
  ScriptedDialog dialog_{spell_};
};

TEST_F(CheckLoopTest, ScriptedChecksOfAString) {
  struct Row {
    const char* name;
    const char* text;
    std::vector<Command> script;
    const char* result;
    std::vector<std::string> prompts;
    int words;  // the end message's count; -1: canceled, no end message
    int max_undo = -1;
  } rows[] = {
      {"commands",
       "Teh quick brown fox jumps ovr the the lazy dgo.",
       {Call(&TOrtoSpellBase::Change, "The"), Call(&TOrtoSpellBase::ChangeAll, "over"),
        Call(&TOrtoSpellBase::DeleteRepeated), Call(&TOrtoSpellBase::Ignore)},
       "The quick brown fox jumps over the lazy dgo.",
       {"Teh", "ovr", "the the", "dgo"},
       11},
      {"no problem word", "The quick brown fox.", {}, "The quick brown fox.", {}, 4},
      {"dual capitals corrected", "THe fox", {}, "The fox", {}, 2},
      {"change all holds for the rest of the check",
       "ovr and ovr",
       {Call(&TOrtoSpellBase::ChangeAll, "over")},
       "over and over",
       {"ovr"},
       3},
      {"a change is checked again",
       "dgo",
       {Call(&TOrtoSpellBase::Change, "dgox"), Call(&TOrtoSpellBase::Change, "dog")},
       "dog",
       {"dgo", "dgox"},
       3},
      {"ignore all and add hold for the rest",
       "dgo zork dgo zork",
       {Call(&TOrtoSpellBase::IgnoreAll), Call(&TOrtoSpellBase::Add)},
       "dgo zork dgo zork",
       {"dgo", "zork"},
       4},
      {"auto-correct",
       "ovr ovr",
       {Call(&TOrtoSpellBase::AutoCorrect, "over")},
       "over over",
       {"ovr"},
       2},
      {"ignore repeated", "the the fox", {Call(&TOrtoSpellBase::IgnoreRepeated)}, "the the fox",
       {"the the"}, 3},
      {"change of an edited line",
       "the quick brwn fox",
       {[](TOrtoSpellBase& spell) { spell.ChangeEdited("the quick brown fox"); }},
       "the quick brown fox",
       {"brwn"},
       5},
      {"undo takes an automatic replacement back with the command before it",
       "ovr ovr dgo",
       {Call(&TOrtoSpellBase::ChangeAll, "over"), Call(&TOrtoSpellBase::Undo),
        Call(&TOrtoSpellBase::Cancel)},
       "ovr ovr dgo",
       {"ovr", "dgo", "ovr"},
       -1},
      {"undo of auto-correct and add",
       "ovr zork ovr qq",
       {Call(&TOrtoSpellBase::AutoCorrect, "over"), Call(&TOrtoSpellBase::Add),
        Call(&TOrtoSpellBase::Undo), Call(&TOrtoSpellBase::Undo), Call(&TOrtoSpellBase::Cancel)},
       "ovr zork ovr qq",
       {"ovr", "zork", "qq", "zork", "ovr"},
       -1},
      {"commands that do not fit a repeated word",
       "the the",
       {Call(&TOrtoSpellBase::Change, "x"), Call(&TOrtoSpellBase::IgnoreAll),
        Call(&TOrtoSpellBase::IgnoreRepeated)},
       "the the",
       {"the the"},
       2},
      {"undo depth of two",
       "qq ww ee rr",
       {Call(&TOrtoSpellBase::Ignore), Call(&TOrtoSpellBase::Ignore),
        Call(&TOrtoSpellBase::Ignore), Call(&TOrtoSpellBase::Undo), Call(&TOrtoSpellBase::Undo),
        Call(&TOrtoSpellBase::Undo), Call(&TOrtoSpellBase::Cancel)},
       "qq ww ee rr",
       {"qq", "ww", "ee", "rr", "ee", "ww"},
       -1,
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    TOrtoSpellBase spell;  // fresh: Ignore All and Change All outlive a check
    testing::ConfigureSmallEngine(spell, dir.str());
    spell.SetUIType(suiDialog);
    spell.SetEndMessageWordCount(true);
    spell.SetMaxUndo(row.max_undo);
    ScriptedDialog dialog(spell);
    spell.SetDialogHost(&dialog);
    dialog.script.assign(row.script.begin(), row.script.end());

    std::string text = row.text;
    spell.CheckString(text);
    EXPECT_FALSE(spell.CheckRunning());
    EXPECT_EQ(text, row.result);
    EXPECT_EQ(dialog.prompts, row.prompts);
    EXPECT_TRUE(dialog.script.empty());
    if (row.words >= 0) {
      EXPECT_EQ(dialog.end_messages, std::vector<std::string>{EndMessage(row.words)});
    } else {
      EXPECT_TRUE(dialog.end_messages.empty());
    }
    EXPECT_EQ(dialog.shown > 0, !row.prompts.empty());
  }
}

TEST_F(CheckLoopTest, ChangeAllHoldsForTheNextCheck) {
  dialog_.script = {Call(&TOrtoSpellBase::ChangeAll, "over")};
  std::string first = "ovr";
  spell_.CheckString(first);
  EXPECT_EQ(first, "over");
  std::string second = "dog ovr";
  spell_.CheckString(second);
  EXPECT_EQ(second, "dog over");
  EXPECT_EQ(dialog_.prompts, std::vector<std::string>{"ovr"});
  EXPECT_EQ(dialog_.end_messages.back(), EndMessage(2));
}

TEST_F(CheckLoopTest, CommandsReportTheirTextChangeStates) {
  spell_.SetSynchronousCheck(false);
  dialog_.drives_check = false;
  std::vector<int> states;
  spell_.OnParserReplaceWord = [&](bool before, const std::string&, int state) {
    if (!before) states.push_back(state);
  };
  spell_.OnParserIgnoreWord = [&](bool before, int state) {
    if (before) states.push_back(state);
  };
  std::string text = "Teh ovr dgo THe zork";
  spell_.CheckString(text);  // returns at the first problem word
  ASSERT_TRUE(spell_.CheckRunning());
  EXPECT_EQ(spell_.CurrentWord(), "Teh");
  std::string other = "dgo";
  spell_.CheckString(other);  // dropped while a check runs
  EXPECT_EQ(spell_.CurrentWord(), "Teh");

  spell_.Change("The");
  spell_.ChangeAll("over");
  spell_.Ignore();  // dgo; THe is corrected on the way to zork
  EXPECT_EQ(spell_.CurrentWord(), "zork");
  spell_.Undo();  // the automatic correction and the Ignore before it
  EXPECT_EQ(spell_.CurrentWord(), "dgo");
  spell_.StopCheck(false);
  EXPECT_FALSE(spell_.CheckRunning());
  EXPECT_EQ(text, "The over dgo THe zork");
  EXPECT_EQ(states, (std::vector<int>{kStateChange, kStateChangeAll, kStateIgnore,
                                      kStateAutoCorrect, kStateUndoChange}));
  EXPECT_EQ(dialog_.end_messages.size(), 1u);  // stopped, not canceled
}

TEST_F(CheckLoopTest, ResumingChecksWhatTheUserChangedMeanwhile) {
  spell_.SetSynchronousCheck(false);
  dialog_.drives_check = false;
  for (const bool from_last_position : {true, false}) {
    SCOPED_TRACE(from_last_position);
    spell_.SetResumeFromLastPosition(from_last_position);
    classlib::TEditControl control;
    control.SetText("fox dgo qq");
    spell_.CheckWindowControl(control, scmWholeText);
    ASSERT_EQ(spell_.CurrentWord(), "dgo");
    spell_.Ignore();
    spell_.Undo();
    ASSERT_TRUE(spell_.CanUndo() == false && spell_.CurrentWord() == "dgo");
    spell_.Ignore();
    ASSERT_EQ(spell_.CurrentWord(), "qq");
    // The user corrects "dgo" by hand and comes back to the dialog.
    control.SetSel(4, 7);
    control.ReplaceSel("dog", true);
    spell_.ResumeCheck();
    EXPECT_EQ(spell_.CurrentWord(), "qq");
    EXPECT_FALSE(spell_.CanUndo());  // positions may no longer fit
    // fox, dgo, qq, dgo again after the undo, qq; then from the last position "dog" and qq
    // are checked again, from the caret only qq.
    EXPECT_EQ(spell_.WordsChecked(), from_last_position ? 7 : 6);
    spell_.Cancel();
    EXPECT_FALSE(spell_.CheckRunning());
    spell_.Ignore();  // no check: nothing happens
    EXPECT_EQ(control.Text(), "fox dog qq");
  }
}

TEST_F(CheckLoopTest, AnErrorBreaksTheCheckOffAndTheNextOneRuns) {
  for (const TSpellCheckMode mode : {scmWholeText, scmSmart}) {
    SCOPED_TRACE(mode);
    classlib::TEditControl control;
    control.SetText("dgo fox");
    dialog_.drives_check = false;
    spell_.OnPromptWord = [](TControlParser*, const std::string&, bool) {
      throw std::runtime_error("the dialog failed");
    };
    EXPECT_THROW(spell_.CheckWindowControl(control, mode), std::runtime_error);
    EXPECT_FALSE(spell_.CheckRunning());

    spell_.OnPromptWord = nullptr;
    dialog_.drives_check = true;
    dialog_.script = {Call(&TOrtoSpellBase::Ignore)};
    dialog_.end_messages.clear();
    spell_.CheckWindowControl(control, mode);
    EXPECT_EQ(dialog_.end_messages, std::vector<std::string>{EndMessage(2)});
  }
}

TEST_F(CheckLoopTest, SmartCheckOfAnEditControl) {
  struct Row {
    const char* name;
    int selection_start, selection_end;
    bool answer_yes;
    std::vector<Command> script;
    std::vector<std::string> prompts;
    std::size_t questions;
    int words;  // -1: canceled
  } rows[] = {
      {"caret in mid-text: the rest first, then the start", 4, 4, true,
       {Call(&TOrtoSpellBase::Ignore), Call(&TOrtoSpellBase::Ignore),
        Call(&TOrtoSpellBase::Ignore)},
       {"ovr", "qq", "dgo"}, 0, 4},
      {"selection, then the remainder", 0, 7, true,
       {Call(&TOrtoSpellBase::Ignore), Call(&TOrtoSpellBase::Ignore),
        Call(&TOrtoSpellBase::Ignore)},
       {"dgo", "ovr", "qq"}, 1, 4},
      {"selection, remainder refused", 0, 7, false, {Call(&TOrtoSpellBase::Ignore)}, {"dgo"}, 1,
       -1},
      {"canceled in the first pass", 4, 4, true, {Call(&TOrtoSpellBase::Cancel)}, {"ovr"}, 0,
       -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    classlib::TEditControl control;
    control.SetText("dgo fox ovr qq");
    control.SetSel(row.selection_start, row.selection_end);
    ScriptedDialog dialog(spell_);
    spell_.SetDialogHost(&dialog);
    dialog.answer_yes = row.answer_yes;
    dialog.script.assign(row.script.begin(), row.script.end());
    spell_.CheckWindowControl(control, scmSmart);
    EXPECT_FALSE(spell_.CheckRunning());
    EXPECT_EQ(dialog.prompts, row.prompts);
    EXPECT_EQ(dialog.questions.size(), row.questions);
    if (row.words >= 0) {
      EXPECT_EQ(dialog.end_messages, std::vector<std::string>{EndMessage(row.words)});
    } else {
      EXPECT_TRUE(dialog.end_messages.empty());
    }
    EXPECT_EQ(dialog.closed, 1);  // the dialog stays open between the passes
    EXPECT_EQ(control.Text(), "dgo fox ovr qq");
  }
}

TEST_F(CheckLoopTest, CheckOfASelectionOnly) {
  classlib::TEditControl control;
  control.SetText("dgo fox ovr qq");
  control.SetSel(4, 11);  // "fox ovr"
  std::vector<TSpellDialogInitialPos> placements;
  spell_.OnPromptWord = [&](TControlParser*, const std::string&, bool) {
    placements.push_back(spell_.DialogInitialPos());
  };
  dialog_.script = {Call(&TOrtoSpellBase::Ignore)};
  spell_.CheckWindowSelection(control);
  EXPECT_EQ(dialog_.prompts, std::vector<std::string>{"ovr"});
  EXPECT_EQ(placements, std::vector<TSpellDialogInitialPos>{ipUnderSelection});
  EXPECT_TRUE(dialog_.end_messages.empty());
  EXPECT_EQ(spell_.DialogInitialPos(), ipLastUserPos);
  EXPECT_EQ(spell_.EndMessage(), emExceptCancel);

  // A check that fails leaves the same settings behind.
  spell_.OnPromptWord = [](TControlParser*, const std::string&, bool) {
    throw std::runtime_error("the dialog failed");
  };
  control.SetSel(4, 11);
  EXPECT_THROW(spell_.CheckWindowSelection(control), std::runtime_error);
  // The dialog's command posted for the word finds no check left.
  while (classlib::MainLoop().ProcessMessages()) {
  }
  EXPECT_FALSE(spell_.CheckRunning());
  EXPECT_EQ(spell_.DialogInitialPos(), ipLastUserPos);
  EXPECT_EQ(spell_.EndMessage(), emExceptCancel);
  EXPECT_FALSE(spell_.ParsingEngine().incomplete_last_word_allowed);
}

TEST_F(CheckLoopTest, WordCounts) {
  struct Row {
    const char* text;
    int words;
  } rows[] = {{"", 0}, {"The quick, brown fox.", 4}, {"e.g. U.S.A. and AT&T", 5},
              {"one\r\ntwo  three", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(spell_.WordCountOfString(row.text), row.words);
  }

  classlib::TEditControl control;
  control.SetText("dgo fox the the ovr");
  control.SetSel(4, 11);
  EXPECT_EQ(spell_.WordCountOfControl(control, scmSelection), 2);
  EXPECT_EQ(spell_.WordCountOfControl(control, scmWholeText), 5);
  EXPECT_EQ(spell_.WordCountOfControl(control, scmFromCursor), 0);
  int start = -1, end = -1;
  control.GetSel(start, end);
  EXPECT_EQ(start, 4);  // the caret goes back where it was
  EXPECT_EQ(end, 4);

  std::string text = "dgo fox the the ovr";
  TStringParser parser;
  parser.Initialize(text);
  bool has_errors = false;
  int errors = 0, words = 0;
  spell_.CountWords(parser, scmWholeText, true, false, has_errors, errors, words);
  EXPECT_TRUE(has_errors);
  EXPECT_EQ(errors, 3);  // dgo, the repeated the, ovr
  EXPECT_EQ(words, 5);
  spell_.CountWords(parser, scmWholeText, true, true, has_errors, errors, words);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(words, 1);
}

// A clock whose tick count moves on 400 ms each time it is read, as if each word took long.
class SlowWordsClock : public os::ClockSource {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::system_clock::time_point{};
  }
  std::uint32_t TickCountMs() const override { return ms_ += 400; }

 private:
  mutable std::uint32_t ms_ = 0xFFFFFE00;  // the count wraps during the search
};

class RecordingWaitCursor : public desktop::WaitCursorPresenter {
 public:
  void BeginWait() override {
    ++begun;
    ++depth;
  }
  void EndWait() override { --depth; }
  int begun = 0;
  int depth = 0;
};

// The wait cursor shows once a search has lasted more than a second and is gone when the
// dialog presents the word, when the text ends and after a word count; never when turned off.
TEST_F(CheckLoopTest, ALongSearchShowsTheWaitCursorUntilItStops) {
  SlowWordsClock clock;
  os::ScopedClockOverride slow(clock);
  RecordingWaitCursor cursor;
  desktop::ScopedWaitCursorPresenter installed(cursor);
  std::vector<int> shown_at_word;
  spell_.OnWordCheck = [&](TControlParser*, const std::string&, TWordCheckType&, std::string&) {
    shown_at_word.push_back(cursor.depth);
  };
  int shown_at_prompt = -1;
  dialog_.script = {[&](TOrtoSpellBase& spell) {
    shown_at_prompt = cursor.depth;
    spell.Ignore();
  }};
  std::string text = "the quick brown fox jumps dgo and the lazy dog";
  spell_.CheckString(text);
  // Read at the start and after each word: past 1000 ms after the third word.
  EXPECT_EQ(shown_at_word, (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(shown_at_prompt, 0);
  EXPECT_EQ(cursor.begun, 2);
  EXPECT_EQ(cursor.depth, 0);

  EXPECT_EQ(spell_.WordCountOfString(text), 10);
  EXPECT_EQ(cursor.begun, 3);
  EXPECT_EQ(cursor.depth, 0);

  spell_.SetUseHourglassCursor(false);
  dialog_.script = {Call(&TOrtoSpellBase::Ignore)};
  spell_.CheckString(text);
  EXPECT_EQ(spell_.WordCountOfString(text), 10);
  EXPECT_EQ(cursor.begun, 3);
}

}  // namespace
}  // namespace spell
