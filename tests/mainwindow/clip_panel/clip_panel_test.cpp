// The clip panel's display rules on the simulated desktop: the tabs of text and image mode,
// and the texts a clip row shows.
#include <gtest/gtest.h>

#include "main_form_fixture.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {
namespace {

using testing_support::MainFormTest;

// The starting state has the text tab active, the image, details and blob tabs hidden and the memo
// disabled, because no clip is shown. Loading an external picture then has to switch the mode,
// reveal the image tab and make it active in one call.
TEST_F(MainFormTest, ClipPanelStartsEmptyOnTheTextTabAndImageModeShowsThePicture) {
  auto program = Start();
  TMainForm& main = *program->main;
  classlib::TClipPanel& panel = main.ClipPanel;
  EXPECT_EQ(main.ClipViewModeText(), "text");
  EXPECT_EQ(panel.PageControlClipView.ActivePage(), &panel.TabSheetMemo);
  EXPECT_FALSE(panel.TabSheetImage.TabVisible());
  EXPECT_FALSE(panel.TabSheetDetails.TabVisible()) << "no clip shown";
  EXPECT_FALSE(panel.TabSheetBlobInfo.TabVisible());
  EXPECT_FALSE(panel.MemoRichEdit.Enabled());
  ASSERT_TRUE(main.LoadAnsSwitchViewClipExternalFile("/tmp/picture.png"));
  EXPECT_EQ(main.ClipViewModeText(), "image");
  EXPECT_TRUE(panel.TabSheetImage.TabVisible());
  EXPECT_EQ(panel.PageControlClipView.ActivePage(), &panel.TabSheetImage);
  EXPECT_EQ(panel.ImageFile, "/tmp/picture.png");
  main.SetClipViewModeText("text");
  EXPECT_FALSE(panel.TabSheetImage.TabVisible());
  EXPECT_EQ(panel.PageControlClipView.ActivePage(), &panel.TabSheetMemo)
      << "the hidden image tab gives way to the text tab";
}

// An explicit title wins first, then "NOTE" for an untitled note, and the template in the last
// argument is used only when neither applies.
TEST_F(MainFormTest, ClipTitlesComeFromTheExplicitTitleTheNoteTitleOrTheTemplate) {
  auto program = Start();
  TMainForm& main = *program->main;
  EXPECT_EQ(main.BuildClipTitle(false, "Given", "text", ""), "Given");
  EXPECT_EQ(main.BuildClipTitle(true, "", "text", ""), "NOTE");
  // The short excerpt ends at the line break, so "first line\r\nsecond" gives "first line" inside
  // the template's own brackets.
  EXPECT_EQ(main.BuildClipTitle(false, "", "first line\r\nsecond", "[%shortexcerpt%]"),
            "[first line]");
  // Empty text still yields a visible title, since the excerpt becomes the word "empty".
  EXPECT_EQ(main.BuildClipTitle(false, "", "", "[%shortexcerpt%]"), "[empty]");
  EXPECT_EQ(main.BuildClipTitle(false, "", "x", "plain"), "plain");
}

TEST_F(MainFormTest, ClipSizeInTheStatusBarCountsLinesAboveOne) {
  auto program = Start();
  TMainForm& main = *program->main;
  const struct {
    std::int32_t lines;
    const char* text;
  } cases[] = {{1, "1.50kb"}, {3, "1.50kb / 3L"}, {-1, "1.50kb"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.lines);
    // 1536 bytes divided by 1024 give 1.50kb. The line count is added for 3 lines but left out for
    // 1 and for -1.
    main.ShowClipSizeInStatusBar(1536, row.lines);
    EXPECT_EQ(main.StatusBar.Panel(1).Text, row.text);
  }
}

}  // namespace
}  // namespace mainwindow
