// Spelling as the user types in watched memos: which words are marked, the word being typed,
// re-checking only changed lines, automatic correction after a separator, and the engine's
// commands and options that clear the marks of every memo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/edit_control.h"
#include "platform/classlib/message_loop.h"
#include "platform/classlib/rich_memo.h"
#include "platform/sim/sim_desktop.h"
#include "small_engine.h"
#include "spell/memo_check_copy.h"
#include "spell/orto_spell.h"
#include "spell/spell_config_dialog_office.h"
#include "spell/spell_dialog_office.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

using testing_support::TempDir;

class LiveSpellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ConfigureSmallEngine(spell_, dir_.str());
    spell_.SetSynchronousCheck(false);
    live_ = &spell_.RegisterControl(memo_);
  }

  // Types the text as the user would: it ends at the caret.
  void Type(classlib::TRichMemo& memo, const std::string& text) {
    memo.SetText(text);
    memo.SetSelStart(static_cast<int>(text.size()));
  }

  TempDir dir_;
  // A watched memo outlives its registration: the component goes first.
  classlib::TRichMemo memo_{"MemoRichEdit"};
  TOrtoSpell spell_{nullptr, nullptr};
  TOrtoLiveRichEdit* live_ = nullptr;
};

TEST_F(LiveSpellingTest, MarksTheMisspelledWordsOfTheCheckedLines) {
  memo_.SetText("The qick fox\r\njumps ovr the dgo");
  EXPECT_TRUE(live_->WatchingSpelling());
  EXPECT_EQ(live_->CheckLines(0, 10, false), 2);
  EXPECT_EQ(live_->Errors(0, 10), (std::vector<TLiveError>{{4, 4}, {20, 3}, {28, 3}}));
  EXPECT_EQ(live_->Errors(1, 1), (std::vector<TLiveError>{{20, 3}, {28, 3}}));
}

// A right click on a misspelled word pops its suggestions up at the click with the word
// selected; the one picked replaces it. Elsewhere the memo keeps its own menu; Ignore All
// takes the mark away.
TEST_F(LiveSpellingTest, ARightClickOnAMisspelledWordPopsUpItsSuggestions) {
  memo_.SetText("The qick fox\r\njumps ovr");
  std::vector<std::string> shown;  // "x,y selection-start+length first-caption"
  int pick = spReplace;
  spell_.OnPopupDoMenu = [&](const std::vector<TSpellPopupEntry>& entries, int x, int y,
                             int& action, std::string& chosen) {
    shown.push_back(std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(memo_.SelStart()) + "+" + std::to_string(memo_.SelLength()) +
                    " " + (entries.empty() ? "" : entries.front().caption));
    action = pick;
    chosen = entries.empty() ? "" : entries.front().caption;
  };
  EXPECT_FALSE(live_->ContextMenu(1, 10, 20));  // "The"
  EXPECT_TRUE(live_->ContextMenu(7, 10, 20));   // inside "qick"
  EXPECT_EQ(shown, std::vector<std::string>{"10,20 4+4 quick"});
  EXPECT_EQ(memo_.Text(), "The quick fox\r\njumps ovr");
  EXPECT_EQ(memo_.SelStart(), 9);
  EXPECT_EQ(memo_.SelLength(), 0);

  pick = spIgnoreAll;
  memo_.SetSelStart(21);
  EXPECT_TRUE(live_->ContextMenu(-1, 5, 6));  // the menu key with the caret in "ovr"
  EXPECT_EQ(memo_.Text(), "The quick fox\r\njumps ovr");
  live_->CheckLines(0, 1, false);
  EXPECT_TRUE(live_->Errors(0, 1).empty());
}

// The popup's items act on the memo: a replacement takes the clicked word's place, Change All
// every occurrence; Ignore accepts the word where it follows the same word as where it was
// ignored, and after any other word it stays marked.
TEST_F(LiveSpellingTest, ThePopupsItemsActOnTheWordAndItsUnderlines) {
  const std::string text = "the dgo and fox dgo\r\nthe dgo jumps";
  struct Row {
    const char* name;
    int action;
    const char* chosen;
    const char* text_after;
    int caret_after;
    std::vector<TLiveError> errors_after;
  } rows[] = {
      {"replace", spReplace, "dog", "the dog and fox dgo\r\nthe dgo jumps", 7, {{16, 3}, {25, 3}}},
      {"change all", spChangeAll, "dog", "the dog and fox dog\r\nthe dog jumps", 7, {}},
      {"ignore", spIgnore, "I&gnore", "the dgo and fox dgo\r\nthe dgo jumps", 4, {{16, 3}}},
      {"cancel", spCancel, "", "the dgo and fox dgo\r\nthe dgo jumps", 4,
       {{4, 3}, {16, 3}, {25, 3}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    classlib::TRichMemo memo{"RichEditNote"};
    TOrtoLiveRichEdit& live = spell_.RegisterControl(memo);
    memo.SetText(text);
    live.CheckLines(0, 1, false);
    ASSERT_EQ(live.Errors(0, 1).size(), 3u);
    spell_.OnPopupDoMenu = [&](const std::vector<TSpellPopupEntry>&, int, int, int& action,
                               std::string& chosen) {
      action = row.action;
      chosen = row.chosen;
    };
    EXPECT_TRUE(live.ContextMenu(5, 10, 20));
    EXPECT_EQ(memo.Text(), row.text_after);
    EXPECT_EQ(memo.SelStart(), row.caret_after);
    // Every line checked again, as after a change of the options.
    live.MarkAllDirty();
    live.CheckLines(0, 1, false);
    EXPECT_EQ(live.Errors(0, 1), row.errors_after);
    // Another memo keeps its own memory of words ignored once.
    memo_.SetText(text);
    live_->CheckLines(0, 1, false);
    EXPECT_EQ(live_->Errors(0, 1).size(), 3u);
    spell_.UnregisterControl(memo);
  }
}

// The same memory counts only while the popup offers Ignore.
TEST_F(LiveSpellingTest, AWordIgnoredOnceIsMarkedAgainWhenThePopupNoLongerOffersIgnore) {
  memo_.SetText("the dgo");
  spell_.OnPopupDoMenu = [&](const std::vector<TSpellPopupEntry>&, int, int, int& action,
                             std::string&) { action = spIgnore; };
  EXPECT_TRUE(live_->ContextMenu(5, 0, 0));
  live_->CheckLines(0, 0, false);
  EXPECT_TRUE(live_->Errors(0, 0).empty());
  live_->MenuOptions &= static_cast<TSpellPopupOptions>(~PopupOptionBit(spIgnore));
  live_->MarkAllDirty();
  live_->CheckLines(0, 0, false);
  EXPECT_EQ(live_->Errors(0, 0), (std::vector<TLiveError>{{4, 3}}));
}

// Spelling on the popup opens the dialog on the clicked word alone, placed under it and
// without an end message; what the dialog changed comes back into the memo.
TEST_F(LiveSpellingTest, ThePopupsSpellingItemChecksTheClickedWordWithTheDialog) {
  memo_.SetText("The qick fox jumps ovr");
  const TSpellEndMessage end_message = spell_.EndMessage();
  spell_.OnPopupDoMenu = [&](const std::vector<TSpellPopupEntry>& entries, int, int,
                             int& action, std::string& chosen) {
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().caption, "&Spelling ...");
    action = entries.back().tag;
    chosen = entries.back().caption;
  };
  std::vector<std::string> prompts;
  std::vector<std::string> memo_selections;
  spell_.OnPromptWord = [&](TControlParser*, const std::string& word, bool) {
    prompts.push_back(word);
    memo_selections.push_back(memo_.Text().substr(static_cast<std::size_t>(memo_.SelStart()),
                                                  static_cast<std::size_t>(memo_.SelLength())));
    classlib::MainLoop().Post([this] { spell_.Change("quick"); });
  };
  EXPECT_TRUE(live_->ContextMenu(6, 0, 0));
  EXPECT_FALSE(spell_.CheckRunning());
  EXPECT_EQ(prompts, std::vector<std::string>{"qick"});
  EXPECT_EQ(memo_selections, std::vector<std::string>{"qick"});
  EXPECT_EQ(memo_.Text(), "The quick fox jumps ovr");
  // The engine's settings for the selection check and the fixture's asynchronous checks are
  // back.
  EXPECT_FALSE(spell_.SynchronousCheck());
  EXPECT_EQ(spell_.EndMessage(), end_message);
  live_->CheckLines(0, 0, false);
  EXPECT_EQ(live_->Errors(0, 0), (std::vector<TLiveError>{{20, 3}}));
}

// The dialog's Ignore over the memo (the memo showing the dialog's word selected) ignores that
// occurrence in the memo as the popup's Ignore does.
TEST_F(LiveSpellingTest, TheDialogsIgnoreOnTheMemosWordIgnoresThatOccurrence) {
  memo_.SetText("the dgo and fox dgo");
  std::vector<std::string> prompts;
  spell_.OnPromptWord = [&](TControlParser*, const std::string& word, bool) {
    prompts.push_back(word);
    const bool first = prompts.size() == 1;
    classlib::MainLoop().Post([this, first] {
      if (first) {
        spell_.Ignore();
      } else {
        spell_.Cancel();
      }
    });
  };
  classlib::TEditControl copy;
  TMemoCheckCopy check(spell_, memo_, copy);
  check.CheckSmart();
  EXPECT_EQ(prompts, (std::vector<std::string>{"dgo", "dgo"}));
  live_->CheckLines(0, 0, false);
  EXPECT_EQ(live_->Errors(0, 0), (std::vector<TLiveError>{{16, 3}}));
}

TEST_F(LiveSpellingTest, TheWordBeingTypedIsNotMarkedUntilTheCaretMovesOn) {
  Type(memo_, "The qick");
  live_->CheckLines(0, 0, true);
  EXPECT_TRUE(live_->Errors(0, 0).empty());
  EXPECT_TRUE(live_->Lines()[0].dirty);
  // Without the focus the word at the caret is no longer being typed.
  live_->CheckLines(0, 0, false);
  EXPECT_EQ(live_->Errors(0, 0), (std::vector<TLiveError>{{4, 4}}));
  Type(memo_, "The qick ");
  live_->CheckLines(0, 0, true);
  EXPECT_EQ(live_->Errors(0, 0), (std::vector<TLiveError>{{4, 4}}));
}

TEST_F(LiveSpellingTest, OnlyVisibleChangedLinesAreCheckedAgain) {
  memo_.SetText("dgo\r\nfox\r\nqick\r\nlazy");
  EXPECT_EQ(live_->CheckLines(0, 2, false), 3);
  EXPECT_EQ(live_->CheckLines(0, 2, false), 0);
  memo_.SetText("dgo\r\nfxo\r\nqick\r\nlazy");
  EXPECT_EQ(live_->CheckLines(0, 2, false), 1);
  EXPECT_EQ(live_->Errors(1, 1), (std::vector<TLiveError>{{5, 3}}));
  EXPECT_EQ(live_->CheckLines(3, 3, false), 1);  // scrolled into view
}

TEST_F(LiveSpellingTest, ASeparatorAfterAWordWithACorrectionCorrectsIt) {
  spell_.InternalDictionary().AddAutoCorrect("teh", "the");
  struct Row {
    const char* name;
    const char* before;
    int caret;
    char typed;
    const char* after;
    int caret_after;
  } rows[] = {
      {"at the end", "I saw teh ", 10, ' ', "I saw the ", 10},
      {"before more text", "teh. fox", 4, '.', "the. fox", 4},
      {"on the second line", "fox\r\nteh,", 9, ',', "fox\r\nthe,", 9},
      {"longer correction", "teh ", 4, 'x', "teh ", 4},  // not a trigger character
      {"no correction", "dgo ", 4, ' ', "dgo ", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    memo_.SetText(row.before);
    memo_.SetSelStart(row.caret);
    live_->LiveCorrect(row.typed);
    EXPECT_EQ(memo_.Text(), row.after);
    EXPECT_EQ(memo_.SelStart(), row.caret_after);
  }
  spell_.InternalDictionary().AddAutoCorrect("thx", "thanks");
  memo_.SetText("thx and");
  memo_.SetSelStart(4);
  EXPECT_TRUE(live_->LiveCorrect(' '));
  EXPECT_EQ(memo_.Text(), "thanks and");
  EXPECT_EQ(memo_.SelStart(), 7);  // after the separator
}

// The keys as the memo's view reports them: the typed character first, the release after the
// memo took it.
void TypeKey(classlib::TRichMemo& memo, char typed) {
  memo.InputKeyDown();
  memo.InputKeyPress(typed);
  const int caret = memo.SelStart();
  std::string text = memo.Text();
  text.insert(static_cast<std::size_t>(caret), 1, typed);
  memo.SetText(std::move(text));
  memo.SetSelStart(caret + 1);
  memo.InputKeyUp();
}

TEST_F(LiveSpellingTest, ReleasingTheSeparatorsKeyCorrectsTheWordBeforeIt) {
  spell_.InternalDictionary().AddAutoCorrect("teh", "the");
  for (const char typed : std::string("I saw teh")) TypeKey(memo_, typed);
  EXPECT_EQ(memo_.Text(), "I saw teh");
  TypeKey(memo_, ' ');
  EXPECT_EQ(memo_.Text(), "I saw the ");
  EXPECT_EQ(memo_.SelStart(), 10);  // after the separator
  // A release without a character typed before it (a shift key, an arrow) corrects nothing.
  memo_.SetText("teh ");
  memo_.SetSelStart(4);
  memo_.InputKeyUp();
  EXPECT_EQ(memo_.Text(), "teh ");
  // Switched off in the options: the word stays.
  spell_.Config().SetOptions(spell_.Config().GetOptions() & ~OptionBit(soLiveCorrect));
  memo_.SetText("teh");
  memo_.SetSelStart(3);
  TypeKey(memo_, ' ');
  EXPECT_EQ(memo_.Text(), "teh ");
  // Unwatched, the memo's keys reach nothing.
  spell_.UnregisterControl(memo_);
  EXPECT_FALSE(memo_.LiveInput.KeyUp);
}

// A watched plain edit on the virtual clock: slow paints take its underlines away until no key
// has come for the restart time; a rich edit has no suspension.
class PlainEditLiveSpellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ConfigureSmallEngine(spell_, dir_.str());
    spell_.RegisterControl(edit_, TLiveControlKind::kPlainEdit);
    edit_.SetText("the dgo");
  }

  std::size_t UnderlinesShown() { return edit_.OnGetUnderlines(0, 0, false).size(); }

  TempDir dir_;
  classlib::MessageLoop loop_;
  sim::SimDesktop desktop_{loop_};
  classlib::TRichMemo edit_{"SpellingErrorsEdit"};
  TOrtoSpell spell_{nullptr, nullptr, loop_};
};

TEST_F(PlainEditLiveSpellingTest, SlowPaintsSuspendTheUnderlinesUntilTheKeysRest) {
  ASSERT_EQ(UnderlinesShown(), 1u);
  for (int paint = 0; paint < 3; ++paint) {
    edit_.UnderlinesPainted(400);
    desktop_.RunFor(100);
  }
  ASSERT_NE(spell_.Suspension(edit_), nullptr);
  EXPECT_TRUE(spell_.Suspension(edit_)->Suspended());
  EXPECT_EQ(UnderlinesShown(), 0u);
  desktop_.RunFor(1000);
  edit_.InputKeyDown();  // typing keeps them away
  desktop_.RunFor(1500);
  EXPECT_EQ(UnderlinesShown(), 0u);
  desktop_.RunFor(200);
  EXPECT_EQ(UnderlinesShown(), 1u);

  // A click brings them back 10 ms after it.
  for (int paint = 0; paint < 3; ++paint) edit_.UnderlinesPainted(400);
  ASSERT_EQ(UnderlinesShown(), 0u);
  edit_.InputMouseUp();
  desktop_.RunFor(20);
  EXPECT_EQ(UnderlinesShown(), 1u);
}

TEST_F(PlainEditLiveSpellingTest, TheComponentsTimingReachesTheEditAndRichEditsHaveNone) {
  TLiveTiming timing;
  timing.cutoff_ms = 1000;
  spell_.SetTiming(timing);
  for (int paint = 0; paint < 3; ++paint) edit_.UnderlinesPainted(400);
  EXPECT_FALSE(spell_.Suspension(edit_)->Suspended());
  EXPECT_EQ(spell_.Suspension(edit_)->Timing.cutoff_ms, 1000u);
  classlib::TRichMemo memo{"MemoRichEdit"};
  spell_.RegisterControl(memo);
  EXPECT_EQ(spell_.Suspension(memo), nullptr);
  spell_.UnregisterControl(memo);
}

TEST_F(LiveSpellingTest, TheOptionsDialogsSampleIsUnderlinedEvenWithLiveSpellingOff) {
  spell_.Config().SetOptions(spell_.Config().GetOptions() & ~OptionBit(soLiveSpelling));
  std::vector<std::string> opened;
  spell_.OnOpenAddress = [&](const std::string& address) {
    opened.push_back(address);
    return true;
  };
  spell_.URLEditDictionaries = "https://example.org/making";
  {
    TSpellCheckConfigDialogV4 dialog(nullptr);
    dialog.DialogControl.BindSpell(&spell_);
    classlib::TRichMemo& sample = dialog.SpellingErrorsEdit;
    EXPECT_EQ(sample.Text(), "(spelling errorss)");
    EXPECT_TRUE(sample.Visible());
    ASSERT_TRUE(spell_.IsControlRegistered(sample));
    ASSERT_NE(spell_.Suspension(sample), nullptr);  // a plain edit
    // Neither word is in the small dictionary; the memo stays unmarked.
    EXPECT_EQ(sample.OnGetUnderlines(0, 0, false).size(), 2u);
    EXPECT_TRUE(memo_.OnGetUnderlines(0, 0, false).empty());
    dialog.LearningLabel.Click();
    dialog.DownloadLabel.Click();  // no page named: nothing opens
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/making"});
}

TEST_F(LiveSpellingTest, IgnoreAllAndAddClearTheMarksOfEveryWatchedMemo) {
  classlib::TRichMemo note{"RichEditNote"};
  TOrtoLiveRichEdit& note_live = spell_.RegisterControl(note);
  struct Row {
    const char* name;
    const char* word;
    classlib::TButton TSpellDialogV4::*button;
  } rows[] = {
      {"ignore all", "dgo", &TSpellDialogV4::IgnoreAllButton},
      {"add", "fxo", &TSpellDialogV4::AddButton},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    memo_.SetText(std::string("the ") + row.word);
    note.SetText(row.word);
    live_->CheckLines(0, 0, false);
    note_live.CheckLines(0, 0, false);
    ASSERT_EQ(live_->Errors(0, 0).size(), 1u);
    ASSERT_EQ(note_live.Errors(0, 0).size(), 1u);

    classlib::TEditControl checked;
    checked.SetText(row.word);
    spell_.CheckWindowControl(checked, scmWholeText);
    auto* dialog = dynamic_cast<TSpellDialogV4*>(spell_.SpellDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE((dialog->*row.button).Enabled());
    (dialog->*row.button).Click();
    ASSERT_FALSE(spell_.CheckRunning());
    while (classlib::MainLoop().ProcessMessages()) {
    }

    EXPECT_EQ(live_->CheckLines(0, 0, false), 1);
    EXPECT_EQ(note_live.CheckLines(0, 0, false), 1);
    EXPECT_TRUE(live_->Errors(0, 0).empty());
    EXPECT_TRUE(note_live.Errors(0, 0).empty());
  }
  spell_.UnregisterControl(note);
  EXPECT_FALSE(spell_.IsControlRegistered(note));
  EXPECT_FALSE(note.OnGetUnderlines);
}

TEST_F(LiveSpellingTest, RemovingLiveSpellingClearsTheUnderlines) {
  memo_.SetText("dgo");
  int invalidated = 0;
  live_->OnInvalidate = [&] { ++invalidated; };
  live_->CheckLines(0, 0, false);
  ASSERT_EQ(live_->Errors(0, 0).size(), 1u);
  const TSpellOptions options = spell_.Config().GetOptions();
  spell_.Config().SetOptions(options & ~OptionBit(soLiveSpelling));
  EXPECT_FALSE(live_->WatchingSpelling());
  EXPECT_TRUE(live_->Lines().empty());
  EXPECT_TRUE(live_->Errors(0, 0).empty());
  EXPECT_EQ(live_->CheckLines(0, 0, false), 0);
  EXPECT_GT(invalidated, 0);

  spell_.Config().SetOptions(options);
  EXPECT_TRUE(live_->WatchingSpelling());
  live_->CheckLines(0, 0, false);
  EXPECT_EQ(live_->Errors(0, 0).size(), 1u);
  spell_.SetLiveSpellingEnabled(false);
  EXPECT_TRUE(live_->Errors(0, 0).empty());
  // A memo set to manual keeps its own settings.
  spell_.SetControlAutomatic(memo_, false);
  spell_.SetLiveSpellingEnabled(true);
  EXPECT_FALSE(live_->WatchingSpelling());
}

}  // namespace
}  // namespace spell
