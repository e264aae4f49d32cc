// Two runs on one configuration folder: the first ends as File > Exit ends it, writing its
// settings, and the second starts from them without an error and where the first left off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "clipstore/clip_store.h"
#include "group_tree_fixture.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace testing_support {
namespace {

class RestartTest : public GroupTreeTest {
 protected:
  // Ends the run as the user does and starts the program again on the same folder; the second
  // start's refilter has run.
  std::unique_ptr<ProgramInstance> Restart(std::unique_ptr<ProgramInstance> program) {
    program->main->ExitItemClick();
    EXPECT_TRUE(program->loop.Terminated());
    program.reset();
    auto next = Start();
    RunFor(*next, 300);
    return next;
  }
  // The quick-paste menu's item for the last clip, as a fill makes it.
  static classlib::TMenuItem& LastClipItem(ProgramInstance& program, classlib::TMenu& menu) {
    program.main->FillQuickPaste(menu);
    for (const auto& item : menu.Items()) {
      if (item->Caption().starts_with("&P - More actions on last clip (")) return *item;
    }
    ADD_FAILURE() << "no last-clip item";
    return *menu.Items().front();
  }
  std::string BoxTexts() const {
    std::string texts;
    for (const RecordedBox& box : boxes_.boxes) texts += box.text + "\n";
    return texts;
  }
};

TEST_F(RestartTest, TheSecondStartShowsTheGroupAndClipOfTheLastExitWithoutAnError) {
  auto program = StartWithGroupedClips();
  program->main->cxDBTreeListGroups.FocusNode(KeyOf(*program, "Old"));
  RunFor(*program, 200);
  program->main->GoToClipByIndex(1);
  ASSERT_EQ(program->main->GetCurrentClipIndex(), 1);
  const std::int64_t old_group = KeyOf(*program, "Old");
  ASSERT_TRUE(boxes_.boxes.empty()) << BoxTexts();

  program = Restart(std::move(program));
  EXPECT_TRUE(boxes_.boxes.empty()) << BoxTexts();
  EXPECT_EQ(program->main->ErrorBoxes(), 0);
  EXPECT_EQ(Store(*program).CurrentGroupId, old_group);
  EXPECT_EQ(Store(*program).CurrentGroupTitle, "Old");
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(program->main->GetCurrentClipIndex(), 1);

  // A third start finds the same: the second one's exit saved what it restored.
  program = Restart(std::move(program));
  EXPECT_TRUE(boxes_.boxes.empty()) << BoxTexts();
  EXPECT_EQ(Store(*program).CurrentGroupId, old_group);
  EXPECT_EQ(program->main->GetCurrentClipIndex(), 1);
}

// The commands on the last clip act on the newest stored clip after a restart; with no clip
// stored there is nothing to act on.
TEST_F(RestartTest, TheLastClipIsTheNewestStoredOneAfterARestart) {
  auto program = Start();
  RunFor(*program, 200);
  classlib::TMenu before{"menu", ""};
  const classlib::TMenuItem& empty = LastClipItem(*program, before);
  EXPECT_EQ(empty.Caption(), "&P - More actions on last clip ()");
  EXPECT_FALSE(empty.Enabled);
  program->main->OnShowQuickPasteOtherActions();
  EXPECT_EQ(program->main->ChoicesClipIndex, -1);

  for (const char* text : {"first", "second"}) {
    AddClip(*program, {Store(*program).GroupIdClipboardNew, text, text, ""});
  }
  program = Restart(std::move(program));
  EXPECT_EQ(program->main->NewestClipIndex(), 2);
  classlib::TMenu after{"menu", ""};
  classlib::TMenuItem& item = LastClipItem(*program, after);
  EXPECT_EQ(item.Caption(), "&P - More actions on last clip (second)");
  EXPECT_TRUE(item.Enabled);
  item.Click();
  EXPECT_EQ(program->main->ChoicesClipIndex, 2);
  EXPECT_EQ(program->main->BuildLastClipMenuExcerpt(), "  -  second");
}

// Number options outside their bounds in a hand-edited or damaged settings file are refused on
// load: the option keeps its default, and nothing built from it fails.
TEST_F(RestartTest, NumberOptionsOutOfBoundsLoadTheirDefaults) {
  const struct {
    const char* stored;
    std::int64_t recycle_days;
  } cases[] = {
      {"-2147483648", 365},
      {"-1", 365},
      {"99999999999", 365},
      {"36501", 365},
      {"0", 0},
      {"30", 30},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.stored);
    boxes_.boxes.clear();
    std::ofstream(app_dir_ + "Quillvane.ini", std::ios::trunc)
        << "[OptionsForm.rsPropSaver1]\r\nCheckBoxRecycleDays.Checked=\"True\"\r\n"
        << "acNumberEditRecycleDays.Value=" << row.stored << "\r\n"
        << "acNumberEditKeepXBackups.Value=" << row.stored << "\r\n";
    auto program = Start();
    RunFor(*program, 300);
    EXPECT_EQ(program->options->acNumberEditRecycleDays.Value(), row.recycle_days);
    EXPECT_GE(program->options->acNumberEditKeepXBackups.Value(), 0);
    EXPECT_TRUE(boxes_.boxes.empty()) << BoxTexts();
    program->main->ExitItemClick();
  }
}

// A table file damaged between two runs: the start-up asks once whether to repair, and when the
// user declines it goes on, so that the user can repair or restore from the options dialog.
TEST_F(RestartTest, ADamagedTableIsReportedAndTheProgramKeepsRunning) {
  const struct {
    const char* name;
    const char* table;
    const char* part;  // as the question names it
    bool junk;         // else cut to half its length
    // The clip table stays shut: the box that says nothing will be captured.
    bool capture_stopped;
  } cases[] = {
      {"junk group table", "GroupTable", "Group Table", true, false},
      {"junk clip table", "ClipTable", "Clip Table", true, true},
      {"group table cut short", "GroupTable", "Group Table", false, false},
      {"clip table cut short", "ClipTable", "Clip Table", false, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(app_dir_ + "Database");
    std::filesystem::remove(app_dir_ + "Quillvane.ini");
    boxes_.boxes.clear();
    boxes_.questions.clear();
    auto program = StartWithGroupedClips();
    program->main->ExitItemClick();
    program.reset();
    const std::string file = app_dir_ + "Database/" + row.table + ".dat";
    if (row.junk) {
      std::ofstream junk(file, std::ios::binary | std::ios::trunc);
      for (int i = 0; i < 5000; ++i) junk.put(static_cast<char>(i * 37 + 11));
    } else {
      std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    }
    program = std::make_unique<ProgramInstance>(app_dir_);
    ASSERT_NO_THROW(RunFor(*program, 3000));
    EXPECT_TRUE(program->main->IsStartupComplete());
    EXPECT_FALSE(program->loop.Terminated());
    EXPECT_EQ(program->exit_status, 0);
    if (row.capture_stopped) {
      ASSERT_EQ(boxes_.boxes.size(), 1u) << BoxTexts();
      EXPECT_EQ(boxes_.boxes.front().caption, "Quillvane Database Not Repaired");
    } else {
      EXPECT_TRUE(boxes_.boxes.empty()) << BoxTexts();
    }
    ASSERT_EQ(boxes_.questions.size(), 1u);
    EXPECT_EQ(boxes_.questions.front().caption, "Quillvane Database Needs Repair");
    const std::string& question = boxes_.questions.front().text;
    EXPECT_EQ(question.rfind(std::string("Integrity problems found in QVN database (") + row.part +
                                 ").",
                             0),
              0u)
        << question;
    // Still answering: the quit message ends it as ever.
    program->main->ExitItemClick();
    EXPECT_TRUE(program->loop.Terminated());
  }
}

// A damaged clip table that will not open once the user declined its repair: one box says at
// that moment that nothing copied will be captured until the database is repaired, and names
// the menu path to the repair as the menus caption it.
TEST_F(RestartTest, ADeclinedRepairThatLeavesTheClipTableShutSaysNothingWillBeCaptured) {
  auto program = StartWithGroupedClips();
  program->main->ExitItemClick();
  program.reset();
  const std::string file = app_dir_ + "Database/ClipTable.idx";
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  boxes_.boxes.clear();
  program = std::make_unique<ProgramInstance>(app_dir_);
  ASSERT_NO_THROW(RunFor(*program, 3000));
  ASSERT_EQ(boxes_.questions.size(), 1u);
  ASSERT_FALSE(Store(*program).TableClips.Active());
  ASSERT_EQ(boxes_.boxes.size(), 1u) << BoxTexts();
  const RecordedBox& box = boxes_.boxes.front();
  EXPECT_EQ(box.caption, "Quillvane Database Not Repaired");
  EXPECT_EQ(box.icon, desktop::MessageBoxIcon::kWarning);
  EXPECT_TRUE(box.text.starts_with("Nothing you copy will be captured until the database is "
                                   "repaired: the clip table could not be opened (LEDRA Engine "
                                   "Error # "))
      << box.text;
  // The way it names is the menus' own.
  const classlib::TMenuItem* more = program->main->ToolsMenu().Find("TBXItemRestoreBackup");
  ASSERT_NE(more, nullptr);
  const std::string button = program->options->ButtonRepair.Caption();
  EXPECT_NE(box.text.find("Tools > " + more->Caption() + " and then \"" + button + "\""),
            std::string::npos)
      << box.text;
  // Only once: the copies that fail after it stay on the status line.
  RunFor(*program, 2000);
  EXPECT_EQ(boxes_.boxes.size(), 1u) << BoxTexts();
  program->main->ExitItemClick();
  EXPECT_TRUE(program->loop.Terminated());
}

// A cut BLOB file, its repair declined: a clip whose text went with the cut shows nothing, and
// the status line names its row as the list's report does, not the engine's words alone.
TEST_F(RestartTest, AnUnreadableClipShownAfterADeclinedRepairIsNamedByItsRow) {
  auto program = Start();
  RunFor(*program, 200);
  for (int i = 0; i < 6; ++i) {
    const std::string text = "clip " + std::to_string(i) + std::string(40 + 700 * i, 'x');
    AddClip(*program, {Store(*program).GroupIdClipboardNew, "t" + std::to_string(i), text, ""});
  }
  program->main->ExitItemClick();
  program.reset();
  const std::string file = app_dir_ + "Database/ClipTable.blb";
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  program = std::make_unique<ProgramInstance>(app_dir_);
  ASSERT_NO_THROW(RunFor(*program, 3000));
  ASSERT_EQ(boxes_.questions.size(), 1u);
  mainwindow::TMainForm& main = *program->main;
  classlib::TDBGrid& grid = main.tvClips;
  ASSERT_GT(grid.RowCount(), 0);
  int unreadable = 0;
  for (int row = 0; row < grid.RowCount(); ++row) {
    SCOPED_TRACE(row);
    grid.FocusRow(row);
    main.ClipFocusChanged();
    if (main.ClipPanel.MemoRichEdit.Enabled()) continue;
    ++unreadable;
    const std::string status = main.StatusBar.Panel(0).Text;
    EXPECT_TRUE(status.starts_with("Error EX71: The clip in row " + std::to_string(row + 1) +
                                   " of the list could not be read: LEDRA Engine Error # "))
        << status;
  }
  EXPECT_GT(unreadable, 0) << "the cut took no clip's text";
  main.ExitItemClick();
}

TEST_F(RestartTest, AFavouriteSearchKeptWithEnterIsOfferedAgainAfterARestart) {
  auto program = StartWithGroupedClips();
  classlib::TComboBox& favourites = program->main->SearchComboBoxFaveItem;
  const std::vector<std::string> at_start = favourites.Items();
  ASSERT_GE(at_start.size(), 2u) << "the option's default line is offered from the start";
  EXPECT_EQ(at_start.front(), "");

  program->main->Item_QuickSearchEdit.SetText("  old clip ");
  char enter = '\r';
  program->main->Item_QuickSearchEdit.KeyPress(enter);
  ASSERT_EQ(favourites.Items().size(), at_start.size() + 1);
  EXPECT_EQ(favourites.Items()[1], "old clip");

  program = Restart(std::move(program));
  const std::vector<std::string>& offered = program->main->SearchComboBoxFaveItem.Items();
  ASSERT_EQ(offered.size(), at_start.size() + 1);
  EXPECT_EQ(offered[1], "old clip");
  EXPECT_EQ(offered[2], at_start[1]);
}

}  // namespace
}  // namespace testing_support
