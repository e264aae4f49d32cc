// The options dialog on the main window and what applying options copies: the clamps, the
// capture blob's skip options, the HTML preview's limits, the clip event delay, the
// statistics text, and the dialog's modal show with Cancel bringing every control back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "main_form_fixture.h"
#include "platform/classlib/ini_value.h"

namespace testing_support {
namespace {

using mainwindow::TMainForm;

// Each test runs against a freshly started program: it sets controls on the options form, calls
// ApplyOptions or opens the dialog from the main form, then reads what the main form holds. SetUp
// also lets 1000 ms of program time pass, so the tests begin after start-up has had time to
// settle.
class OptionsApplyTest : public MainFormTest {
 protected:
  void SetUp() override {
    program_ = Start();
    RunFor(1000);
  }
  TMainForm& main() { return *program_->main; }
  mainwindow::TOptionsForm& options() { return *program_->options; }
  void RunFor(std::uint32_t ms) { program_->RunFor(ms); }
  // Reads the settings file in binary, so its line ends come back as stored. A file that cannot be
  // opened gives an empty text, and a search for a key then fails the check rather than throwing.
  std::string SettingsText() {
    std::ifstream in(app_dir_ + "Quillvane.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // main() and options() dereference this pointer, so they may be used only after SetUp has filled
  // it.
  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(OptionsApplyTest, OutOfRangeValuesAreClampedInTheCopiesOnly) {
  struct Row {
    const char* name;
    std::int64_t excerpt;
    std::int32_t excerpt_applied;
    std::int64_t minutes;
    std::int32_t minutes_applied;
    std::int64_t delay;
    std::uint32_t delay_applied;
  };
  // Excerpt sizes are held to 20..254: 5 becomes 20 and 300 becomes 254. Minutes are held to
  // 1..59: 0 becomes 1 and 120 becomes 59. A delay of 0 is raised to 100, while 1000 in the
  // "above" row passes unchanged.
  const Row rows[] = {{"below", 5, 20, 0, 1, 0, 100},
                      {"above", 300, 254, 120, 59, 1000, 1000},
                      {"inside", 100, 100, 15, 15, 200, 200}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The edit has to accept an out-of-range number here. That places the clamping on the way to
    // the main form, not in the control.
    ASSERT_TRUE(options().acNumberEditMaximumExcerptSize.SetValue(row.excerpt));
    ASSERT_TRUE(options().acNumberEditRestablishChain.SetValue(row.minutes));
    ASSERT_TRUE(options().acNumberEditClipEventDelay.SetValue(row.delay));
    main().ApplyOptions();
    EXPECT_EQ(main().GetMaxExcerptSize(), row.excerpt_applied);
    EXPECT_EQ(main().GetReestablishPeriodMinutes(), row.minutes_applied);
    EXPECT_EQ(main().TimerDelayedClipboardEvent.Interval(), row.delay_applied);
    // 400 characters are longer than each applied limit, so the excerpt's length equals the limit
    // itself: 20, 254 and 100 in turn.
    EXPECT_EQ(main().MakeExcerpt(std::string(400, 'x')).size(),
              static_cast<std::size_t>(row.excerpt_applied));
    // The control still holds the typed number, such as 300 beside an applied 254. Writing the
    // clamped value back into the control would fail here.
    EXPECT_EQ(options().acNumberEditMaximumExcerptSize.Value(), row.excerpt);
  }
}

TEST_F(OptionsApplyTest, WithoutExtendedCaptureEverySkipOptionIsOn) {
  struct Row {
    const char* name;
    bool extended;
    bool own_boxes;
    bool skipped;
  };
  // A format is captured only when extended capture and its own box are both on. The first row
  // shows that ticked boxes count for nothing while extended capture is off.
  const Row rows[] = {{"extended off, boxes on", false, true, true},
                      {"extended on, boxes off", true, false, true},
                      {"extended on, boxes on", true, true, false}};
  mainwindow::TOptionsForm& o = options();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    o.CheckBoxCaptureExtended.SetChecked(row.extended);
    // The six boxes share one state within a row, so a single expected value serves the six
    // getters below.
    for (classlib::TCheckBox* box :
         {&o.CheckBoxCaptureFormatCfLocale, &o.CheckBoxCaptureFormatUnicode,
          &o.CheckBoxCaptureFormatRichText, &o.CheckBoxCaptureFormatHtml,
          &o.CheckBoxCaptureFormatImages, &o.CheckBoxCaptureFormatOther}) {
      box->SetChecked(row.own_boxes);
    }
    main().ApplyOptions();
    const capture::KvClipBlob& blob = main().CaptureBlob;
    EXPECT_EQ(blob.getSkipLocale(), row.skipped);
    EXPECT_EQ(blob.getSkipUnicode(), row.skipped);
    EXPECT_EQ(blob.getSkipRichText(), row.skipped);
    EXPECT_EQ(blob.getSkipHtml(), row.skipped);
    EXPECT_EQ(blob.getSkipImages(), row.skipped);
    EXPECT_EQ(blob.getSkipOther(), row.skipped);
    // These settings do not depend on the row: they must hold even in the last one, where the six
    // optional formats are captured. The mark for a restored clipboard is checked on the capture,
    // paste and current clip blobs alike.
    EXPECT_TRUE(blob.getSkipBitmap());
    EXPECT_FALSE(blob.getShortHash());
    EXPECT_TRUE(blob.getMarkRestoredClipboard());
    EXPECT_TRUE(main().PasteBlob.getMarkRestoredClipboard());
    EXPECT_TRUE(main().CurrentClipBlob.getMarkRestoredClipboard());
  }
}

TEST_F(OptionsApplyTest, TheHtmlPreviewFetchesOnlyWithItsOption) {
  // The second false matters: it shows that clearing the option withdraws the permission again
  // after it was given, not merely that the preview starts without it.
  for (const bool allow : {false, true, false}) {
    SCOPED_TRACE(allow);
    options().CheckBoxAllowHtmlLoad.SetChecked(allow);
    main().ApplyOptions();
    const TMainForm::THtmlPreviewOptions& preview = main().EmbeddedWBHtmlPreview;
    EXPECT_EQ(preview.DownloadImages, allow);
    EXPECT_EQ(preview.DownloadVideos, allow);
    // Offline is the inverse of the option, while the cache setting below stays on in both states.
    EXPECT_EQ(preview.Offline, !allow);
    EXPECT_TRUE(preview.DownloadAndIgnoreCache);
  }
}

TEST_F(OptionsApplyTest, CustomFontsReachTheGridAndTheDefaultsComeBack) {
  mainwindow::TOptionsForm& o = options();
  o.acCheckGroupBoxCustomizeFonts.SetChecked(true);
  // One font feeds two places: its name goes to the grid's look and its colour to the default row
  // style, both checked below.
  o.Button_GridFont.SetFont(TFont{"DejaVu Serif", 14, fpDefault, fsBold, 0x0000FF});
  ASSERT_TRUE(o.acNumberEditCustomGridRowHeight.SetValue(30));
  main().ApplyOptions();
  // The look's font is optional, and empty means no custom font. It must be known to hold a value
  // before the next line dereferences it.
  ASSERT_TRUE(main().tvClips.Look().Font.has_value());
  EXPECT_EQ(main().tvClips.Look().Font->Name, "DejaVu Serif");
  EXPECT_EQ(main().tvClips.Look().DataRowHeight, 30);
  EXPECT_EQ(main().cxStyleDefault.TextColor, 0x0000FF);
  EXPECT_EQ(main().ClipPanelLook.TitlePanelHeight, 28);

  // Only the group's box is cleared; the test leaves the chosen font and the row height of 30 in
  // their controls. Applying must therefore go by the box, giving an empty font and a row height
  // of 0.
  o.acCheckGroupBoxCustomizeFonts.SetChecked(false);
  main().ApplyOptions();
  EXPECT_FALSE(main().tvClips.Look().Font.has_value());
  EXPECT_EQ(main().tvClips.Look().DataRowHeight, 0);
  EXPECT_EQ(main().cxStyleVirtual.TextColor, clMenuHighlight);
  EXPECT_EQ(main().cxStyleChild.TextColor, clBtnShadow);
  EXPECT_EQ(main().ClipPanelLook.TitlePanelHeight, 27);
}

TEST_F(OptionsApplyTest, TheStatisticsTextPutsTwoBlanksBeforeEachSize) {
  // The accessors hand out the counters themselves, so the assignments set up known totals. 3584
  // bytes divided by 1024 is 3.5, which the text shows as 3.50kb.
  main().ClipsAddedTotalField() = 12;
  main().ClipsAddedBytesTotalField() = 3584;
  main().ImagesStoredTotalField() = 2;
  // The product is taken before the halving, so integer division loses nothing: 1572864 bytes,
  // shown as 1.50mb.
  main().ImagesStoredBytesTotalField() = 3 * 1024 * 1024 / 2;
  main().PasteCountTotalField() = 7;
  main().ClipEventsTriggeredTotalField() = 40;
  ASSERT_TRUE(options().ComboBoxWhereTempFiles.SetItemIndex(0));
  // The expected text spells out zeros for this run, so the counters it relies on are checked
  // first. The ignored count may be 0 or 1 and is put into the expected text from this snapshot.
  const TMainForm::CaptureCounts run = main().CaptureCounters();
  ASSERT_EQ(run.triggered, 0u);
  ASSERT_EQ(run.clips_added, 0u);
  // Joining the clipboard watch at start-up brings one notice, counted as ignored.
  ASSERT_LE(run.ignore, 1u);
  main().UpdateStatisticsText();
  const std::string text = classlib::JoinLines(options().MemoStats.Lines());

  const std::string dir = main().ConfigDirectory();
  // The expected text comes in two pieces because the database file sizes between them are not
  // fixed. The head and the tail are compared character by character, including the two blanks
  // before each bracketed size.
  const std::string expected_head =
      "Information: \r\n"
      "   Database Directory: " + dir + "Database/\r\n"
      "   Temp Directory: " + dir + "Database/Temp (0)\r\n"
      "\r\n"
      "DB File Sizes:\r\n";
  const std::string expected_tail =
      "\r\n"
      "Totals:\r\n"
      "   Clips added to database: 12  (3.50kb)\r\n"
      "   Images stored: 2  (1.50mb)\r\n"
      "   Items pasted: 7\r\n"
      "   ClipEvents triggered: 40\r\n"
      "\r\n"
      "This Run\r\n"
      "   Clips added to database: 0  (0b)\r\n"
      "   Images stored: 0  (0b)\r\n"
      "   Items pasted: 0\r\n"
      "\r\n"
      "This run, total detected clipboard events: \r\n"
      "   ClipEvents triggered: 0\r\n"
      "   ClipEvents processed: 0\r\n"
      "   ClipEvents duplicate: 0\r\n"
      "   ClipEvents ignore: " + std::to_string(run.ignore) + "\r\n"
      "   ClipEvents too big: 0\r\n"
      "   ClipEvents exception: 0\r\n"
      "   DB retryable errors: 0 (0)\r\n";
  // Both ends must match before the middle is cut out, since the substr below takes its position
  // and length from their sizes.
  ASSERT_TRUE(text.starts_with(expected_head)) << text;
  ASSERT_TRUE(text.ends_with(expected_tail)) << text;
  const std::string sizes = text.substr(expected_head.size(),
                                        text.size() - expected_head.size() - expected_tail.size());
  // regex_match has to cover the whole middle part, so an additional line, a missing one or a
  // changed order fails. Each size is either a number with its unit or N/A.
  const std::regex size_lines(
      "   Main database file: ([0-9.]+(b|kb|mb)|N/A)\r\n"
      "   Blob data file: ([0-9.]+(b|kb|mb)|N/A)\r\n");
  EXPECT_TRUE(std::regex_match(sizes, size_lines)) << sizes;
  EXPECT_EQ(main().DatabaseFileSizeText("NoSuchTable.dat"), "N/A");
}

TEST_F(OptionsApplyTest, CancelBringsEveryControlBackFromTheFile) {
  mainwindow::TOptionsForm& o = options();
  const bool sound = o.CheckBoxPlaySound.Checked();
  const std::int64_t quick_paste_count = o.acNumberEditQuickPasteCount.Value();
  const classlib::TStringLines excludes = o.MemoAppExcludes.Lines();
  const int stack_direction = o.ComboBoxStackPopDirection.ItemIndex();
  bool shown_modally = false;
  // The script runs while the dialog is shown modally and plays the user's part; the value it
  // returns is the modal result.
  program_->platform.Modal().Script = [&](classlib::TForm& form) {
    shown_modally = form.Visible() && &form == &o;
    // Each new value differs from the remembered one, or the comparison after Cancel would prove
    // nothing. 1 - stack_direction swaps items 0 and 1.
    o.CheckBoxPlaySound.SetChecked(!sound);
    o.acNumberEditQuickPasteCount.SetValue(quick_paste_count + 5);
    o.MemoAppExcludes.SetLines({"other.exe"});
    o.ComboBoxStackPopDirection.SetItemIndex(1 - stack_direction);
    return classlib::mrCancel;
  };
  // The call comes back only after the dialog has closed, so shown_modally is already set and the
  // controls are already restored when the checks run.
  main().OptionsItemClick();
  EXPECT_TRUE(shown_modally);
  EXPECT_FALSE(o.Visible());
  EXPECT_EQ(o.CheckBoxPlaySound.Checked(), sound);
  EXPECT_EQ(o.acNumberEditQuickPasteCount.Value(), quick_paste_count);
  EXPECT_EQ(o.MemoAppExcludes.Lines(), excludes);
  EXPECT_EQ(o.ComboBoxStackPopDirection.ItemIndex(), stack_direction);
  EXPECT_TRUE(program_->Traced("modal OptionsForm"));
}

// View > Statistics opens the dialog on the Statistics page with its tree entry selected, so
// a click on the entry chosen before switches back.
TEST_F(OptionsApplyTest, StatisticsOpensOnItsPageWithTheTreeFollowing) {
  mainwindow::TOptionsForm& o = options();
  classlib::TTreeNode* before = nullptr;
  for (std::size_t i = 0; i < o.OptionTreeTreeView.RootCount(); ++i) {
    if (o.OptionTreeTreeView.Root(i).Text() == "Startup and Tray") before = &o.OptionTreeTreeView.Root(i);
  }
  // A renamed or missing tree entry leaves the pointer null, and the test stops here before using
  // it.
  ASSERT_NE(before, nullptr);
  // Selecting the entry also switches the page, which the next line confirms. The test so begins
  // on a page other than Statistics.
  o.OptionTreeTreeView.SetSelected(before);
  ASSERT_EQ(o.OptionTreePageControl.ActivePage(), &o.TabSheetMain);
  classlib::TTabSheet* shown = nullptr;
  std::string selected;
  classlib::TTabSheet* after_click = nullptr;
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    shown = o.OptionTreePageControl.ActivePage();
    // With nothing selected the string stays empty and the comparison after the dialog fails,
    // instead of a null node being read.
    if (o.OptionTreeTreeView.Selected() != nullptr) selected = o.OptionTreeTreeView.Selected()->Text();
    // This stands for the click on the earlier entry. If the menu command had changed the page but
    // not the tree, the entry would still be selected and selecting it again would be no change.
    o.OptionTreeTreeView.SetSelected(before);
    after_click = o.OptionTreePageControl.ActivePage();
    return classlib::mrCancel;
  };
  main().MainMenuToolbar.Find("ItemStatistics")->Click();
  EXPECT_EQ(shown, &o.TabSheetStats);
  EXPECT_EQ(selected, "Statistics");
  EXPECT_EQ(after_click, &o.TabSheetMain);
}

TEST_F(OptionsApplyTest, ADialogBeyondTheDesktopComesBackOntoIt) {
  // The dialog's right edge would lie at 5000 + 682 = 5682 and its bottom at 4000 + 541 = 4541,
  // beyond the simulated desktop.
  options().Placement = classlib::TFormPlacement{5000, 4000, 682, 541, classlib::wsNormal};
  classlib::TFormPlacement shown_at;
  program_->platform.Modal().Script = [&](classlib::TForm& form) {
    // The placement is copied while the dialog is up, so the checks see where it was actually
    // shown.
    shown_at = form.Placement;
    return classlib::mrOk;
  };
  main().OptionsItemClick();
  const desktop::Rect desktop = desktop::DesktopRect(program_->platform.ScreenInfo());
  EXPECT_LE(shown_at.Left + shown_at.Width, desktop.right);
  EXPECT_LE(shown_at.Top + shown_at.Height, desktop.bottom);
  // The width is unchanged: the dialog was moved back, not made narrower.
  EXPECT_EQ(shown_at.Width, 682);
}

TEST_F(OptionsApplyTest, AcceptKeepsAppliesAndSavesTheChange) {
  mainwindow::TOptionsForm& o = options();
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    // 300 lies above the limit of 254, which lets the checks tell the copies apart: the control
    // and the settings file keep 300, while the main form works with 254.
    o.acNumberEditMaximumExcerptSize.SetValue(300);
    o.ButtonOkClick();
    return classlib::mrCancel;  // the form's own OK wins
  };
  main().OptionsItemClick();
  EXPECT_EQ(o.acNumberEditMaximumExcerptSize.Value(), 300);
  EXPECT_EQ(main().GetMaxExcerptSize(), 254);
  EXPECT_NE(SettingsText().find("acNumberEditMaximumExcerptSize.Value=300"), std::string::npos);
}

TEST_F(OptionsApplyTest, TheStatisticsFollowTheCountersASecondLaterWhileTheDialogShows) {
  std::string before;
  std::string after;
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    before = classlib::JoinLines(options().MemoStats.Lines());
    // The total changes while the dialog is open, and the trigger starts a wait of 1000 ms. At 999
    // ms the text must still be the old one; one more millisecond brings the new one.
    main().PasteCountTotalField() = 99;
    main().TriggerStatsUpdate();
    RunFor(999);
    // EXPECT is used because a failing ASSERT returns without a value, which a lambda returning a
    // modal result does not allow.
    EXPECT_EQ(classlib::JoinLines(options().MemoStats.Lines()), before);
    RunFor(1);
    after = classlib::JoinLines(options().MemoStats.Lines());
    return classlib::mrCancel;
  };
  main().OptionsItemClick();
  // Shows that the statistics were already filled when the dialog opened, so the comparison at 999
  // ms was not between two empty texts.
  EXPECT_NE(before.find("Information: "), std::string::npos);
  EXPECT_NE(after.find("   Items pasted: 99\r\n"), std::string::npos);
}

}  // namespace
}  // namespace testing_support
