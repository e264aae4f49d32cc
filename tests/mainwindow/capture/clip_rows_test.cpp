// Clip rows made by captures on the simulated desktop: the fields of a text row, the
// duplicate policies, the blob in the row and its damaged form, the excerpt and the clip
// panel's edits.
#include <gtest/gtest.h>

#include "capture_fixture.h"
#include "dbengine/components/blob_stream.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {
namespace {

using testing_support::CaptureTest;


// Checks what ends up in the clip table after a copy on the simulated desktop. A test puts a
// program's window in front, copies, and lets 300 ms pass so that the capture is done before a row
// is read. Fields are then read by clip index or from the newest row, and the blob is read back
// through the main window's restore call. Options that change the capture are set before the copy
// they apply to. The last tests move between rows and check that the panel's edits and the user's
// place in the grid survive.
TEST_F(CaptureTest, ATextRowCarriesItsSourceSizesAndHash) {
  FrontWindowOf("/usr/bin/gedit", false, "notes.txt - gedit");
  CopyText("hello");
  RunFor(300);
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Newest("ClipText"), "hello");
  EXPECT_EQ(Newest("ExcerptText"), "hello");
  EXPECT_EQ(Newest("Application"), "gedit");
  EXPECT_EQ(Newest("WindowTitle"), "notes.txt - gedit");
  EXPECT_EQ(Newest("FullApplicationPath"), "/usr/bin/gedit");
  EXPECT_EQ(Newest("ParentGroup"), "New");
  // The field holds the hash as a signed 32-bit number, so a hash with its top bit set reads as
  // negative. Without the cast such a value would not match.
  EXPECT_EQ(Newest("HashText"),
            std::to_string(static_cast<std::int32_t>(main().CaptureHashOfLastEvent())));
  // The blob holds only the text, kept in ClipText: nothing stored, but its size counts.
  EXPECT_EQ(Newest("ClipBlobInfo"), "");
  EXPECT_EQ(Newest("Formats"), "");
  const int data_size = std::stoi(Newest("DataSize"));
  // "hello" has five characters, and the size must exceed that: more is counted than the visible
  // text.
  EXPECT_GT(data_size, 5);
  EXPECT_EQ(std::stoi(Newest("BlobSize")), data_size);
  EXPECT_EQ(Newest("ClipFormatNum"), "2");
  EXPECT_EQ(main().GetCurrentClipIndex(), main().NewestClipIndex()) << "the panel shows the clip";
  EXPECT_EQ(main().ClipPanel.TitleEdit.Text().find("(gedit)") != std::string::npos, true)
      << main().ClipPanel.TitleEdit.Text();
}

// A second format besides text is what makes the blob worth storing: "TXT,HTM" and the summary
// appear here, where the plain text row above has both fields empty.
TEST_F(CaptureTest, ABlobWithOtherFormatsIsStoredWithItsSummaryAndTags) {
  FrontWindowOf("/usr/bin/firefox");
  Copy(WithHtml("both"));
  RunFor(300);
  EXPECT_EQ(Newest("Formats"), "TXT,HTM");
  EXPECT_NE(Newest("ClipBlobInfo").find("(2 formats)"), std::string::npos)
      << Newest("ClipBlobInfo");
  capture::KvClipBlob restored(program_->platform.Formats());
  ASSERT_TRUE(main().restoreClipBlobFromCurrentTableClip(&restored, nullptr,
                                                         main().NewestClipIndex()));
  EXPECT_TRUE(restored.hasHtml());
  // A restore that succeeds gives the blob the index of its clip; the failing one in the next test
  // leaves -1.
  EXPECT_EQ(restored.getClipIndex(), main().NewestClipIndex());
}

// Stores a good blob first and then overwrites it with 64 bytes of 'x', so the restore finds a row
// and a blob but not the sentinel it expects.
TEST_F(CaptureTest, ADamagedBlobRestoresAsFailureWithTheBlobsErrorText) {
  FrontWindowOf("/usr/bin/gedit");
  Copy(WithHtml("damaged"));
  RunFor(300);
  dbc::TLEDRATable& clips = main().Store()->TableClips;
  // Edit works on the table's current record, so the captured row has to be made current first.
  ASSERT_TRUE(clips.Locate("Index", classlib::TVariant(main().NewestClipIndex()), 0));
  clips.Edit();
  {
    // The inner block ends the stream's life before Post, while the row is still being edited.
    dbc::TLEDRABlobStream stream(clips.FieldByName("ClipBlob"), classlib::bmWrite);
    const std::string garbage(64, 'x');
    stream.Write(garbage.data(), static_cast<std::int64_t>(garbage.size()));
  }
  clips.Post();
  capture::KvClipBlob restored(program_->platform.Formats());
  EXPECT_FALSE(main().restoreClipBlobFromCurrentTableClip(&restored, nullptr,
                                                          main().NewestClipIndex()));
  EXPECT_EQ(restored.getClipIndex(), -1);
  // Stops here when no box was shown, because back() on an empty list is undefined.
  ASSERT_FALSE(boxes_.boxes.empty());
  EXPECT_NE(boxes_.boxes.back().text.find(
                "restoreClipBlobFromCurrentTableClip - ERROR did not find expected sentinel value"),
            std::string::npos)
      << boxes_.boxes.back().text;
}

// Sets no duplicate option, so it runs under the policy the fixture starts with.
TEST_F(CaptureTest, DuplicatePolicyTwoMovesTheStoredClipToANewTopIndex) {
  FrontWindowOf("/usr/bin/gedit");
  CopyText("again");
  RunFor(300);
  const std::int32_t first = main().NewestClipIndex();
  CopyText("between");
  RunFor(300);
  const std::int32_t between = main().NewestClipIndex();
  const auto counts = main().CaptureCounters();
  CopyText("again");
  RunFor(300);
  EXPECT_EQ(RowCount(), 2) << "no new row and no reserved row left";
  // The old index is gone: the clip was given a new one above "between" instead of being copied,
  // which is why the count stays at two.
  EXPECT_EQ(Field(first, "ClipText"), "(no row)");
  EXPECT_GT(main().NewestClipIndex(), between);
  EXPECT_EQ(Field(main().NewestClipIndex(), "ClipText"), "again");
  EXPECT_EQ(main().CaptureCounters().duplicate, counts.duplicate + 1);
  // The duplicate path must close each grid update it opens; one left open would show here as a
  // count above zero.
  EXPECT_EQ(main().OpenClipGridUpdates(), 0);
  const std::string status = main().StatusBar.Panel(0).Text;
  EXPECT_NE(status.find("  |  2 rows"), std::string::npos) << status;
}

TEST_F(CaptureTest, DuplicatePolicyOneAddsNothingAndLeavesTheOriginal) {
  // Index 1 drops the repeated copy: the first clip keeps its index and its text, and no third row
  // appears.
  options().ComboBoxWithDuplicateDo.SetItemIndex(1);
  FrontWindowOf("/usr/bin/gedit");
  CopyText("again");
  RunFor(300);
  const std::int32_t first = main().NewestClipIndex();
  CopyText("between");
  RunFor(300);
  CopyText("again");
  RunFor(300);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(Field(first, "ClipText"), "again");
}

TEST_F(CaptureTest, DuplicatesUncheckedAddEveryCapture) {
  // With index 0 the second "again" is stored like any other copy, so three copies give three
  // rows.
  options().ComboBoxWithDuplicateDo.SetItemIndex(0);
  FrontWindowOf("/usr/bin/gedit");
  for (const char* text : {"again", "between", "again"}) {
    CopyText(text);
    RunFor(300);
  }
  EXPECT_EQ(RowCount(), 3);
}

TEST_F(CaptureTest, TwoHundredFiftyFourTabsFillTheExcerptFieldAndThePostSucceeds) {
  // The new limit is applied before the copy, so the capture already works with 254.
  options().acNumberEditMaximumExcerptSize.SetValue(254);
  main().ApplyOptions();
  FrontWindowOf("/usr/bin/gedit");
  CopyText(std::string(254, '\t'));
  RunFor(300);
  ASSERT_EQ(RowCount(), 1);
  // The excerpt comes out one character longer than the limit, 255 for 254 tabs, and the row must
  // still post with its full text.
  EXPECT_EQ(Newest("ExcerptText").size(), 255u);
  EXPECT_EQ(Newest("ClipText"), std::string(254, '\t'));
}

TEST_F(CaptureTest, AFocusChangePostsTheEditedRowFirst) {
  FrontWindowOf("/usr/bin/gedit");
  CopyText("first");
  RunFor(300);
  const std::int32_t first = main().NewestClipIndex();
  CopyText("second");
  RunFor(300);
  const std::int32_t second = main().NewestClipIndex();
  main().Show();
  ASSERT_EQ(main().GetCurrentClipIndex(), second);
  // The edit is left unposted on purpose: moving to the other clip is the one step that can write
  // it to the row.
  main().ClipPanel.MemoRichEdit.SetText("second, edited");
  main().GoToClipByIndex(first);
  EXPECT_EQ(main().GetCurrentClipIndex(), first);
  EXPECT_EQ(main().ClipPanel.MemoRichEdit.Text(), "first");
  EXPECT_EQ(Field(second, "ClipText"), "second, edited");
  // The excerpt has to follow the edited text, not the text that was captured.
  EXPECT_EQ(Field(second, "ExcerptText"), "second, edited");
}

TEST_F(CaptureTest, ANewClipKeepsTheUserOnTheirRowUnlessOnTheNewestOrTheOptionIsOff) {
  const struct {
    const char* name;
    bool keep_option;
    bool on_newest;
    bool stays;
  } cases[] = {
      {"a middle row with the option on stays", true, false, true},
      {"the newest row follows the new clip", true, true, false},
      {"with the option off the grid follows", false, false, false},
  };
  int copies = 0;
  const auto copy_one = [&] {
    // The running number makes the texts differ, so no copy is taken for a duplicate and each one
    // adds a row.
    CopyText("clip number " + std::to_string(++copies));
    RunFor(300);
  };
  for (int i = 0; i < 6; ++i) copy_one();
  classlib::TDBGrid& grid = main().tvClips;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    options().CheckBox_KeepSelectedRow.SetChecked(row.keep_option);
    // New clips join at the end, so row 2 stays the same clip in all cases while the newest row
    // has to be worked out again each time: row 5 at first, one further after each case.
    const int chosen = row.on_newest ? grid.RowCount() - 1 : 2;
    grid.FocusRow(chosen);
    // Clears first, so that the chosen row is the only one selected when the new clip arrives.
    grid.ClearSelection();
    grid.SelectRow(chosen, true);
    const std::int32_t chosen_clip = main().GetCurrentClipIndex();
    copy_one();
    if (row.stays) {
      EXPECT_EQ(grid.FocusedRow(), chosen);
      EXPECT_TRUE(grid.IsSelected(chosen));
      EXPECT_EQ(main().GetCurrentClipIndex(), chosen_clip);
    } else {
      EXPECT_EQ(grid.FocusedRow(), grid.RowCount() - 1);
      EXPECT_EQ(main().GetCurrentClipIndex(), main().NewestClipIndex());
    }
  }
}

}  // namespace
}  // namespace mainwindow
