// The spelling dialogs driven as a user drives them: the component creates the form at the
// first problem word, places it, presents each word, and the form's buttons give the commands.
// The checks run without waiting (the test clicks between words) over an edit control at a
// known place on a one-monitor screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/edit_control.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/screen.h"
#include "platform/os/code_page.h"
#include "small_engine.h"
#include "spell/dialog_placement.h"
#include "spell/orto_spell_dialogs.h"
#include "spell/spell_dialog_classic.h"
#include "spell/spell_dialog_office.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

using testing_support::TempDir;

// A fixed screen, so expected positions are plain arithmetic. The work area ends at 1040, 40
// pixels above the monitor's bottom edge, and there is no pointer position, so the real pointer
// cannot influence a result.
class OneMonitorScreen : public desktop::Screen {
 public:
  std::vector<desktop::Monitor> Monitors() const override {
    return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
  }
  std::int32_t PixelsPerInch() const override { return 96; }
  std::optional<desktop::Point> PointerPosition() const override { return std::nullopt; }
};

// Keeps each box as "caption|text" in the order shown, without waiting for an answer. Tests
// compare the list to see whether a check ended with its message.
class RecordingMessageBoxes : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons) override {
    shown.push_back(caption + "|" + text);
  }
  std::vector<std::string> shown;
};

// Written in the "caption|text" form that RecordingMessageBoxes stores.
constexpr const char* kEndMessage = "Spelling|The spelling check is complete.";

// Runs one component over one edit control, with no views attached: the tests act on the form
// objects directly. The screen and the directory are declared before the component and so outlive
// it.
class SpellDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ConfigureSmallEngine(spell_, dir_.str());
    // Makes Check return at each problem word with the dialog open, so the test can click and look
    // between words.
    spell_.SetSynchronousCheck(false);
    // The origin from which the placement tests work out their expected coordinates.
    memo_.SetClientOriginOnScreen({100, 100});
  }

  // Starts a whole-text check of the memo; it stops at the first problem word.
  void Check(const std::string& text) {
    memo_.SetText(text);
    spell_.CheckWindowControl(memo_, scmWholeText);
  }
  // The cast gives null both when no dialog is open and when the open one is classic, so either
  // case fails the test with a message instead of a crash. Call it again after a command that may
  // have ended the check or changed the form, rather than keeping an old reference.
  TSpellDialogV4& Office() {
    auto* form = dynamic_cast<TSpellDialogV4*>(spell_.SpellDialog());
    if (form == nullptr) throw std::runtime_error("no Office-style dialog open");
    return *form;
  }
  // The classic counterpart of Office(), throwing in the same two cases.
  TSpellDialog& Classic() {
    auto* form = dynamic_cast<TSpellDialog*>(spell_.SpellDialog());
    if (form == nullptr) throw std::runtime_error("no classic dialog open");
    return *form;
  }
  // The released form goes once the loop has handled the message that closed it.
  void HandleMessages() {
    while (classlib::MainLoop().ProcessMessages()) {
    }
  }

  TempDir dir_;
  OneMonitorScreen screen_;
  TOrtoSpellDialogs spell_{nullptr, &screen_};
  classlib::TEditControl memo_;
  RecordingMessageBoxes boxes_;
  desktop::ScopedMessageBoxPresenter scoped_boxes_{boxes_};
};

// Follows one position through two checks: the first opens below the control, the user moves the
// dialog, and the second check opens a dialog where the first was left.
TEST_F(SpellDialogTest, OpensAtTheFirstWordAndComesBackWhereTheUserLeftIt) {
  Check("The qick fox\r\njumps ovr the dog");
  TSpellDialogV4& dialog = Office();
  EXPECT_TRUE(dialog.Visible());
  EXPECT_EQ(dialog.Caption(), "Spelling");
  // The edit shows only the line that holds the problem word, not the whole text.
  EXPECT_EQ(dialog.NotFoundRichEdit.Text(), "The qick fox");
  // First check ever: below the checked control.
  EXPECT_EQ(dialog.Placement.Left, 100);
  // The control's top at 100 plus its height gives its bottom edge, and the left edges line up at
  // 100.
  EXPECT_EQ(dialog.Placement.Top, 100 + memo_.WindowHeight());

  dialog.Placement.Left = 700;  // the user moves the dialog
  dialog.Placement.Top = 40;
  dialog.IgnoreButton.Click();
  EXPECT_EQ(spell_.CurrentWord(), "ovr");
  EXPECT_EQ(Office().NotFoundRichEdit.Text(), "jumps ovr the dog");
  // "ovr" was the last problem word, so ignoring it ends the check: the component lets go of the
  // form and shows the closing message.
  Office().IgnoreButton.Click();
  EXPECT_FALSE(spell_.CheckRunning());
  EXPECT_EQ(spell_.SpellDialog(), nullptr);
  EXPECT_EQ(boxes_.shown, std::vector<std::string>{kEndMessage});
  // Lets the released form go before the next check opens another.
  HandleMessages();

  Check("dgo");
  EXPECT_EQ(Office().Placement.Left, 700);
  EXPECT_EQ(Office().Placement.Top, 40);
  Office().CancelButton.Click();
  EXPECT_EQ(boxes_.shown.size(), 1u);  // a canceled check ends without the message
}

TEST_F(SpellDialogTest, RememberedPositionOffTheScreenIsPulledIntoTheWorkArea) {
  // The configuration is loaded before it is changed, so the two values set here are the ones the
  // check works from.
  spell_.Config().EnsureLoaded();
  spell_.Config().SetDialogX(5000);
  spell_.Config().SetDialogY(-300);
  Check("dgo");
  // From 5000 the dialog moves left until its right edge meets the work area's at 1920; from -300
  // it moves down to the top edge at 0.
  EXPECT_EQ(Office().Placement.Left, 1920 - Office().Placement.Width);
  EXPECT_EQ(Office().Placement.Top, 0);
}

TEST_F(SpellDialogTest, ADialogOverTheWordMovesBelowIt) {
  spell_.Config().EnsureLoaded();
  // A dialog at 90, 90 begins just above and to the left of the text at 100, 100, so it would
  // cover the word.
  spell_.Config().SetDialogX(90);
  spell_.Config().SetDialogY(90);
  Check("The qick fox");
  // "qick" starts at column 4 of line 0 (8-pixel characters, 16-pixel lines).
  EXPECT_EQ(Office().Placement.Left, 100 + 4 * 8 + kNearRectGapX);
  // The first line runs from 100 to 116, so the dialog's top is the word's lower edge plus the
  // gap.
  EXPECT_EQ(Office().Placement.Top, 100 + 16 + kNearRectGapY);
}

// Each text is chosen so that a single command settles the whole check. The result can then be
// read from the memo at once, and each row must end with one closing message.
TEST_F(SpellDialogTest, ButtonsGiveTheCommands) {
  struct Row {
    const char* name;
    const char* text;
    void (*act)(TSpellDialogV4&);
    const char* result;
  } rows[] = {
      {"change to the first suggestion", "The dgo", [](TSpellDialogV4& d) { d.ChangeButton.Click(); },
       "The dog"},
      {"double click on a suggestion", "The dgo",
       [](TSpellDialogV4& d) { d.SuggestionsListbox.DoubleClickItem(0); }, "The dog"},
      {"change all", "dgo and dgo", [](TSpellDialogV4& d) { d.ChangeAllButton.Click(); },
       "dog and dog"},
      // Change All and Ignore All hold across checks: each row has its own word.
      {"ignore all", "fxo and fxo", [](TSpellDialogV4& d) { d.IgnoreAllButton.Click(); },
       "fxo and fxo"},
      {"delete a repeated word", "the the dog", [](TSpellDialogV4& d) { d.ChangeButton.Click(); },
       "the dog"},
      {"keep a repeated word", "the the dog", [](TSpellDialogV4& d) { d.IgnoreButton.Click(); },
       "the the dog"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Check(row.text);
    // Office() is asked for in every row because the former row's form was released when its check
    // ended.
    row.act(Office());
    EXPECT_FALSE(spell_.CheckRunning());
    EXPECT_EQ(memo_.Text(), row.result);
    HandleMessages();
  }
  // One message for each row shows that all the checks ran to their end and none was canceled.
  EXPECT_EQ(boxes_.shown.size(), std::size(rows));
}

// Change turns "dgo" into "dog" and moves on to "fxo". Undo must reverse both the text and the
// position, so "dgo" is the current word again, and with its single step used up the button goes
// dark.
TEST_F(SpellDialogTest, UndoPutsTheWordBackAndPresentsItAgain) {
  Check("dgo fxo");
  Office().ChangeButton.Click();
  EXPECT_EQ(memo_.Text(), "dog fxo");
  ASSERT_TRUE(Office().UndoButton.Enabled());
  Office().UndoButton.Click();
  EXPECT_EQ(memo_.Text(), "dgo fxo");
  EXPECT_EQ(spell_.CurrentWord(), "dgo");
  EXPECT_FALSE(Office().UndoButton.Enabled());
  Office().CancelButton.Click();
}

TEST_F(SpellDialogTest, AWordWithoutSuggestionsLeavesOnlyIgnoreUsable) {
  Check("zzqqxx");
  TSpellDialogV4& dialog = Office();
  // The list holds a placeholder line instead of standing empty. It is disabled so that the
  // placeholder cannot be picked as a replacement.
  EXPECT_EQ(dialog.SuggestionsListbox.Items(), std::vector<std::string>{"(no suggestions)"});
  EXPECT_FALSE(dialog.SuggestionsListbox.Enabled());
  EXPECT_FALSE(dialog.ChangeButton.Enabled());
  EXPECT_FALSE(dialog.ChangeAllButton.Enabled());
  EXPECT_FALSE(dialog.AutoCorrectButton.Enabled());
  // With the change buttons disabled, the focus goes to a button that still works.
  EXPECT_EQ(dialog.FocusedControl(), &dialog.IgnoreButton);
  EXPECT_EQ(dialog.IgnoreButton.Caption(), "I&gnore Once");
  EXPECT_FALSE(dialog.HelpButton.Visible());  // no help context
  dialog.CancelButton.Click();
}

// For a repeated word the list offers the word once, already selected. Editing the line and Ignore
// All are not available here.
TEST_F(SpellDialogTest, ARepeatedWordOffersTheSingleWord) {
  Check("the the dog");
  TSpellDialogV4& dialog = Office();
  EXPECT_EQ(dialog.NotFoundText.Caption(), "Repeated Word:");
  EXPECT_EQ(dialog.SuggestionsListbox.Items(), std::vector<std::string>{"the"});
  EXPECT_EQ(dialog.SuggestionsListbox.ItemIndex(), 0);
  EXPECT_FALSE(dialog.NotFoundRichEdit.Enabled());
  EXPECT_FALSE(dialog.IgnoreAllButton.Enabled());
  dialog.CancelButton.Click();
}

// EditKind() is 0 for an untouched line, 1 when only the problem word was edited and 2 when the
// edit reaches beyond it. Here "The " and " fox" are unchanged, so the kind is 1 and EditedText()
// is just "quack".
TEST_F(SpellDialogTest, EditingOnlyTheWordThenChangePutsTheTypedWordIn) {
  Check("The qick fox");
  TSpellDialogV4& dialog = Office();
  dialog.NotFoundRichEdit.SetText("The quack fox");
  EXPECT_EQ(dialog.EditKind(), 1);
  EXPECT_EQ(dialog.EditedText(), "quack");
  EXPECT_FALSE(dialog.PromptMode());
  EXPECT_EQ(dialog.NotFoundText.Caption(), "&Replace With:");
  // The same button serves two commands: while there is an edit it takes the edit back instead of
  // ignoring the word.
  EXPECT_EQ(dialog.IgnoreButton.Caption(), "Undo &Edit");
  EXPECT_FALSE(dialog.IgnoreAllButton.Enabled());
  EXPECT_FALSE(dialog.AddButton.Enabled());
  dialog.ChangeButton.Click();
  EXPECT_EQ(memo_.Text(), "The quack fox");
  // The typed word is checked again.
  EXPECT_EQ(spell_.CurrentWord(), "quack");
  Office().CancelButton.Click();
}

// The suggestion still selected in the list is not what the user typed: Change All takes the
// typed word.
TEST_F(SpellDialogTest, ChangeAllAfterEditingOnlyTheWordTakesTheTypedWord) {
  Check("dgo and dgo");
  // Makes sure the list really has "dog" selected, otherwise the test could not tell the typed
  // word from the suggestion.
  ASSERT_EQ(Office().SuggestionsListbox.SelectedText(), "dog");
  Office().NotFoundRichEdit.SetText("fox and dgo");
  ASSERT_EQ(Office().EditKind(), 1);
  ASSERT_TRUE(Office().ChangeAllButton.Enabled());
  Office().ChangeAllButton.Click();
  // Both places take "fox", the second one without being presented, and no problem word is left to
  // keep the check running.
  EXPECT_EQ(memo_.Text(), "fox and fox");
  EXPECT_FALSE(spell_.CheckRunning());
}

TEST_F(SpellDialogTest, DeletingTheWordThenChangeRemovesIt) {
  Check("The qick fox");
  Office().NotFoundRichEdit.SetText("The  fox");
  EXPECT_EQ(Office().EditKind(), 1);
  // An empty text with kind 1 means the word was deleted, which must stay distinct from kind 0,
  // where nothing was edited.
  EXPECT_EQ(Office().EditedText(), "");
  Office().ChangeButton.Click();
  // Only the word's own characters go; the spaces on both sides stay, so two remain in a row.
  EXPECT_EQ(memo_.Text(), "The  fox");
}

TEST_F(SpellDialogTest, EditingOutsideTheWordChangesTheWholeLine) {
  Check("The qick fox\r\ndgo");
  TSpellDialogV4& dialog = Office();
  dialog.NotFoundRichEdit.SetText("A quick fox");
  // "The" became "A", which lies outside "qick", so the edit counts as one of the whole line and
  // EditedText() returns all of it.
  EXPECT_EQ(dialog.EditKind(), 2);
  EXPECT_EQ(dialog.EditedText(), "A quick fox");
  // Change All and AutoCorrect work on a single word, and a line edit has none to give them;
  // Change alone stays usable.
  EXPECT_FALSE(dialog.ChangeAllButton.Enabled());
  EXPECT_FALSE(dialog.AutoCorrectButton.Enabled());
  EXPECT_TRUE(dialog.ChangeButton.Enabled());
  dialog.ChangeButton.Click();
  // Only the edited line is replaced. The line break and the second line stay, and the check goes
  // on to "dgo" there.
  EXPECT_EQ(memo_.Text(), "A quick fox\r\ndgo");
  EXPECT_EQ(spell_.CurrentWord(), "dgo");
  Office().CancelButton.Click();
}

TEST_F(SpellDialogTest, UndoEditRestoresTheLoadedLine) {
  Check("The qick fox");
  TSpellDialogV4& dialog = Office();
  // Changes "fox", not the problem word, so the whole line has to be restored.
  dialog.NotFoundRichEdit.SetText("The qick fix");
  ASSERT_EQ(dialog.IgnoreButton.Caption(), "Undo &Edit");
  dialog.IgnoreButton.Click();
  EXPECT_EQ(memo_.Text(), "The qick fox");  // nothing changed in the document
  EXPECT_EQ(dialog.NotFoundRichEdit.Text(), "The qick fox");
  EXPECT_TRUE(dialog.PromptMode());
  EXPECT_EQ(dialog.EditKind(), 0);
  EXPECT_EQ(dialog.NotFoundText.Caption(), "Not Found:");
  EXPECT_EQ(dialog.IgnoreButton.Caption(), "I&gnore Once");
  // Restoring the text must also restore the highlight on the problem word. Positions count from
  // zero: "The " takes 0 to 3, so "qick" starts at 4 and is 4 long.
  ASSERT_EQ(dialog.NotFoundRichEdit.Marks().size(), 1u);
  const classlib::TTextMark& mark = dialog.NotFoundRichEdit.Marks().front();
  EXPECT_EQ(mark.Start, 4);
  EXPECT_EQ(mark.Length, 4);
  EXPECT_EQ(mark.TextColor, 0x0000FF);
  EXPECT_EQ(mark.Style, fsBold);
  // Undoing the edit is not an Ignore: the check still stands at the same word.
  EXPECT_TRUE(spell_.CheckRunning());
  EXPECT_EQ(spell_.CurrentWord(), "qick");
  dialog.CancelButton.Click();
}

// The colour and the style are set before each check and must arrive unchanged in the mark on
// "qick", including combined styles and no style at all.
TEST_F(SpellDialogTest, TheProblemWordTakesTheComponentsColourAndStyle) {
  struct Row {
    const char* name;
    TColor color;
    TFontStyles style;
  };
  const Row rows[] = {
      {"red and bold, as by default", 0x0000FF, fsBold},
      {"italic and underlined", 0x0000FF, fsItalic | fsUnderline},
      {"struck out in green", 0x008000, fsStrikeOut},
      {"only a colour", 0x800000, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    spell_.DialogMisspelledWordColor = row.color;
    spell_.DialogMisspelledWordStyle = row.style;
    Check("The qick fox");
    TSpellDialogV4& dialog = Office();
    ASSERT_EQ(dialog.NotFoundRichEdit.Marks().size(), 1u);
    const classlib::TTextMark& mark = dialog.NotFoundRichEdit.Marks().front();
    EXPECT_EQ(mark.Start, 4);
    EXPECT_EQ(mark.Length, 4);
    EXPECT_EQ(mark.TextColor, row.color);
    EXPECT_EQ(mark.Style, row.style);
    dialog.CancelButton.Click();
    HandleMessages();
  }
}

TEST_F(SpellDialogTest, TypingTheLineBackReturnsToPromptMode) {
  Check("The qick fox");
  TSpellDialogV4& dialog = Office();
  dialog.NotFoundRichEdit.SetText("The qck fox");
  ASSERT_FALSE(dialog.PromptMode());
  // Prompt mode depends on whether the text equals the loaded line, not on whether the user has
  // typed, so retyping the original brings back the mode and the word's mark.
  dialog.NotFoundRichEdit.SetText("The qick fox");
  EXPECT_TRUE(dialog.PromptMode());
  EXPECT_EQ(dialog.NotFoundRichEdit.Marks().size(), 1u);
  dialog.CancelButton.Click();
}

TEST_F(SpellDialogTest, ComingBackToTheDialogChecksWhatTheUserChanged) {
  Check("dgo qq");
  TSpellDialogV4& dialog = Office();
  // While the dialog is inactive the user may edit the document, so its commands are disabled
  // until it is active again.
  dialog.Deactivate();
  EXPECT_FALSE(dialog.IgnoreButton.Enabled());
  EXPECT_FALSE(dialog.ChangeButton.Enabled());
  memo_.SetSel(0, 3);
  // Replaces characters 0 to 2, "dgo", in the memo itself, behind the dialog's back.
  memo_.ReplaceSel("dog", true);
  // Activation looks at the text again. The word it was showing is gone, so the check moves on to
  // "qq" and the commands come back.
  dialog.Activate();
  EXPECT_EQ(spell_.CurrentWord(), "qq");
  EXPECT_TRUE(Office().IgnoreButton.Enabled());
  Office().CancelButton.Click();
}

// Closing the window counts as Cancel: the check stops with "qq" not yet reached, and no closing
// message appears.
TEST_F(SpellDialogTest, ClosingTheWindowCancelsTheCheck) {
  Check("dgo qq");
  EXPECT_TRUE(Office().Close());
  EXPECT_FALSE(spell_.CheckRunning());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SpellDialogTest, TheClassicDialogFillsTheReplacementFromTheSuggestions) {
  spell_.DialogTypeSpelling = sdOrto;
  Check("The dgo and fxo");
  TSpellDialog& dialog = Classic();
  EXPECT_EQ(dialog.NotFoundEdit.Text(), "dgo");
  // The first suggestion is filled in at once, so Change works without picking anything.
  EXPECT_EQ(dialog.ReplaceWithEdit.Text(), "dog");
  EXPECT_EQ(dialog.IgnoreButton.Caption(), "I&gnore");
  dialog.ReplaceWithEdit.SetText("");
  // In this dialog an empty replacement turns Change off, unlike the Office style, where emptying
  // the word and pressing Change deletes it.
  EXPECT_FALSE(dialog.ChangeButton.Enabled());
  // Double-clicking the word that was not found copies it into the replacement, ready for a small
  // correction, and Change is enabled again.
  dialog.NotFoundEditDblClick();
  EXPECT_EQ(dialog.ReplaceWithEdit.Text(), "dgo");
  EXPECT_TRUE(dialog.ChangeButton.Enabled());
  dialog.SuggestionsListbox.ClickItem(0);
  EXPECT_EQ(dialog.ReplaceWithEdit.Text(), "dog");
  dialog.ChangeButton.Click();
  EXPECT_EQ(memo_.Text(), "The dog and fxo");
  ASSERT_EQ(spell_.CurrentWord(), "fxo");
  // A word typed over the filled-in suggestion is what Change uses.
  Classic().ReplaceWithEdit.SetText("fox");
  Classic().ChangeButton.Click();
  EXPECT_EQ(memo_.Text(), "The dog and fox");
  EXPECT_EQ(boxes_.shown, std::vector<std::string>{kEndMessage});
}

// Some languages switch the component to the classic dialogs, and the switch is one-way: Dutch
// followed by English stays classic. A new component for each row keeps one row's switch from
// deciding the next.
TEST_F(SpellDialogTest, TheInterfaceLanguageChoosesTheDialogFamilyAndItsTexts) {
  struct Row {
    const char* name;
    std::vector<TSpellLanguageType> languages;  // set in turn
    TSpellDialogType family;
  };
  const Row rows[] = {
      {"German keeps the Office style", {ltGerman}, sdOffice},
      {"Hungarian keeps the Office style", {ltHungarian}, sdOffice},
      {"Swedish switches to the classic dialogs", {ltSwedish}, sdOrto},
      {"Catalan switches to the classic dialogs", {ltCatalan}, sdOrto},
      {"English afterwards does not switch back", {ltDutch, ltEnglish}, sdOrto},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TOrtoSpellDialogs spell(nullptr, &screen_);
    for (const TSpellLanguageType language : row.languages) spell.SetUILanguage(language);
    EXPECT_EQ(spell.DialogTypeSpelling, row.family);
    // The options dialog follows the same family as the spelling dialog.
    EXPECT_EQ(spell.DialogTypeConfiguration, row.family);
    EXPECT_EQ(spell.UILanguage(), row.languages.back());
  }
}

TEST_F(SpellDialogTest, TheDialogsShowTheInterfaceLanguagesTexts) {
  spell_.SetUILanguage(ltGerman);
  Check("The dgo");
  EXPECT_EQ(Office().Caption(), "Rechtschreibung");
  EXPECT_EQ(Office().NotFoundText.Caption(), "Nicht gefunden:");
  EXPECT_EQ(Office().IgnoreButton.Caption(), "&Einmal ignorieren");
  // Captions are single-byte text, so the accented letters are written as code page 1252 escapes.
  EXPECT_EQ(Office().AddButton.Caption(), "Zum W\xF6rterbuch &hinzuf\xFCgen");
  Office().CancelButton.Click();
  // The German form must be gone before the next language opens a dialog of the other family.
  HandleMessages();

  spell_.SetUILanguage(ltSwedish);
  Check("The dgo");
  EXPECT_EQ(Classic().Caption(), "Stavning");
  EXPECT_EQ(Classic().ReplaceWithText.Caption(), "&Ers\xE4tt med:");
  EXPECT_EQ(Classic().IgnoreButton.Caption(), "I&gnorera");
  Classic().CancelButton.Click();
  HandleMessages();

  // Russian is stored in code page 1251; the program carries its letters as escapes, so the
  // views show them. Swedish left the classic dialogs in place.
  spell_.SetUILanguage(ltRussian);
  Check("The dgo");
  // The conversion turns the caption's escapes into real letters, so the expected value is spelled
  // out as UTF-8 bytes.
  EXPECT_EQ(os::Cp1252ToUtf8(Classic().Caption()), "\xD0\x9E\xD1\x80\xD1\x84\xD0\xBE\xD0\xB3\xD1\x80"
                                                  "\xD0\xB0\xD1\x84\xD0\xB8\xD1\x8F");
  Classic().CancelButton.Click();
}

// Covers the control before and after binding. Unbound, its queries return fixed neutral answers
// and commands do nothing; the first component bound to it stays.
TEST(ConfigurationDialogCtrlTest, UnboundAnswersNeutrallyAndBindsOnce) {
  TConfigurationDialogCtrl control;
  EXPECT_TRUE(control.GetExcludeWordsUsed());
  EXPECT_FALSE(control.GetCanUndo());
  EXPECT_EQ(control.GetVisibleCommands(), 0u);
  EXPECT_EQ(control.GetEnabledCommands(), 0u);
  EXPECT_EQ(control.GetMainDictionaryFiles(), nullptr);
  EXPECT_EQ(control.GetActiveDictionary(), nullptr);
  EXPECT_EQ(control.GetString(lsSpelling), "");
  control.Ignore();  // nothing to forward to

  int available = 0;
  control.OnConfigurationAvailable = [&] { ++available; };
  // Binding null is ignored: it neither raises the event nor uses up the one binding.
  control.BindSpell(nullptr);
  EXPECT_EQ(available, 0);
  TOrtoSpellDialogs first{nullptr, nullptr};
  TOrtoSpellDialogs second{nullptr, nullptr};
  control.BindSpell(&first);
  control.BindSpell(&second);
  control.BindSpell(&first);
  // Three non-null calls raise the event once: the second component is refused, and binding the
  // first again changes nothing.
  EXPECT_EQ(available, 1);
  EXPECT_EQ(control.SpellComponent(), &first);
  EXPECT_EQ(control.GetString(lsSpelling), "Spelling");
  EXPECT_EQ(control.GetOptionText(soUser1), "");  // not text 11 "Confirmation:"
  EXPECT_EQ(control.GetOptionText(soRepeated), control.GetString(lsRepeated));
  EXPECT_FALSE(HasCommand(control.GetVisibleCommands(), sdcConfigEditDictionaryButton));
  EXPECT_TRUE(HasCommand(control.GetVisibleCommands(), sdcConfigDownloadLink));

  int dictionaries = 0;
  control.OnCustomDictionaryAvailable = [&] { ++dictionaries; };
  // As with the component, a null dictionary raises no event; the real one that follows does.
  control.BindDictionary(nullptr);
  EXPECT_EQ(dictionaries, 0);
  control.BindDictionary(&first.InternalDictionary());
  EXPECT_EQ(dictionaries, 1);
  EXPECT_EQ(control.EditedDictionary(), &first.InternalDictionary());
}

}  // namespace
}  // namespace spell
