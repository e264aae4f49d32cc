// The clip panel's format sheets on the simulated desktop: each filled from the captured
// clip's blob when its tab is chosen, empty with one beep for a clip without the format, the
// preview's navigation guard, and the interrogator opened from the Tools menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "capture_fixture.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {
namespace {

// Drives the real capture path on the simulated desktop: a copy is put on the clipboard, time runs
// until it is captured, and the resulting clip is made current before its sheets are examined.
class FormatViewsTest : public testing_support::CaptureTest {
 protected:
  // Counts the beeps in the desktop's trace since the start. Other steps may have beeped already,
  // so tests take a value beforehand and compare the difference.
  int Beeps() {
    const auto& lines = desk().trace().Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.ends_with(" beep"); }));
  }

  // A word processor's copy: text, Unicode text with a character beyond Windows-1252, rich
  // text and HTML; the clip becomes the current one.
  void CaptureRichClip() {
    const auto html = program_->platform.Formats().RegisterFormat("HTML Format");
    const auto rtf = program_->platform.Formats().RegisterFormat("Rich Text Format");
    // The Unicode bytes are "Z", "h" and U+0416 in little-endian order, then a terminator. The
    // plain text has a question mark in the third place, so a sheet filled from the wrong format
    // would be noticed.
    Copy({{desktop::kCfText, B(std::string("Zh?\0", 4))},
          {desktop::kCfUnicodeText, Bytes{'Z', 0, 'h', 0, 0x16, 0x04, 0, 0}},
          {rtf, B(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b Zh\\par}\0", 37))},
          {html, B("Version:0.9\r\n<html><script>x()</script><img src=\"http://127.0.0.1:9/a.png\">Zh</html>")}});
    // The capture does not happen inside the copy call. Simulated time has to pass before the
    // newest clip is the one just copied.
    RunFor(1500);
    // The sheets read the current clip's blob, so the captured clip must be selected, not merely
    // stored.
    main().GoToClipByIndex(main().NewestClipIndex());
  }

  // Clicks the tab as a user would, so that the sheet's loading on selection runs too.
  void ChooseTab(classlib::TTabSheet& sheet) { main().ClipPanel.PageControlClipView.ClickTab(sheet); }
};

TEST_F(FormatViewsTest, SheetsFillFromTheBlob) {
  CaptureRichClip();
  classlib::TClipPanel& panel = main().ClipPanel;
  ASSERT_TRUE(panel.TabSheetUnicode.TabVisible());
  // Taken before the first tab is chosen. The same count at the end proves that no sheet took a
  // format for missing.
  const int beeps = Beeps();
  ChooseTab(panel.TabSheetUnicode);
  EXPECT_EQ(panel.RichEditUnicode.UnicodeText(), u"Zh\u0416");
  ChooseTab(panel.TabSheetRichText);
  ASSERT_EQ(panel.RichViewClip.Document().Paragraphs.size(), 1u);
  EXPECT_EQ(panel.RichViewClip.Document().Paragraphs[0].Runs.at(0).Text, "Zh");
  EXPECT_TRUE(panel.RichViewClip.Document().Paragraphs[0].Runs.at(0).Style.Bold);
  ChooseTab(panel.TabSheetHtmlSource);
  // Thirteen characters are the header line: eleven for "Version:0.9" and two for the line break.
  // The sheet shows the clipboard header along with the HTML.
  EXPECT_EQ(panel.RichEditHtmlSource.Text().substr(0, 13), "Version:0.9\r\n");
  ChooseTab(panel.TabSheetHtmlPreview);
  // The markup reaches the preview with its script element still in the text, so nothing strips it
  // on the way. What the preview has switched off is remote loading, checked next.
  EXPECT_NE(panel.EmbeddedWBHtmlPreview.Html().find("<script>"), std::string::npos);
  EXPECT_FALSE(panel.EmbeddedWBHtmlPreview.AllowRemoteLoad);
  ChooseTab(panel.TabSheetBlobInfo);
  const std::string info = panel.MemoClipboardBlobInfo.Text();
  // The report shown on this sheet contains a blank line in CR LF form and names the registered
  // formats.
  EXPECT_NE(info.find("\r\n\r\n"), std::string::npos);
  EXPECT_NE(info.find("HTML Format"), std::string::npos);
  EXPECT_EQ(Beeps(), beeps);
}

TEST_F(FormatViewsTest, AClipWithoutTheFormatEmptiesTheSheetAndBeepsOnce) {
  CopyText("plain");
  RunFor(1500);
  main().GoToClipByIndex(main().NewestClipIndex());
  classlib::TClipPanel& panel = main().ClipPanel;
  // Old content is put in first, since an empty preview at the end would prove nothing if it had
  // been empty all along.
  panel.EmbeddedWBHtmlPreview.LoadFromStrings("<p>old</p>");
  const int beeps = Beeps();
  // The loaders are called directly with the blob of a plain text clip. Each one clears its own
  // view and adds exactly one beep, so the counts go up by 1 and then by 2.
  main().LoadClipViewHtmlPreviewTab(main().CurrentClipBlob);
  EXPECT_EQ(panel.EmbeddedWBHtmlPreview.Html(), "");
  EXPECT_EQ(Beeps(), beeps + 1);
  main().LoadClipViewRtfTab(main().CurrentClipBlob);
  EXPECT_TRUE(panel.RichViewClip.Document().Empty());
  EXPECT_EQ(Beeps(), beeps + 2);
}

// A blob is read again only while it is marked stale. Selecting the clip sets the mark and the
// first refresh uses it up, so emptying the blob a second time leaves it empty.
TEST_F(FormatViewsTest, StaleBlobIsRestoredOnlyForACurrentClip) {
  CaptureRichClip();
  main().CurrentClipBlob.reset();
  main().RefreshCurrentClipBlobIfStale();
  EXPECT_GT(main().CurrentClipBlob.getChunkCount(), 0u);
  main().CurrentClipBlob.reset();
  main().RefreshCurrentClipBlobIfStale();  // not marked stale again: nothing restored
  EXPECT_EQ(main().CurrentClipBlob.getChunkCount(), 0u);
}

TEST_F(FormatViewsTest, PreviewNavigatesOnlyToAboutBlank) {
  classlib::THtmlPreview& preview = main().ClipPanel.EmbeddedWBHtmlPreview;
  EXPECT_TRUE(preview.MayNavigate("about:blank"));
  // The permitted address must pass silently, so the box expected below can only come from the
  // refused one.
  EXPECT_TRUE(boxes_.boxes.empty());
  // A refused address has two effects: the answer is false, which stops the navigation, and one
  // message box quotes the requested address in full.
  EXPECT_FALSE(preview.MayNavigate("http://example.com/"));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text,
            "ATTENTION:\r\nBrowsing urls in HTML clip previews is disabled for security reasons. "
            "URL requested:\r\nhttp://example.com/");
}

TEST_F(FormatViewsTest, InterrogatorOpensFromTheToolsMenuOnTheCurrentClip) {
  CaptureRichClip();
  classlib::TMenuItem* item = main().MainMenuToolbar.Find("ItemLaunchBlobInterrogator");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Caption(), "&Launch clipboard multi-format blob interrogator..");
  // The database source is chosen before the click, so the form's first load shows the current
  // clip and not the clipboard.
  main().ClipboardBlobForm->SpeedButtonMonitorSelected.SetDown(true);
  item->Click();
  TClipboardBlobForm& form = *main().ClipboardBlobForm;
  EXPECT_TRUE(form.Visible());
  ASSERT_EQ(form.ListViewChunks.Count(), 4);
  EXPECT_EQ(form.ListViewChunks.Item(0).Caption, "CF_TEXT");
  // Compares addresses: the form works on the main window's own blob, not on a copy of it.
  EXPECT_EQ(&form.ShownBlob(), &main().CurrentClipBlob);
}


// On the clipboard source the visible form has to follow both directions: clips captured from
// other programs and text the application itself writes.
TEST_F(FormatViewsTest, InterrogatorFollowsCapturesAndPastesWhileVisible) {
  TClipboardBlobForm& form = *main().ClipboardBlobForm;
  main().ItemLaunchBlobInterrogatorClick();
  ASSERT_EQ(form.GetSourceName(), "clipboard");
  CaptureRichClip();
  EXPECT_EQ(form.ListViewChunks.Count(), 4) << "the capture refreshed the list";
  main().CopySoloPlainTextToClipboard("pasted");
  // The number of formats a paste writes is not fixed here. The list is compared with what the
  // clipboard really holds, which also shows that the earlier four rows were replaced.
  ASSERT_EQ(form.ListViewChunks.Count(), static_cast<int>(desk().clipboard().Formats().size()))
      << "the paste's write refreshed the list";
  EXPECT_EQ(form.ListViewChunks.Item(0).Caption, "CF_TEXT");
  const int after_paste = form.ListViewChunks.Count();

  // The window's close box sends the close request; the form hides itself.
  form.SendMessage(classlib::WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Visible());
  // The clipboard changes again while the form is hidden, and its list must keep the count
  // remembered before closing.
  CaptureRichClip();
  EXPECT_EQ(form.ListViewChunks.Count(), after_paste) << "a hidden interrogator is left alone";
}

// On the database source the visible form follows the selected clip, not the clipboard, where the
// plain text was copied last.
TEST_F(FormatViewsTest, InterrogatorFollowsTheCurrentClipOnTheDatabaseSource) {
  CaptureRichClip();
  const std::int32_t rich = main().NewestClipIndex();
  CopyText("second");
  RunFor(1500);
  const std::int32_t plain = main().NewestClipIndex();
  TClipboardBlobForm& form = *main().ClipboardBlobForm;
  form.SpeedButtonMonitorSelected.SetDown(true);
  main().ItemLaunchBlobInterrogatorClick();
  const struct {
    std::int32_t index;
    // Going from 4 rows to 0 and back to 4 shows that each selection reloads the list: old rows do
    // not linger, and the rich clip's chunks are read again.
    int rows;
  } cases[] = {{rich, 4}, {plain, 0}, {rich, 4}};  // plain text lives in the row alone
  for (const auto& row : cases) {
    SCOPED_TRACE(row.index);
    main().GoToClipByIndex(row.index);
    EXPECT_EQ(form.ListViewChunks.Count(), row.rows);
  }
}

TEST_F(FormatViewsTest, SheetsShownAgainDoNotReadTheBlobAgain) {
  CaptureRichClip();
  classlib::TClipPanel& panel = main().ClipPanel;
  ChooseTab(panel.TabSheetUnicode);
  // Taken after the first sheet has loaded the blob, so the count is that of the stored clip. The
  // marker chunk then raises it by one, and it must stay there.
  const std::size_t chunks = main().CurrentClipBlob.getChunkCount();
  ASSERT_GT(chunks, 0u);
  // A chunk only the blob in memory has: a read from the row would drop it.
  main().CurrentClipBlob.appendChunk(capture::KvClipFormatChunk(desktop::kCfText, "mark", 5, ""));
  // The round ends on the Unicode sheet, which was filled before, so both first visits and a
  // return visit are covered.
  for (classlib::TTabSheet* sheet : {&panel.TabSheetRichText, &panel.TabSheetHtmlSource,
                                     &panel.TabSheetBlobInfo, &panel.TabSheetUnicode}) {
    ChooseTab(*sheet);
    EXPECT_EQ(main().CurrentClipBlob.getChunkCount(), chunks + 1) << sheet->Name();
  }
  // An explicit refresh must leave the marker alone as well, because the blob is no longer marked
  // stale.
  main().RefreshCurrentClipBlobIfStale();
  EXPECT_EQ(main().CurrentClipBlob.getChunkCount(), chunks + 1);
}

}  // namespace
}  // namespace mainwindow
