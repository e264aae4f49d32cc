// The spelling hotkey over another program's window on the simulated desktop: a small editor
// of "another program" answers Ctrl+A, Ctrl+C and Ctrl+V as a text box does, the spelling
// dialog's answers come from the simulated modal driver, and the corrected text goes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../spell/small_engine.h"
#include "foreign_text_box.h"
#include "paste_fixture.h"
#include "spell/orto_spell.h"
#include "spell/spell_dialog_office.h"

namespace mainwindow {
namespace {

using testing_support::ForeignTextBox;

class SpellWindowTest : public testing_support::PasteTest {
 protected:
  void SetUp() override {
    PasteTest::SetUp();
    spell::testing::ConfigureSmallEngine(*main().OrtoSpell, dictionaries_.str());
    box_ = std::make_unique<ForeignTextBox>(*program_, target_);
    desk().windows().PointAt(target_);
  }
  void TearDown() override {
    box_.reset();
    program_->platform.Modal().WaitScript = nullptr;
  }
  // Runs the hotkey's action; the user changes each presented word to its first suggestion.
  // The words presented, in order.
  std::vector<std::string> SpellWindowChangingEachWord() {
    std::vector<std::string> presented;
    program_->platform.Modal().WaitScript = [&](classlib::TForm& form) {
      auto& dialog = dynamic_cast<spell::TSpellDialogV4&>(form);
      while (main().OrtoSpell->CheckRunning() && presented.size() < 8) {
        presented.push_back(main().OrtoSpell->CurrentWord());
        dialog.ChangeButton.Click();
      }
    };
    main().DoSpellWindowsObject();
    RunFor(1000);
    return presented;
  }
  testing_support::TempDir dictionaries_;
  std::unique_ptr<ForeignTextBox> box_;
};

TEST_F(SpellWindowTest, TheWholeTextIsCheckedAndTheCorrectionPastedBackIntoTheWindow) {
  box_->text = "the qick fox jumps ovr";
  const int rows = RowCount();
  EXPECT_EQ(SpellWindowChangingEachWord(), (std::vector<std::string>{"qick", "ovr"}));
  EXPECT_EQ(box_->text, "the quick fox jumps over");
  EXPECT_EQ(StatusText(),
            "Trying to spell windows object with Handle '" + std::to_string(target_) + "'");
  EXPECT_EQ(desk().windows().ForegroundWindow(), target_);
  // Nothing the program copied or pasted became a clip.
  EXPECT_EQ(RowCount(), rows);
}

// The copy and the paste-back go through the clipboard; afterwards it holds again what the
// user had there, every format of it, once the window has taken the corrected text.
TEST_F(SpellWindowTest, TheClipboardGetsBackWhatItHeldBefore) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"corrected and pasted back", "the qick fox"},
      {"nothing to correct", "the quick fox"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Copy(WithHtml("the user's own copy"));
    RunFor(400);
    const std::vector<sim::SimClipboard::Entry> before = desk().clipboard().Formats();
    box_->text = row.text;
    box_->sel_start = box_->sel_length = 0;
    SpellWindowChangingEachWord();
    EXPECT_EQ(box_->text, "the quick fox");
    std::vector<sim::SimClipboard::Entry> after = desk().clipboard().Formats();
    // The program marks what it puts back as its own, so it is not captured.
    const desktop::ClipboardFormat marker =
        program_->platform.Formats().RegisterFormat("QVN Placed Clipboard");
    std::erase_if(after, [&](const auto& entry) { return entry.first == marker; });
    EXPECT_EQ(after, before);
  }
}

TEST_F(SpellWindowTest, OnlyTheSelectionIsCheckedWhenTheWindowHasOne) {
  box_->text = "teh qick fox ovr";
  box_->sel_start = 4;
  box_->sel_length = 8;  // "qick fox"
  EXPECT_EQ(SpellWindowChangingEachWord(), (std::vector<std::string>{"qick"}));
  EXPECT_EQ(box_->text, "teh quick fox ovr");
  EXPECT_EQ(box_->copies, 1);
}

TEST_F(SpellWindowTest, ACorrectTextIsLeftAloneAndTheWindowComesBack) {
  box_->text = "the quick fox";
  EXPECT_TRUE(SpellWindowChangingEachWord().empty());
  EXPECT_EQ(box_->text, "the quick fox");
  EXPECT_EQ(desk().windows().ForegroundWindow(), target_);
  // No paste keystroke went to the window.
  for (const sim::KeyEvent& event : desk().keyboard().InjectedEvents()) {
    EXPECT_NE(event.key, 'V');
  }
}

TEST_F(SpellWindowTest, NothingHappensOverTheBareDesktopOrAnEmptyWindow) {
  desk().windows().PointAt(desktop::kNoWindow);
  const std::string status = StatusText();
  SpellWindowChangingEachWord();
  EXPECT_TRUE(desk().keyboard().InjectedEvents().empty());
  EXPECT_EQ(StatusText(), status);

  // A window that gives no text: the dialog never opens and the window has its keys back.
  desk().windows().PointAt(target_);
  EXPECT_TRUE(SpellWindowChangingEachWord().empty());
  EXPECT_FALSE(program_->Traced("wait TSpellDialogV4"));
  EXPECT_EQ(desk().windows().ForegroundWindow(), target_);
}

// A quit asked for while the spelling dialog waits (a signal, the session's end) closes the
// dialog as Cancel: the correction made before it goes nowhere, and the program ends as
// File > Exit does only once the spelling command has returned.
TEST_F(SpellWindowTest, AQuitWhileTheDialogWaitsCancelsItAndEndsTheProgramAfterTheCommand) {
  box_->text = "the qick fox ovr";
  std::vector<std::string> presented;
  program_->platform.Modal().WaitScript = [&](classlib::TForm& form) {
    auto& dialog = dynamic_cast<spell::TSpellDialogV4&>(form);
    // Another program's text: the dialog belongs to no window of this one.
    EXPECT_EQ(form.PopupParent, nullptr);
    presented.push_back(main().OrtoSpell->CurrentWord());
    dialog.ChangeButton.Click();
    presented.push_back(main().OrtoSpell->CurrentWord());
    main().RequestQuit("SIGTERM");
  };
  main().DoSpellWindowsObject();
  EXPECT_EQ(presented, (std::vector<std::string>{"qick", "ovr"}));
  EXPECT_FALSE(main().OrtoSpell->CheckRunning());
  EXPECT_TRUE(main().OrtoSpell->Canceled());
  EXPECT_EQ(main().OrtoSpell->SpellDialog(), nullptr);
  EXPECT_FALSE(main().InModalSpellCheckRunning());
  // The command ran to its end with the database still there.
  EXPECT_FALSE(program_->Traced("TMainForm::shutdown"));
  EXPECT_FALSE(program_->loop.Terminated());

  RunFor(1000);
  EXPECT_TRUE(program_->loop.Terminated());
  EXPECT_TRUE(program_->Traced("TMainForm::shutdown"));
  EXPECT_FALSE(main().DatabaseEngineActive());
  EXPECT_EQ(box_->text, "the qick fox ovr");
  for (const sim::KeyEvent& event : desk().keyboard().InjectedEvents()) {
    EXPECT_NE(event.key, 'V');
  }
}

}  // namespace
}  // namespace mainwindow
