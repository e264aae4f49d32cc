// The options dialog's command buttons on the simulated desktop: restoring a backup with its two
// questions (a failed backup restores nothing), the backup folder picker, the two sound-file
// dialogs with their starting folder, and what the other buttons set going.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "actions/strftime_date.h"
#include "clip_list_fixture.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

constexpr char kOverwriteQuestion[] =
    "Restoring a backup will overwrite all current data.\r\nAre you sure you want to do this?";
constexpr char kBackupFirstQuestion[] =
    "Would you like to backup current database first before the restore attempt?";
constexpr char kConfirmCaption[] = "Confirmation Request/Warning..";

// Answers the questions from a script (No once it runs out) and records every box.
class ScriptedAnswerBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons buttons) override {
    // Boxes without an icon take the same path, so both kinds end up in one list in the order they
    // appeared.
    ShowWithIcon(text, caption, buttons, desktop::MessageBoxIcon::kNone);
  }
  void ShowWithIcon(const std::string& text, const std::string& caption, desktop::MessageBoxButtons,
                    desktop::MessageBoxIcon icon) override {
    // The button set is not recorded, so the tests can check a box's text, caption and icon but
    // not its buttons.
    shown.push_back({text, caption, icon});
  }
  bool AskYesNo(const std::string& text, const std::string& caption, desktop::MessageBoxIcon icon) override {
    asked.push_back({text, caption, icon});
    // front() on an empty deque is undefined, so this check must come first. A question nobody
    // planned for is still recorded before it gets its No.
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }

  // Clears both records along with setting the script, so the counts and indexes of a case start
  // at zero.
  void Reset(std::deque<bool> script) {
    answers = std::move(script);
    asked.clear();
    shown.clear();
  }

  // Taken from the front, one per question. Questions and plain notices are recorded apart, so a
  // test can count each without the other.
  std::deque<bool> answers;
  std::vector<RecordedBox> asked;
  std::vector<RecordedBox> shown;
};

class OptionsButtonsTest : public ClipListTest {
 protected:
  void SetUp() override { program_ = StartWithClips({{2, "one", "a", ""}}); }
  mainwindow::TMainForm& Main() { return *program_->main; }
  mainwindow::TOptionsForm& Options() { return *program_->options; }
  sim::SimFileDialogs& Dialogs() { return program_->platform.FileDialogScript(); }
  // Counts by walking the table, which moves its cursor and leaves it at the end. The table has to
  // be open.
  int ClipRows() {
    dbc::TLEDRATable& table = Table(*program_);
    int rows = 0;
    for (table.First(); !table.Eof(); table.Next()) ++rows;
    return rows;
  }
  // Counts regular files only and does not enter subfolders. The iterator throws when the folder
  // does not exist, so callers need one that is there.
  static int FilesIn(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file();
    return count;
  }

  // The order of these three members matters. The presenter refers to the answers and must be
  // built after them; the program is declared last and so destroyed first, which keeps the
  // presenter in place for a box raised during shutdown.
  ScriptedAnswerBoxes answering_;
  desktop::ScopedMessageBoxPresenter answering_presenter_{answering_};
  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(OptionsButtonsTest, RestoreAsksTwiceAndFollowsTheAnswers) {
  std::string older;
  // This backup is taken while the database holds one clip, and its path is kept in older. The
  // second clip comes afterwards, so a real restore is visible as a drop from 2 rows to 1.
  ASSERT_TRUE(Main().DoBackupMove(older));
  AddClip(*program_, {2, "two", "b", ""});
  ASSERT_EQ(ClipRows(), 2);
  const int backups_before = FilesIn(Main().GetBackupFolder());

  struct Case {
    const char* name;
    std::deque<bool> answers;
    std::size_t questions;
    bool backed_up;
    bool restore_dialog;
  };
  // No to the first question ends the command at once. Yes then no goes straight to the file
  // dialog. Yes twice writes a backup, reports it in a box and then opens the file dialog.
  const Case cases[] = {
      {"no to the overwrite question", {false}, 1, false, false},
      {"restore without a backup first", {true, false}, 2, false, true},
      {"back up first, then restore", {true, true}, 2, true, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    RunFor(*program_, 1000);  // backup names tell seconds apart
    answering_.Reset(row.answers);
    // Requests pile up over the whole test, so each case compares against the count before its
    // click.
    const std::size_t dialogs_before = Dialogs().Requests().size();
    const int files_before = FilesIn(Main().GetBackupFolder());
    // Queued only when a dialog is expected; an unused answer would stay in the queue and be given
    // to a later dialog.
    if (row.restore_dialog) Dialogs().Cancel();  // the backup to restore is not chosen yet

    Options().ButtonRestoreBackup.Click();

    // The checks below index into the list, so a wrong count must stop the test here.
    ASSERT_EQ(answering_.asked.size(), row.questions);
    EXPECT_EQ(answering_.asked[0].text, kOverwriteQuestion);
    EXPECT_EQ(answering_.asked[0].caption, kConfirmCaption);
    if (row.questions > 1) {
      EXPECT_EQ(answering_.asked[1].text, kBackupFirstQuestion);
      EXPECT_EQ(answering_.asked[1].caption, kConfirmCaption);
      EXPECT_EQ(answering_.asked[1].icon, desktop::MessageBoxIcon::kQuestion);
    }
    EXPECT_EQ(FilesIn(Main().GetBackupFolder()), files_before + (row.backed_up ? 1 : 0));
    if (row.backed_up) {
      ASSERT_EQ(answering_.shown.size(), 1u);
      const std::string& told = answering_.shown[0].text;
      // Only the start and the end of the message are compared. The file name between them depends
      // on the time of the backup.
      EXPECT_TRUE(told.starts_with("Your current database has been successfully backed up to:\r\n " +
                                   Main().GetBackupFolder()))
          << told;
      EXPECT_TRUE(told.ends_with(".bkp.\r\n\r\nIn the next dialog you will select the older backup to RESTORE from."))
          << told;
      EXPECT_EQ(answering_.shown[0].caption, "Information..");
    } else {
      EXPECT_TRUE(answering_.shown.empty());
    }
    ASSERT_EQ(Dialogs().Requests().size(), dialogs_before + (row.restore_dialog ? 1 : 0));
    if (row.restore_dialog) {
      EXPECT_EQ(Dialogs().Requests().back().title, "Select Backup file to RESTORE");
    }
    // Even the case that wrote a backup must leave both rows, since its file dialog was cancelled.
    EXPECT_EQ(ClipRows(), 2) << "a cancelled choice restores nothing";
  }
  // Of the three cases, only the last one wrote a file.
  EXPECT_EQ(FilesIn(Main().GetBackupFolder()), backups_before + 1);

  // The older backup chosen: its single row comes back.
  answering_.Reset({true, false});
  // Yes to overwriting and no to another backup, and this time the dialog returns the file with
  // one clip.
  Dialogs().Choose(older);
  Options().ButtonRestoreBackup.Click();
  // The restore must leave the table open again, because ClipRows() walks it on the next line.
  EXPECT_TRUE(Table(*program_).Active());
  EXPECT_EQ(ClipRows(), 1);
}

TEST_F(OptionsButtonsTest, AFailedBackupRestoresNothing) {
  // Neither the chosen folder nor the default one exists.
  Options().acEditBackupDirectory.SetText(app_dir_ + "no such folder");
  std::filesystem::remove_all(app_dir_ + "Backups");
  // Both questions get a yes, so the command goes as far as the backup itself, and only the
  // failure there can stop it.
  answering_.answers = {true, true};
  // This answer is bait: it must still be pending at the end, which shows that no file dialog took
  // it.
  Dialogs().Choose("never asked");

  Options().ButtonRestoreBackup.Click();

  EXPECT_EQ(answering_.asked.size(), 2u);
  ASSERT_EQ(answering_.shown.size(), 1u);
  EXPECT_EQ(answering_.shown[0].caption, "Error..") << answering_.shown[0].text;
  EXPECT_TRUE(Dialogs().Requests().empty()) << "no backup is chosen to restore";
  EXPECT_EQ(Dialogs().PendingAnswers(), 1u);
  EXPECT_EQ(ClipRows(), 1);
}

TEST_F(OptionsButtonsTest, TheBackupFolderPickerStartsAtTheBackupsAndSetsTheEdit) {
  // Read before the clicks, because the second one writes a new path into the edit.
  const std::string start = Main().GetBackupFolder();
  const std::string before = Options().acEditBackupDirectory.Text();
  TempDir chosen;
  // Answers are used in the order they are queued: the first click is cancelled and the second
  // gets the folder.
  Dialogs().Cancel();
  Dialogs().Choose(chosen.str());

  Options().OpenBackupFolderButton.Click();
  EXPECT_EQ(Options().acEditBackupDirectory.Text(), before) << "a cancelled picker changes nothing";
  Options().OpenBackupFolderButton.Click();

  ASSERT_EQ(Dialogs().Requests().size(), 2u);
  // The first request belongs to the cancelled click, made while the edit still had its old text,
  // so its starting folder is the one remembered above.
  const desktop::FileDialogRequest& request = Dialogs().Requests()[0];
  EXPECT_EQ(request.kind, desktop::FileDialogKind::kFolder);
  EXPECT_EQ(request.title, "Browse for the Folder to Store Backups");
  EXPECT_EQ(request.initial_dir, start);
  EXPECT_EQ(Options().acEditBackupDirectory.Text(), chosen.str());
}

TEST_F(OptionsButtonsTest, TheSoundDialogsStartInTheSoundsFolderAndSetTheirEdit) {
  TempDir elsewhere;
  // The temporary stream closes at the end of the statement, so the file exists before a dialog is
  // opened.
  std::ofstream(elsewhere.str() + "/ring.wav") << "RIFF";
  struct Case {
    const char* name;
    classlib::TButton* button;
    classlib::TEdit* edit;
    std::string text;
    std::string initial_dir;
    std::string file_name;
    // True only for the capture sound: choosing its file also switches the playing of that sound
    // on, while the utility sound leaves the box alone.
    bool ticks_play_sound;
  };
  // The edit's text is split at its last separator, backslash included. "Sounds\BLURBSND.WAV"
  // gives the name BLURBSND.WAV. The folder part is used when it exists, as with ring.wav; a
  // missing folder or a bare name such as x.wav falls back to the Sounds folder beside the
  // program.
  const Case cases[] = {
      {"capture sound, its folder missing", &Options().ButtonBrowseSoundFile, &Options().EditSoundFile,
       "Sounds\\BLURBSND.WAV", app_dir_ + "Sounds", "BLURBSND.WAV", true},
      {"utility sound in a folder that exists", &Options().ButtonBrowsePath_UtilitySound,
       &Options().EditUtilitySoundPath, elsewhere.str() + "/ring.wav", elsewhere.str(), "ring.wav", false},
      {"a bare name", &Options().ButtonBrowsePath_UtilitySound, &Options().EditUtilitySoundPath, "x.wav",
       app_dir_ + "Sounds", "x.wav", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Cleared before each case, so a tick left by the first one cannot be taken for the work of a
    // later button.
    Options().CheckBoxPlaySound.SetChecked(false);
    row.edit->SetText(row.text);
    Dialogs().Choose(elsewhere.str() + "/ring.wav");

    row.button->Click();

    const desktop::FileDialogRequest& request = Dialogs().Requests().back();
    EXPECT_EQ(request.kind, desktop::FileDialogKind::kOpen);
    EXPECT_EQ(request.title, "Browse to Wave File to Play On Clipboard Capture");
    EXPECT_EQ(request.filter, "Wav File (*.wav)|*.wav|All Files (*.*)|*.*");
    EXPECT_EQ(request.default_ext, "wav");
    EXPECT_EQ(request.initial_dir, row.initial_dir);
    EXPECT_EQ(request.file_name, row.file_name);
    EXPECT_EQ(row.edit->Text(), elsewhere.str() + "/ring.wav");
    EXPECT_EQ(Options().CheckBoxPlaySound.Checked(), row.ticks_play_sound);
  }
  // Cancelled: the edit keeps its text.
  Dialogs().Cancel();
  Options().EditSoundFile.SetText("keep.wav");
  Options().ButtonBrowseSoundFile.Click();
  EXPECT_EQ(Options().EditSoundFile.Text(), "keep.wav");
}

TEST_F(OptionsButtonsTest, TheOtherButtonsRunTheirCommands) {
  // The folder and both files are created because the preview buttons at the end are expected to
  // play exactly these two paths.
  std::filesystem::create_directories(app_dir_ + "Sounds");
  std::ofstream(app_dir_ + "Sounds/BLURBSND.WAV") << "RIFF";
  std::ofstream(app_dir_ + "Sounds/UTILITYSND.WAV") << "RIFF";
  const int backups_before = FilesIn(Main().GetBackupFolder());
  RunFor(*program_, 1000);  // not the start-up backup's second

  Options().DoNowBackupButton.Click();
  EXPECT_EQ(FilesIn(Main().GetBackupFolder()), backups_before + 1);

  Options().ButtonRepair.Click();
  EXPECT_TRUE(program_->Traced("TMainForm::DoVerifyAndRepairDatabase"));

  // The export opens a file dialog, so its answer must be waiting before the click. Cancelling is
  // enough, as only the title is checked.
  Dialogs().Cancel();
  Options().ButtonExportDatabase.Click();
  ASSERT_FALSE(Dialogs().Requests().empty());
  EXPECT_EQ(Dialogs().Requests().back().title, "Export Clips to File..");

  Options().ButtonPreviewSound.Click();
  EXPECT_TRUE(program_->Traced("sound play " + app_dir_ + "Sounds/BLURBSND.WAV"));
  Options().ButtonPreviewSound_Utility.Click();
  EXPECT_TRUE(program_->Traced("sound play " + app_dir_ + "Sounds/UTILITYSND.WAV"));

  // Earlier commands may have shown boxes too, so only the difference counts: one box for each of
  // the two date buttons.
  const std::size_t shown_before = answering_.shown.size();
  Options().CustomDateButton.Click();
  Options().CustomDateHelpButton.Click();
  ASSERT_EQ(answering_.shown.size(), shown_before + 2);
  EXPECT_EQ(answering_.shown.back().text, actions::GetCustomDateFormatHelp());

  // Apply is hidden: a click does nothing; the main window runs it through the model.
  EXPECT_FALSE(Options().ButtonApply.Visible());
  EXPECT_FALSE(Options().ButtonHelp.Visible());
}

TEST_F(OptionsButtonsTest, AChosenFontIsTakenAndShownACancelledOneChangesNothing) {
  // The grid takes the custom font only while this group is ticked; without it the second click
  // would not reach the grid.
  Options().acCheckGroupBoxCustomizeFonts.SetChecked(true);
  const TFont serif{"DejaVu Serif", 13, fpDefault, fsBold, clWindowText};
  std::vector<TFont> starts;
  bool cancel = true;
  // Takes the place of the font dialog: it notes the font it was opened with and returns either
  // nothing, as for Cancel, or the new font. It refers to local variables, so the button must not
  // be clicked after the test body ends.
  Options().Button_GridFont.FontDialog = [&](const TFont& start) -> std::optional<TFont> {
    starts.push_back(start);
    if (cancel) return std::nullopt;
    return serif;
  };
  const TFont before = Options().Button_GridFont.Font();

  Options().Button_GridFont.Click();
  EXPECT_EQ(Options().Button_GridFont.Font(), before);
  EXPECT_NE(Main().tvClips.Look().Font, std::optional<TFont>(serif));

  cancel = false;
  Options().Button_GridFont.Click();
  ASSERT_EQ(starts.size(), 2u);
  // This also confirms that the cancelled first click left the button's font alone.
  EXPECT_EQ(starts[1], before) << "the dialog starts with the button's font";
  EXPECT_EQ(Options().Button_GridFont.Font(), serif);
  EXPECT_EQ(Main().tvClips.Look().Font, std::optional<TFont>(serif)) << "applied at once";

  // The printing font is only kept.
  Options().Button_PrinterFont.FontDialog = [&](const TFont&) -> std::optional<TFont> { return serif; };
  Options().Button_PrinterFont.Click();
  EXPECT_EQ(Options().Button_PrinterFont.Font(), serif);
}

// ApplyOptions is not called here: changing a control must reach the main form by itself.
TEST_F(OptionsButtonsTest, AppearanceControlsApplyAsTheyChange) {
  Options().acCheckGroupBoxCustomizeBackgrounds.SetChecked(true);
  Options().ColorPickCombo_GridBackground.SetActiveColor(0x0000FF);
  EXPECT_EQ(Main().cxStyleDefault.Color, 0x0000FF);
  // The picked colour is not reset by the test, so the return to clDefault comes from the cleared
  // group box alone.
  Options().acCheckGroupBoxCustomizeBackgrounds.SetChecked(false);
  EXPECT_EQ(Main().cxStyleDefault.Color, clDefault);
  Options().CheckBoxAutoFitColumnHeaders.SetChecked(false);
  EXPECT_FALSE(Main().tvClips.Look().ColumnAutoWidth);
}

TEST_F(OptionsButtonsTest, EveryButtonSitsOnItsPage) {
  struct Case {
    classlib::TButton* button;
    classlib::TControl* sheet;
    const char* caption;
  };
  // Each row pairs a button with the page that must be its direct parent and with its exact
  // caption.
  const Case cases[] = {
      {&Options().ButtonRestoreBackup, &Options().TabSheetBackups, "Restore Database Backup.."},
      {&Options().ButtonRepair, &Options().TabSheetBackups, "Verify, Repair, Optimize Database.."},
      {&Options().ButtonExportDatabase, &Options().TabSheetBackups, "Export Clip Database.."},
      {&Options().DoNowBackupButton, &Options().TabSheetBackups, "Now"},
      {&Options().OpenBackupFolderButton, &Options().TabSheetBackups, "Browse"},
      {&Options().ButtonBrowseSoundFile, &Options().TabSheetInterface, "Browse"},
      {&Options().ButtonBrowsePath_UtilitySound, &Options().TabSheetInterface, "Browse"},
      {&Options().ButtonSpellOptions, &Options().TabSheetExternalTools,
       "Modify Spellcheck Engine Options (dictionaries, livespell, etc.)"},
      {&Options().CustomDateButton, &Options().TabSheetClipboard, "Custom Date (click for help):"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.button->Name());
    EXPECT_EQ(row.button->Parent(), row.sheet);
    EXPECT_EQ(row.button->Caption(), row.caption);
    // Looking the button up by its name must lead to the same object, so the name has to be
    // registered with the form and belong to this button.
    EXPECT_EQ(Options().Components().FindComponent(row.button->Name()), row.button);
  }
}

}  // namespace
}  // namespace testing_support
