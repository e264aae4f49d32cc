// Printing clips on the simulated desktop's printers: the selected clips as one job with its
// title and dashed sections, one clip through the template or unchanged, image clips through
// the preview, the remembered printer in the menu caption, the newest clip from the tray and
// a refused job reported in the status bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "support/file_bytes.h"

namespace testing_support {
namespace {

// Each test drives the main window's print commands and then reads what the simulated printer
// recorded. StartWith has to run first, because it creates the program that the other helpers
// reach through program_, and it also sets two printer names and a two-line template. A test may
// then change the template, the selection or the printer's answers before it prints. The results
// are read from the recorded jobs and previews, the menu captions, the status bar and the message
// boxes.
class PrintingTest : public ClipListTest {
 protected:
  void StartWith(const std::vector<ClipRow>& rows) {
    program_ = StartWithClips(rows);
    RunFor(*program_, 200);
    Printer().names = {"Office", "Lab"};
    Printer().current = 0;
    program_->options->MemoPrintTemplate.SetLines({"Clip %Index%:", "  %clip%  "});
  }
  mainwindow::TMainForm& Main() { return *program_->main; }
  sim::SimPrinting& Printer() { return program_->platform.Printer(); }
  std::string PrintCaption() { return Main().MainMenuToolbar.Find("ItemPrint")->Caption(); }
  // The selection is a set of row positions in the grid, from 0 to RowCount() - 1, not of clip
  // indexes.
  void SelectAll() {
    std::set<int> rows;
    for (int row = 0; row < Main().tvClips.RowCount(); ++row) rows.insert(row);
    Main().tvClips.SetSelection(rows);
  }
  // Column 0 of a row holds the clip's Index as text. Expected texts read it from the row, so they
  // do not depend on the order in which the grid lists the clips.
  std::int32_t IndexOfRow(int row) { return std::stoi(Main().tvClips.CellText(row, 0)); }

  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(PrintingTest, SelectedTextClipsPrintAsOneJob) {
  StartWith({{2, "", "alpha", ""}, {2, "", "beta\r\n", ""}, {2, "", "gamma", ""}});
  SelectAll();
  Main().MainMenuToolbar.Find("ItemPrint")->Click();
  ASSERT_EQ(Printer().jobs.size(), 1u);
  EXPECT_EQ(Printer().jobs[0].title, "Printing 3 Clips");
  const std::string dashes = "//" + std::string(75, '-') + "\r\n";
  std::string expected;
  // One section is a dashed line, the filled template, another dashed line and an empty line. The
  // template's second line has two blanks on each side of the clip: the leading two stay because
  // "Clip N:" comes before them, while the trailing two end the section's text and are trimmed, so
  // "  alpha  " is expected as "  alpha".
  for (int row = 0; row < 3; ++row) {
    expected += dashes + "Clip " + std::to_string(IndexOfRow(row)) + ":\r\n  " +
                Main().tvClips.CellText(row, 3) + "\r\n" + dashes + "\r\n";
  }
  // Each section's text is trimmed of blanks and line ends at both ends.
  std::string trimmed_beta = expected;
  // The loop gave this section two line ends, the clip's own and the one before the dashes.
  // Replacing the six characters of "beta\r\n" by "beta" takes out the clip's own.
  trimmed_beta.replace(trimmed_beta.find("beta\r\n"), 6, "beta");
  EXPECT_EQ(Printer().jobs[0].text, trimmed_beta);
}

TEST_F(PrintingTest, AnImageClipGoesToThePreviewAndCountsInTheTitle) {
  StartWith({{2, "Picture", "", ""}, {2, "", "one", ""}, {2, "", "two", ""}});
  const std::string image = app_ / "picture.png";
  // The content need not be a picture, since the test checks only which path reaches the preview.
  WriteFileBytes(image, "not really a png");
  dbc::TLEDRATable& table = Table(*program_);
  table.First();
  table.Edit();
  table.FieldByName("ClipFormatNum").SetAsInteger(1);
  // The preview is expected to get only the part before the "|", so the caption after it must not
  // end up in the file name.
  table.FieldByName("FileList").SetAsString(image + "|caption");
  table.Post();
  SelectAll();
  Main().TBXItemGridPrintClipClick();
  ASSERT_EQ(Printer().previews.size(), 1u);
  EXPECT_EQ(Printer().previews[0].file, image);
  EXPECT_EQ(Printer().previews[0].task_name, "QVN CLIP");
  EXPECT_EQ(Printer().previews[0].caption.rfind("QVN CLIP: ", 0), 0u);
  ASSERT_EQ(Printer().jobs.size(), 1u);
  // The image leaves the text job but still counts: two text clips and one image give "3 Clips".
  EXPECT_EQ(Printer().jobs[0].title, "Printing 3 Clips");
}

TEST_F(PrintingTest, OneClipPrintsThroughTheTemplateOrUnchanged) {
  StartWith({{2, "", " keep  me ", ""}});
  const std::int32_t index = IndexOfRow(0);
  Main().PrintClipByIndex(index, "");
  // With no template lines the second job is the clip's bare text.
  program_->options->MemoPrintTemplate.SetLines({});
  Main().PrintClipByIndex(index, "");
  ASSERT_EQ(Printer().jobs.size(), 2u);
  EXPECT_EQ(Printer().jobs[0].title, "Clip Printing");
  // A single clip is not trimmed: the template's two blanks and the clip's own one add up to three
  // on each side of "keep  me".
  EXPECT_EQ(Printer().jobs[0].text,
            "Clip " + std::to_string(index) + ":\r\n   keep  me   ");
  EXPECT_EQ(Printer().jobs[1].text, " keep  me ");
}

TEST_F(PrintingTest, TheRememberedPrinterIsMadeCurrentAndNamedInTheCaption) {
  StartWith({{2, "", "x", ""}});
  const struct {
    const char* remembered;
    int current;
    std::string caption;
  } cases[] = {
      {"Lab", 1, "&Print Selected Clip(s) to Lab"},
      {"Gone", 1, "&Print Selected Clip(s)"},
      {"", 1, "&Print Selected Clip(s)"},
  };
  // The cases run in order on one program. "Lab" moves the current printer from 0 to 1; the
  // unknown and the empty name then find nothing and must leave it at 1, with no printer named in
  // the caption.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.remembered);
    Main().LastPrinterNameField() = row.remembered;
    Main().SelectPrinterByName(row.remembered);
    EXPECT_EQ(Printer().current, row.current);
    EXPECT_EQ(PrintCaption(), row.caption);
  }
  // The printer dialog answers with entry 0, "Office", which becomes the remembered name.
  Printer().dialog_choice = 0;
  Main().MainMenuToolbar.Find("TBXItemConfigurePrinter")->Click();
  EXPECT_EQ(Main().RememberedPrinter(), "Office");
  EXPECT_EQ(PrintCaption(), "&Print Selected Clip(s) to Office");
  // With no printers left the caption drops the name, but the remembered one is kept.
  Printer().names.clear();
  Main().UpdatePrinterCaption(true);
  EXPECT_EQ(PrintCaption(), "&Print Selected Clip(s)");
  EXPECT_EQ(Main().RememberedPrinter(), "Office");
}

TEST_F(PrintingTest, PrintLastClipOfAnEmptyDatabaseSaysSo) {
  StartWith({});
  Main().acTrayIcon.PopupMenu.Find("ItemTrayPrintLastClip")->Click();
  EXPECT_TRUE(Printer().jobs.empty());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Error: Last clip not found.");
}

// The newest clip is the newest of "New", where captures go.
TEST_F(PrintingTest, PrintLastClipPrintsTheNewest) {
  // Both clips go into group 4, where the other tests use 2, because the search for the newest
  // clip looks in "New".
  StartWith({{4, "", "old", ""}, {4, "", "newest", ""}});
  program_->options->MemoPrintTemplate.SetLines({});
  Main().ItemTrayPrintLastClipClick();
  ASSERT_EQ(Printer().jobs.size(), 1u);
  EXPECT_EQ(Printer().jobs[0].text, "newest");
}

TEST_F(PrintingTest, BothPrintLastClipItemsNameAndPrintTheNewest) {
  StartWith({{4, "", "old", ""}, {4, "", "newest", ""}});
  program_->options->MemoPrintTemplate.SetLines({});
  // The tray menu is not really opened here, so its popup handler is called by hand before the
  // caption is read.
  Main().TrayPopupMenuPopup();
  classlib::TMenuItem* tray_item = Main().acTrayIcon.PopupMenu.Find("ItemTrayPrintLastClip");
  ASSERT_NE(tray_item, nullptr);
  EXPECT_EQ(tray_item->Caption(), "&Print Last Clip  -  newest");
  tray_item->Click();

  classlib::TMenu menu("QuickPasteMenu", "");
  ASSERT_TRUE(Main().FillQuickPaste(menu));
  // This points into an item that the menu owns, so the menu has to stay alive and unfilled until
  // the click below. The item is found by the fixed start of its caption; a wrong clip name then
  // fails the comparison and shows the text.
  classlib::TMenuItem* quick_item = nullptr;
  for (const auto& item : menu.Items()) {
    if (item->Caption().starts_with("&Y - Print Last Clip")) quick_item = item.get();
  }
  ASSERT_NE(quick_item, nullptr);
  EXPECT_EQ(quick_item->Caption(), "&Y - Print Last Clip  -  newest");
  quick_item->Click();
  ASSERT_EQ(Printer().jobs.size(), 2u);
  EXPECT_EQ(Printer().jobs[0].text, "newest");
  EXPECT_EQ(Printer().jobs[1].text, "newest");
}

TEST_F(PrintingTest, ARefusedJobIsReportedInTheStatusBarAndTheNextOnePrints) {
  StartWith({{2, "", "kept", ""}});
  program_->options->MemoPrintTemplate.SetLines({});
  // While this text is set the printer refuses jobs, and the same text must reach the status bar
  // after the job's title.
  Printer().refusal = "no printer is available";
  Main().ItemPrintClick();
  EXPECT_TRUE(Printer().jobs.empty());
  EXPECT_EQ(Main().StatusBar.Panel(0).Text,
            "Printing \"Clip Printing\" failed: no printer is available");
  EXPECT_TRUE(boxes_.boxes.empty());
  Printer().refusal.clear();
  Main().ItemPrintClick();
  // Exactly one job is expected, so the refused one was not kept back and printed along with this
  // one.
  ASSERT_EQ(Printer().jobs.size(), 1u);
  EXPECT_EQ(Printer().jobs[0].text, "kept");
}

}  // namespace
}  // namespace testing_support
