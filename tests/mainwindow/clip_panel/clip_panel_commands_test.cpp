// The clip panel's commands on the simulated desktop: the image view's zoom caption in fit and
// 100 % mode, the commands on an image clip's external file (argument vectors, a missing file),
// word wrap of the memo, the formatting dialog on the memo and the source-application icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "capture_fixture.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/files.h"
#include "support/image_files.h"

namespace mainwindow {
namespace {

// Builds on the capture fixture: a test copies something as another program would, makes the
// resulting clip current and then drives the panel's menu items. Program starts are recorded in
// spawned_ instead of being carried out, so a test can compare the argument vectors.
class ClipPanelCommandsTest : public testing_support::CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    // The hook sits on the main form that the base SetUp has made, so that call comes first.
    // Returning true reports each start as a success.
    main().SpawnExternalProgram = [this](const std::vector<std::string>& argv) {
      spawned_.push_back(argv);
      return true;
    };
  }

  // A picture copied by another program becomes the current clip, kept in an external file.
  void CaptureImageClip() {
    // The factors keep both channels within a byte for the 12 by 8 picture: red reaches 11 * 20 =
    // 220 and green 7 * 30 = 210.
    const auto pattern = [](int x, int y) {
      return testing_support::Rgb{static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 30), 90};
    };
    const std::vector<std::uint8_t> bmp = testing_support::BmpBytes(12, 8, pattern);
    // A DIB on the clipboard is a BMP without its 14-byte file header, so the copy starts at the
    // info header.
    Copy({{desktop::kCfDib, Bytes(bmp.begin() + 14, bmp.end())}});
    RunFor(1500);
    // The run above gives the capture time to store the clip; the newest index is asked for after
    // that, so it means the new picture.
    main().GoToClipByIndex(main().NewestClipIndex());
  }

  void CaptureTextClip() {
    CopyText("only text");
    RunFor(1500);
    main().GoToClipByIndex(main().NewestClipIndex());
  }

  // The name has to be one the toolbar holds, since the pointer from Find is dereferenced
  // directly.
  classlib::TMenuItem& Item(classlib::TMenu& toolbar, const char* name) { return *toolbar.Find(name); }
  classlib::TMenuItem& FitItem() { return Item(main().TBXToolbarClipImage, "TBXItemFit100ClipImage"); }

  // Counts the beeps in the whole trace so far, so a test takes the number beforehand and compares
  // the difference.
  int Beeps() {
    const auto& lines = desk().trace().Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.ends_with(" beep"); }));
  }

  // One argument vector per requested start, in the order of the requests; it is not emptied
  // within a test.
  std::vector<std::vector<std::string>> spawned_;
};

TEST_F(ClipPanelCommandsTest, ZoomCaptionFollowsFitAnd100PercentMode) {
  CaptureImageClip();
  classlib::TClipPanel& panel = main().ClipPanel;
  ASSERT_EQ(main().ClipViewModeText(), "image");
  EXPECT_EQ(panel.ImageEnView.Bitmap().Width(), 12);
  EXPECT_FALSE(FitItem().Checked);
  EXPECT_TRUE(panel.ImageEnView.AutoShrink);
  // The 12 by 8 picture is shown at full size even in fit mode, so the caption has 100% together
  // with the fit mark.
  EXPECT_EQ(FitItem().Caption(), "100% (fit)");

  // The view shrinks a large picture to fit and reports its zoom.
  panel.ImageEnView.ZoomChangedByView(37.8);
  // The caption cuts the fraction off instead of rounding: 37.8 is shown as 37.
  EXPECT_EQ(FitItem().Caption(), "37% (fit)");
  EXPECT_TRUE(panel.ImageEnView.FastLinearFilter);

  // A checked item means full size and an unchecked one means fit, so each click swaps the mode,
  // the shrinking and the caption together.
  FitItem().Click();
  EXPECT_TRUE(FitItem().Checked);
  EXPECT_FALSE(panel.ImageEnView.AutoShrink);
  EXPECT_EQ(panel.ImageEnView.Zoom, 100);
  EXPECT_EQ(FitItem().Caption(), "100%");
  EXPECT_FALSE(panel.ImageEnView.FastLinearFilter) << "no filter at full size";

  FitItem().Click();
  EXPECT_TRUE(panel.ImageEnView.AutoShrink);
  EXPECT_EQ(FitItem().Caption(), "100% (fit)");
}

// Ctrl with the wheel zooms by a quarter per step within 1 % and 3200 %; the zoom stays in fit
// mode until another picture comes or fit is chosen again.
TEST_F(ClipPanelCommandsTest, MouseZoomStaysUntilAnotherPictureOrFitAgain) {
  CaptureImageClip();
  classlib::TImageEnView& view = main().ClipPanel.ImageEnView;
  // The rows share one view and each starts from the zoom the last one left: 100 * 1.25 = 125, two
  // more steps give 195.3125, and three steps back return to 100. The rows of 100 steps overshoot
  // and stop at the limits. Reordering the rows changes the expected numbers.
  const struct {
    int steps;
    double zoom;
    const char* caption;
  } cases[] = {{1, 125, "125% (fit)"}, {2, 195.3125, "195% (fit)"}, {-3, 100, "100% (fit)"},
               {-100, 1, "1% (fit)"}, {100, 3200, "3200% (fit)"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.steps);
    view.WheelZoom(row.steps);
    EXPECT_DOUBLE_EQ(view.Zoom, row.zoom);
    EXPECT_EQ(FitItem().Caption(), row.caption);
    EXPECT_TRUE(view.ZoomedByUser());
  }
  // With MouseZoom off the wheel step has no effect, so the zoom stays at the 3200 of the last
  // row. It is turned on again because a later step needs it.
  view.MouseZoom = false;
  view.WheelZoom(-1);
  EXPECT_DOUBLE_EQ(view.Zoom, 3200) << "mouse zoom off";
  view.MouseZoom = true;

  // The first click goes to full size and the second comes back to fit, which drops the user's
  // zoom.
  FitItem().Click();
  FitItem().Click();
  EXPECT_FALSE(view.ZoomedByUser()) << "fit chosen again";
  // This step sets the user's zoom again, so that the check below shows the new bitmap clearing
  // it.
  view.WheelZoom(1);
  view.SetBitmap(TBitmap(3, 2));
  EXPECT_FALSE(view.ZoomedByUser()) << "another picture";
}

TEST_F(ClipPanelCommandsTest, ProgramsGetThePathAsOneArgument) {
  const std::string cwd = os::CurrentDirectory();
  // The program text is split at blanks before the path goes in, so blanks and quotes in the path
  // stay inside one argument. The path replaces the $$1 marker, or comes last when there is none.
  // A relative path gets the current directory in front, so -rf.png does not reach the program
  // looking like an option.
  const struct {
    const char* name;
    std::string program;
    std::string path;
    std::vector<std::string> argv;
  } cases[] = {
      {"no program: the desktop's opener", "", "/a b/c.png", {"xdg-open", "/a b/c.png"}},
      {"blank program", "   ", "/x.png", {"xdg-open", "/x.png"}},
      {"program with options", "editor --flag", "/a b/c\" d.png", {"editor", "--flag", "/a b/c\" d.png"}},
      {"marker inside an argument", "editor --open=$$1 --x", "/p q.png", {"editor", "--open=/p q.png", "--x"}},
      {"a marker in the path stays", "editor $$1", "/tmp/$$1.png", {"editor", "/tmp/$$1.png"}},
      {"relative path made absolute", "editor", "-rf.png", {"editor", cwd + "/-rf.png"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TMainForm::ExternalProgramArgv(row.program, row.path), row.argv);
  }
}

TEST_F(ClipPanelCommandsTest, ExternalFileCommandsStartProgramsOnTheClipsFile) {
  CaptureImageClip();
  const std::string path = main().GetCurrentExternalFilePath();
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(os::IsFile(path)) << path;
  // This option sets the program for editing alone; the view and explore commands below still go
  // to xdg-open.
  options().acEditExternalImageEditor.SetText("painter --new-window");
  Item(main().TBXToolbarClipImage, "TBXItemEditFileExternally").Click();
  Item(main().TBXToolbarClipImage, "TBXItemViewFile").Click();
  Item(main().TBXToolbarClipImage, "TBXItem_ExploreAtExternalFile").Click();
  // The + 1 keeps the trailing slash, which is part of the folder argument expected below.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::vector<std::vector<std::string>> expected = {
      {"painter", "--new-window", path}, {"xdg-open", path}, {"xdg-open", folder}};
  EXPECT_EQ(spawned_, expected);

  Item(main().TBXToolbarClipImage, "TBXItemCopyFilePath").Click();
  const Bytes* text = desk().clipboard().Find(desktop::kCfText);
  // The pointer is dereferenced next, so an empty clipboard slot has to end the test here.
  ASSERT_NE(text, nullptr);
  // Clipboard text ends with a NUL, which counts as part of the stored bytes.
  EXPECT_EQ(std::string(text->begin(), text->end()), path + '\0');
}

TEST_F(ClipPanelCommandsTest, AMissingFileStartsNothingAndExploreOpensTheClipFilesFolder) {
  // A text clip has no external file, so its path is empty and the first status message shows
  // empty parentheses.
  CaptureTextClip();
  ASSERT_EQ(main().GetCurrentExternalFilePath(), "");
  // Taken after the capture, so the difference below counts just the three refused commands: edit,
  // view and copy path.
  const int beeps = Beeps();
  main().OnEditFileExternallyClick();
  EXPECT_EQ(main().StatusBar.Panel(0).Text, "Couldn't find external file ()");
  main().ViewExternalFile("/no/such/picture.png");
  EXPECT_EQ(main().StatusBar.Panel(0).Text, "Couldn't find external file (/no/such/picture.png)");
  main().OnCopyFilePathClick();
  EXPECT_EQ(Beeps(), beeps + 3);
  EXPECT_TRUE(boxes_.boxes.empty()) << "status line and beep only";
  EXPECT_TRUE(spawned_.empty());

  main().TBXItem_ExploreAtExternalFileClick();
  const std::vector<std::vector<std::string>> expected = {
      {"xdg-open", main().ConfigDirectory() + "Database/Files"}};
  EXPECT_EQ(spawned_, expected);
  options().acEditExternalImageBrowser.SetText("browser --folder $$1");
  main().TBXItem_ExploreAtExternalFileClick();
  // The earlier xdg-open entry is still in spawned_, so just the last one is compared. A marker
  // that stands alone becomes the path as a whole argument.
  EXPECT_EQ(spawned_.back(),
            (std::vector<std::string>{"browser", "--folder", main().ConfigDirectory() + "Database/Files"}));
}

TEST_F(ClipPanelCommandsTest, WordWrapShowsOnlyTheVerticalScrollBar) {
  classlib::TMenuItem& wrap = Item(main().TBXToolbarClipMemo, "WordWrapToggleItem");
  EXPECT_EQ(wrap.Caption(), "WordWrap");
  EXPECT_TRUE(wrap.Checked) << "wrapping at first";
  classlib::TRichMemo& memo = main().ClipPanel.MemoRichEdit;
  // Wrapping is on at first, so the first click turns it off and the second on again; the rows
  // have to keep this order.
  const struct {
    bool on;
    classlib::TScrollStyle bars;
  } cases[] = {{false, classlib::TScrollStyle::ssBoth}, {true, classlib::TScrollStyle::ssVertical}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.on);
    wrap.Click();
    EXPECT_EQ(main().WordWrapOn, row.on);
    EXPECT_EQ(memo.WordWrap(), row.on);
    EXPECT_EQ(memo.ScrollBars(), row.bars);
  }
}

TEST_F(ClipPanelCommandsTest, FormattingDialogRunsOnTheMemoText) {
  CaptureTextClip();
  main().RestoreFromTray();  // the memo writes into the row only while the window shows
  formatting::TFormattingForm& form = main().FormattingForm();
  // These settings are leftovers for the dialog to clear: the script below looks at the same
  // controls once the command has opened the form.
  form.LabeledEditToolPath.SetText("/usr/bin/tool");
  form.acCheckGroupBoxRunTool.SetChecked(true);
  form.ComboBoxToolio_Input.SetItemIndex(2);
  form.FormatterHotKey.SetHotKey(0x4041);
  bool reset = false;
  // The script plays the user's part while the dialog is modal. It holds references to locals of
  // this test, so it must not run after the test body ends.
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    reset = form.LabeledEditToolPath.Text().empty() && !form.acCheckGroupBoxRunTool.Checked() &&
            form.ComboBoxToolio_Input.ItemIndex() == 0 && form.ComboBoxToolio_Output.ItemIndex() == 0 &&
            form.FormatterHotKey.HotKey() == 0;
    form.ChangeCaseCheckGroupBox.SetChecked(true);
    form.RadioButtonUppercase.SetChecked(true);
    bool stopped = false;
    // The preview is worked out with the upper-case choice before the accept button is clicked.
    form.UpdatePreview(true, stopped);
    form.AcceptButton.Click();
    return classlib::mrOk;
  };
  Item(main().TBXToolbarClipMemo, "ModifyFormatCaseItem").Click();
  EXPECT_TRUE(reset);
  EXPECT_EQ(main().ClipPanel.MemoRichEdit.Text(), "ONLY TEXT");
  // Posting writes the pending edit into the table, so the newest row can be read back from there.
  main().PostTableClips();
  EXPECT_EQ(Newest("ClipText"), "ONLY TEXT") << "the memo's change reached the row";

  // An open dialog takes the memo's text into its preview; no second dialog is shown.
  main().ClipPanel.MemoRichEdit.SetText("again");
  form.Show();
  const auto modal_shows = [&] {
    const auto& lines = desk().trace().Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.ends_with("modal FormattingForm"); });
  };
  // The dialog was already shown modally once above, so the test compares with this count and not
  // with zero.
  const auto shows = modal_shows();
  main().RunFormattingOnMemo("");
  EXPECT_EQ(modal_shows(), shows);
  // The upper-case choice made in the script still holds, so the new text again comes out as
  // AGAIN. The memo itself keeps its text, as nothing has been accepted.
  EXPECT_EQ(form.GetResultText(), "AGAIN");
  EXPECT_EQ(main().ClipPanel.MemoRichEdit.Text(), "again");
  form.Hide();
}

TEST_F(ClipPanelCommandsTest, SourceApplicationIconsFollowTheOption) {
  // The order matters: index 0 comes after the small icons and is expected to keep their flag 1
  // and 16 pixels. Run first, it would meet a different state.
  const struct {
    int index;
    std::int32_t flag;
    bool bound;
    std::int32_t pixels;
  } cases[] = {{2, 0, true, 32}, {1, 1, true, 16}, {0, 1, true, 16}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.index);
    options().ComboBoxApplicationIcons.SetItemIndex(row.index);
    main().ApplyOptions();
    EXPECT_EQ(main().SystemIconSizeFlag, row.flag);
    EXPECT_EQ(main().SystemImageListBound, row.bound) << "\"Don't Show\" leaves the list as it was";
    EXPECT_EQ(main().SystemImageListPixels, row.pixels);
  }
  // An empty path and a relative one have no icon, which is told by -1.
  EXPECT_EQ(main().GetSystemIconIndex(""), -1);
  EXPECT_EQ(main().GetSystemIconIndex("relative/prog"), -1);
}

// Each program gets one picture from the desktop at the list's size; another size asks again.
TEST_F(ClipPanelCommandsTest, ProgramIconsComeFromTheDesktopAtTheListsSize) {
  const std::string program = main().MakeConfigPath("painter");
  const std::string other = main().MakeConfigPath("other");
  for (const std::string& path : {program, other}) std::ofstream(path) << "#!/bin/sh\n";
  // Just the first program is given a picture; the other one shows what happens when the desktop
  // has none of its own.
  program_->platform.ProgramIconScript().SetIcon(program, {200, 10, 20});
  const struct {
    int option;
    std::int32_t pixels;
  } cases[] = {{2, 32}, {1, 16}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.option);
    options().ComboBoxApplicationIcons.SetItemIndex(row.option);
    main().ApplyOptions();
    const std::int32_t first = main().GetSystemIconIndex(program);
    const std::int32_t second = main().GetSystemIconIndex(other);
    // Both rows expect 0 and 1, so a change of size starts the list afresh instead of adding to
    // it.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A repeated path gives the same number, and the count of 2 below shows that no second picture
    // was added for it.
    EXPECT_EQ(main().GetSystemIconIndex(program), first) << "asked once";
    const TCustomImageList& list = main().ImageListSystem;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Width(), row.pixels);
    // The far corner, (31, 31) in the large list, shows that the picture fills the whole cell.
    EXPECT_EQ(list.Get(first).At(row.pixels - 1, row.pixels - 1), (TPixel{200, 10, 20, 255}));
    EXPECT_EQ(list.Get(second).At(0, 0), (TPixel{128, 128, 128, 255})) << "the generic icon";
    EXPECT_EQ(main().MenuImageList("ImageListSystem"), &list);
  }
}

// The icon a program's window showed when it was last in front wins over the desktop's; a
// window that is gone leaves the desktop's.
TEST_F(ClipPanelCommandsTest, AProgramsWindowIconIsPreferred) {
  const std::string shown = main().MakeConfigPath("shown");
  const std::string closed = main().MakeConfigPath("closed");
  for (const std::string& path : {shown, closed}) std::ofstream(path) << "#!/bin/sh\n";
  const desktop::WindowHandle shown_window = FrontWindowOf(shown, kWatched);
  const desktop::WindowHandle closed_window = FrontWindowOf(closed, kWatched);
  // The colour is packed as alpha, red, green, blue, so 0xFF10E020 is the pixel 0x10, 0xE0, 0x20
  // with alpha 255 expected below.
  desk().windows().SetWindowIconColor(shown_window, 0xFF10E020);
  desk().windows().SetWindowIconColor(closed_window, 0xFF10E020);
  // The window goes before the first icon lookup, so the colour set on it must not turn up in the
  // result.
  desk().windows().RemoveWindow(closed_window);
  const TCustomImageList& list = main().ImageListSystem;
  const std::int32_t from_window = main().GetSystemIconIndex(shown);
  const std::int32_t from_desktop = main().GetSystemIconIndex(closed);
  // A program without an icon gives -1, which must not be used as an index into the list.
  ASSERT_GE(from_window, 0);
  ASSERT_GE(from_desktop, 0);
  EXPECT_EQ(list.Get(from_window).At(8, 8), (TPixel{0x10, 0xE0, 0x20, 255}));
  EXPECT_EQ(list.Get(from_desktop).At(8, 8), (TPixel{128, 128, 128, 255}));
}

// The thumbnails are square at the width option's size, with the stretch option's mode.
TEST_F(ClipPanelCommandsTest, ThumbnailsTakeTheirSizeAndStretchFromTheOptions) {
  // Width and height differ on purpose: the list comes out as 48 by 48, so the 20 has no say in
  // it.
  options().acNumberEdit_QuickThumbX.SetValue(48);
  options().acNumberEdit_QuickThumbY.SetValue(20);
  options().acLabeledComboBoxThumbnailStretch.SetItemIndex(2);
  main().ApplyOptions();
  EXPECT_EQ(main().ImageListExternalFiles.Width(), 48);
  EXPECT_EQ(main().ImageListExternalFiles.Height(), 48);
  EXPECT_EQ(main().QuickPasteThumbnails.getStretchMode(), 2);
  EXPECT_EQ(main().QuickPasteThumbnails.getImageList(), &main().ImageListExternalFiles);
  EXPECT_EQ(main().MenuImageList("ImageListExternalFiles"), &main().ImageListExternalFiles);
}

TEST_F(ClipPanelCommandsTest, ImageComboListsOneNumberPerPicture) {
  const std::string program = main().MakeConfigPath("tool");
  std::ofstream(program) << "#!/bin/sh\n";
  // This lookup puts the one picture into the system list that the second row below counts.
  ASSERT_EQ(main().GetSystemIconIndex(program), 0);
  const struct {
    const char* images;
    std::size_t count;
  } cases[] = {{"ImageListGroups", 25}, {"ImageListSystem", 1}, {"NoSuchList", 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.images);
    classlib::TImageComboBox combo("acImagesComboBoxGroupIcons");
    // The old item shows that filling replaces the contents; an unknown list name leaves the box
    // empty.
    combo.SetItems({"stale"});
    combo.Images = row.images;
    main().FillImageComboIndexes(combo);
    ASSERT_EQ(combo.Items().size(), row.count);
    // front and back need at least one item. Numbers start at 0, so 25 pictures end with 24|.
    if (row.count > 0) {
      EXPECT_EQ(combo.Items().front(), "0|");
      EXPECT_EQ(combo.Items().back(), std::to_string(row.count - 1) + "|");
    }
  }
}

TEST_F(ClipPanelCommandsTest, WordWrapAndStayOnTopAreKeptAcrossRuns) {
  main().TBXToolbarClipMemo.Find("WordWrapToggleItem")->Click();
  main().MainMenuToolbar.Find("Item_OnTopToggle")->Click();
  main().SaveSettings();
  // The old program is destroyed before the next one starts. Assigning straight away would run
  // Start while the first was still alive.
  program_.reset();
  program_ = Start();
  // Both items were clicked once before saving, so each has to come back in the opposite of its
  // first state, and the form and the memo have to agree with it.
  EXPECT_FALSE(main().TBXToolbarClipMemo.Find("WordWrapToggleItem")->Checked);
  EXPECT_FALSE(main().WordWrapOn) << "the start-up applies the restored state";
  EXPECT_FALSE(main().ClipPanel.MemoRichEdit.WordWrap());
  EXPECT_EQ(main().ClipPanel.MemoRichEdit.ScrollBars(), classlib::TScrollStyle::ssBoth);
  EXPECT_TRUE(main().MainMenuToolbar.Find("Item_OnTopToggle")->Checked);
  EXPECT_TRUE(main().StayOnTop());
}

}  // namespace
}  // namespace mainwindow
