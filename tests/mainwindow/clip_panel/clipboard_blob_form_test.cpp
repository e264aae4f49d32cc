// The blob interrogator's model: the chunk rows of a four-format clip, the sources, one chunk
// decoded onto its pages, the copy command, saving the blob byte for byte and one chunk, and
// the display cleared at shutdown.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mainwindow/clip_panel/clipboard_blob_form.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/desktop/message_box.h"
#include "platform/sim/sim_desktop.h"
#include "support/image_files.h"
#include "support/temp_dir.h"
#include "support/file_bytes.h"

namespace mainwindow {
namespace {

// Stands in for the main window. It hands the form the fixture's blob and row texts, and counts
// beeps and refresh requests so that tests can check what the form asked of its host.
class FakeBlobHost final : public TClipboardBlobHost {
 public:
  // Keeps a reference, not a copy, so chunks the fixture appends later are seen by the form. The
  // blob must outlive this host.
  explicit FakeBlobHost(capture::KvClipBlob& current) : current_(current) {}
  capture::KvClipBlob& GetCurrentClipBlob() override { return current_; }
  void RefreshCurrentClipBlobIfStale() override { ++refreshes; }
  std::string GetCurrentClipText() const override { return clip_text; }
  std::string GetCurrentClipImageFile() const override { return image_file; }
  void Beep() override { ++beeps; }

  std::string clip_text;
  std::string image_file;
  int beeps = 0;
  int refreshes = 0;

 private:
  capture::KvClipBlob& current_;
};

class NoImageSetter final : public capture::ClipboardImageSetter {
 public:
  // Refuses every image, so no test here can depend on a picture reaching the clipboard through
  // this path.
  bool SetClipboardImageFromFile(const std::string&, bool) override { return false; }
};

// Answers the save dialog with a fixed file and keeps every message box and dialog request.
class RecordingPresenter final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string&, desktop::MessageBoxButtons) override {
    messages.push_back(text);
  }
  bool AskSaveFileName(const std::string& title, const std::string& default_ext,
                       const std::string& filter, std::string& file_name) override {
    // The request is recorded before the answer is looked at, so even a cancelled dialog leaves a
    // trace that tests can count.
    requests.push_back(title + " | " + default_ext + " | " + filter);
    // An empty answer plays the cancelled dialog: the result is false and the caller's file name
    // stays untouched.
    if (answer.empty()) return false;
    file_name = answer;
    return true;
  }
  std::string answer;
  std::vector<std::string> messages;
  std::vector<std::string> requests;
};

// Builds the clipboard form of a bitmap from a BMP file. Each pixel's colour depends on its
// position, and the fixed bytes keep the hash expected in the chunk list stable.
std::string DibOf3x2() {
  const std::vector<std::uint8_t> bmp = testing_support::BmpBytes(3, 2, [](int x, int y) {
    return testing_support::Rgb{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 70), 9};
  });
  // A BMP file begins with a 14-byte file header that a DIB lacks. What remains is 64 bytes: a
  // 40-byte info header and two rows of 3 pixels, each 9 bytes padded to 12.
  return std::string(bmp.begin() + 14, bmp.end());
}

// The size comes from the string, not from a terminator, so NUL bytes inside the data count. The
// time given here is what the list shows in its milliseconds column.
capture::KvClipFormatChunk Chunk(std::uint32_t id, const std::string& data, std::uint32_t time_ms) {
  capture::KvClipFormatChunk chunk(id, data.data(), static_cast<std::int32_t>(data.size()), "");
  chunk.setRetrievalTime(time_ms);
  return chunk;
}

// Wires the form to a simulated desktop, a fake host and a recording presenter. Tests choose the
// source, fill either the stored blob or the clipboard, and then read the form's controls.
class BlobFormTest : public ::testing::Test {
 protected:
  BlobFormTest()
      : current(desktop.formats()),
        host(current),
        form(host, desktop.formats(), desktop.clipboard(), image_setter, nullptr),
        presenter_scope(presenter) {}

  // A word processor's copy kept in the database: its text in the clip row, rich text, HTML
  // and a small picture.
  void FillCurrentClip() {
    // Registration order matters: the ids C002 and C003 in the expected rows follow from rich text
    // being registered before HTML, and the chunk hashes cover the ids as well.
    const std::uint32_t rtf = desktop.formats().RegisterFormat("Rich Text Format");
    const std::uint32_t html = desktop.formats().RegisterFormat("HTML Format");
    capture::KvClipFormatChunk text = Chunk(desktop::kCfText, std::string("Hi\0", 3), 2);
    text.markExternal();
    // The explicit lengths keep the closing NUL, which a plain literal would lose: the rich text
    // is 15 characters plus NUL, listed as 16b. The HTML has no NUL and is listed as 35b.
    for (capture::KvClipFormatChunk chunk :
         {text, Chunk(rtf, std::string("{\\rtf1 {\\b Hi}}\0", 16), 5),
          Chunk(html, "Version:0.9\r\n<html><b>Hi</b></html>", 7), Chunk(desktop::kCfDib, DibOf3x2(), 11)}) {
      current.getFormatName(chunk.getFormatId());
      current.appendChunk(chunk);
    }
    // The text chunk is marked external, so the form has to take its text from the host. This has
    // to match what the chunk was made from.
    host.clip_text = "Hi";
  }

  void ShowDatabase() {
    // The source is chosen before the form is shown, so the first load already reads the host's
    // blob instead of the clipboard.
    form.SpeedButtonMonitorSelected.SetDown(true);
    form.ShowAndRefresh();
  }

  // Flattens the chunk list to one line a row, cells joined by " | ". An empty last cell still
  // leaves its separator, which is why rows without a star end in "| ".
  std::string Rows() const {
    std::string rows;
    for (const classlib::TListItem& item : form.ListViewChunks.Items()) {
      rows += item.Caption;
      for (const std::string& cell : item.SubItems) rows += " | " + cell;
      rows += "\n";
    }
    return rows;
  }

  // Members are built in this order and destroyed in reverse. The desktop must come first because
  // the blob, the host and the form take references to it or to each other, and the presenter must
  // exist before the scope that installs it.
  sim::SimDesktop desktop;
  capture::KvClipBlob current;
  FakeBlobHost host;
  NoImageSetter image_setter;
  TClipboardBlobForm form;
  RecordingPresenter presenter;
  desktop::ScopedMessageBoxPresenter presenter_scope;
};

TEST_F(BlobFormTest, ChunkRowsOfAFourFormatClip) {
  FillCurrentClip();
  ShowDatabase();
  EXPECT_EQ(form.GetSourceName(), "database");
  // Showing the form on the database source asks the host exactly once to bring its blob up to
  // date.
  EXPECT_EQ(host.refreshes, 1);
  // The columns are name, hexadecimal id, stored size, retrieval time, hash and a star for
  // external data. CF_TEXT was made from 3 bytes but shows 0b, because its text is kept in the
  // clip row.
  EXPECT_EQ(Rows(),
            "CF_TEXT | 0001 | 0b | 2ms | 99F8B879 | *\n"
            "Rich Text Format | C002 | 16b | 5ms | CFA687D7 | \n"
            "HTML Format | C003 | 35b | 7ms | 6750C37F | \n"
            "CF_DIB | 0008 | 64b | 11ms | 9124FF69 | \n");
  // The hash column is the chunk's own hash (the CRC-32 of its little-endian format id and its
  // data), as the blob report gives it.
  for (std::size_t i = 0; i < current.getChunkCount(); ++i) {
    const std::string line = current.getChunkAt(i).describe(current);
    // The caption is not one of the sub-items, so index 3 is the fifth column, the hash.
    EXPECT_NE(line.find(form.ListViewChunks.Item(static_cast<int>(i)).SubItems[3]), std::string::npos) << line;
    // Each row carries its chunk's index, which ties a selected row to the chunk in the blob.
    EXPECT_EQ(form.ListViewChunks.Item(static_cast<int>(i)).Data, static_cast<std::int64_t>(i));
  }
  EXPECT_EQ(form.MemoInfo.Text(), "Blob stats:\n" + current.getReport(false));
  // Loading the list selects nothing, so only the introduction page is in front and the hex page
  // stays hidden.
  EXPECT_EQ(form.PageControl.ActivePage(), &form.TabSheetIntro);
  EXPECT_FALSE(form.TabSheetHex.TabVisible());
}

// Each source has its own hint when it holds nothing. Clipboard is the source the form starts
// with.
TEST_F(BlobFormTest, EmptySources) {
  form.ShowAndRefresh();
  EXPECT_EQ(form.GetSourceName(), "clipboard");
  EXPECT_EQ(form.ListViewChunks.Count(), 0);
  EXPECT_EQ(form.MemoInfo.Text(),
            "Copy something to the clipboard from any program to view its clipboard blob contents "
            "in this dialog.\n");
  // Pressing the other source button releases the first one and reloads at once, without another
  // call to show the form.
  form.SpeedButtonMonitorSelected.Press();
  EXPECT_FALSE(form.SpeedButtonMonitorClipboard.Down());
  EXPECT_EQ(form.MemoInfo.Text(),
            "Select a clip in the main program window grid to view its clipboard blob contents in "
            "this dialog.\n");
}

TEST_F(BlobFormTest, ClipboardSourceListsFormatsTheRulesWouldReject) {
  // Both the default action and an explicit rule reject everything, so the two rows expected below
  // can appear only if listing the clipboard passes over the rules.
  form.GetOwnBlob().getRuleSet().setDefaultAction(capture::kBlobRuleReject);
  capture::BlobRule reject_all;
  reject_all.setValues(form.GetOwnBlob(), "", "", 0, 0, capture::kBlobRuleReject);
  form.GetOwnBlob().getRuleSet().addRule(reject_all);
  // The first format is UTF-16 in little-endian order: 41 00 is "A", 16 04 is U+0416 and the last
  // two bytes are the terminator. The second is the same text in an 8-bit code page, where the
  // Cyrillic letter has become a question mark.
  desktop.clipboard().PutFromOtherProgram(
      {{desktop::kCfUnicodeText, {'A', 0, 0x16, 0x04, 0, 0}}, {desktop::kCfText, {'A', '?', 0}}});
  form.ShowAndRefresh();
  ASSERT_EQ(form.ListViewChunks.Count(), 2);
  // On the clipboard source the form shows a blob of its own, not the host's.
  EXPECT_EQ(&form.ShownBlob(), &form.GetOwnBlob());
  form.ListViewChunks.ClickItem(0);
  // Both text formats share one page, so the caption is what tells them apart and must change with
  // the selected chunk.
  EXPECT_EQ(form.TabSheetPlaintext.Caption(), "UNICODE");
  EXPECT_EQ(form.RichEdit.UnicodeText(), u"A\u0416");
  form.ListViewChunks.ClickItem(1);
  EXPECT_EQ(form.TabSheetPlaintext.Caption(), "PLAINTEXT");
  EXPECT_EQ(form.RichEdit.Text(), "A?");
  EXPECT_EQ(form.PageControl.ActivePage(), &form.TabSheetPlaintext);
  EXPECT_TRUE(form.TabSheetHex.TabVisible());
  // The hex view keeps the terminator that the text page drops: three bytes against two
  // characters.
  EXPECT_EQ(form.HexEditor.Bytes(), std::string("A?\0", 3));
  EXPECT_FALSE(form.TabSheetIntro.TabVisible());
}

TEST_F(BlobFormTest, ChunksOnTheirPages) {
  FillCurrentClip();
  ShowDatabase();
  // The text kept in the clip row shows in the text page and the hex view.
  form.ListViewChunks.ClickItem(0);
  EXPECT_EQ(form.RichEdit.Text(), "Hi");
  // Two bytes rather than the three the chunk was made from: the hex view is fed from the host's
  // clip text, which has no terminator.
  EXPECT_EQ(form.HexEditor.Bytes(), "Hi");
  EXPECT_NE(form.MemoInfo.Text().find("stored outside the blob"), std::string::npos);
  form.ListViewChunks.ClickItem(1);
  // Selecting a chunk brings its own page forward and hides the one left over from the previous
  // chunk, here the plain text page.
  EXPECT_EQ(form.PageControl.ActivePage(), &form.TabSheetRichText);
  EXPECT_FALSE(form.TabSheetPlaintext.TabVisible());
  ASSERT_EQ(form.RichView.Document().Paragraphs.size(), 1u);
  // The bold run shows that the rich text was interpreted and not merely displayed as source.
  EXPECT_TRUE(form.RichView.Document().Paragraphs[0].Runs.at(0).Style.Bold);
  form.ListViewChunks.ClickItem(2);
  EXPECT_EQ(form.TabSheetPlaintext.Caption(), "HTML SOURCE");
  EXPECT_EQ(form.RichEdit.Text(), "Version:0.9\r\n<html><b>Hi</b></html>");
  form.ListViewChunks.ClickItem(3);
  EXPECT_EQ(form.PageControl.ActivePage(), &form.TabSheetImage);
  // Width comes before height, matching the 3 by 2 bitmap built above.
  EXPECT_EQ(form.LabelFileInfo.Caption(), "3x2");
  EXPECT_EQ(form.ImageEnView.Bitmap().Width(), 3);
  EXPECT_FALSE(form.TabSheetPlaintext.TabVisible());
  EXPECT_FALSE(form.TabSheetRichText.TabVisible());
  // A row whose chunk is gone beeps and reloads.
  current.reset();
  // Index 3 was valid until the blob was emptied beneath the list. The reload then reads the empty
  // blob, so the stale rows disappear too.
  form.ShowChunk(3);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(form.ListViewChunks.Count(), 0);
}

// Runs the whole save command from menu to message, then compares the file with the blob's own
// serialised form.
TEST_F(BlobFormTest, SaveBlobWritesItsBinaryFormByteForByte) {
  FillCurrentClip();
  ShowDatabase();
  testing_support::TempDir dir;
  // The answer has to be set before the menu item is clicked, because the save dialog is answered
  // during the click.
  presenter.answer = dir / "clip.data";
  form.MainMenu.Find("ItemSaveBlobToFile")->Click();
  ASSERT_EQ(presenter.requests.size(), 1u);
  EXPECT_EQ(presenter.requests[0], "Save blob data to file for debugging | data | data (*.data) | *.data");
  const std::vector<std::uint8_t> expected = current.saveInternalClipboardDataAsBinaryBlob();
  const std::string written = testing_support::ReadFileBytes(presenter.answer);
  EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
  // The header as the binary form lays it out: sentinel 1234, version 203, hash, 4 chunks.
  ASSERT_GE(written.size(), 16u);
  // Numbers are stored low byte first: 1234 is 0x04D2, hence D2 04 00 00, and 203 is 0xCB. Bytes 8
  // to 11 hold the hash and are not checked here; the whole-file comparison covers them.
  EXPECT_EQ(written.substr(0, 8), std::string("\xD2\x04\x00\x00\xCB\x00\x00\x00", 8));
  EXPECT_EQ(written.substr(12, 4), std::string("\x04\x00\x00\x00", 4));
  EXPECT_EQ(presenter.messages, std::vector<std::string>{"Successfully saved blob data to file: " + presenter.answer});
  // A place that cannot be written says so instead of claiming success.
  EXPECT_FALSE(form.WriteBlobToFile(dir / "missing/clip.data"));
  EXPECT_EQ(presenter.messages.back(), "Error. Failed to save blob data to file: " + (dir / "missing/clip.data"));
}

TEST_F(BlobFormTest, SaveOneChunk) {
  const std::uint32_t png = desktop.formats().RegisterFormat("image/png");
  current.getFormatName(png);
  // The explicit length of 10 covers the 0x89 byte and the nine characters after it, without a
  // terminator, so the saved file can be compared exactly.
  current.appendChunk(Chunk(png, std::string("\x89PNG-bytes", 10), 1));
  ShowDatabase();
  form.MenuItemSaveChunkToFileClick();  // no selection
  // Without a selected row the command gives one beep and stops before it asks for a file name.
  EXPECT_EQ(host.beeps, 1);
  EXPECT_TRUE(presenter.requests.empty());
  testing_support::TempDir dir;
  presenter.answer = dir / "chunk.png";
  form.ListViewChunks.ClickItem(0);
  form.PopupMenuClipFormat.Find("MenuItemSaveChunkToFile")->Click();
  ASSERT_EQ(presenter.requests.size(), 1u);
  // The registered name image/png supplies both the filter's label and the suggested extension
  // png.
  EXPECT_EQ(presenter.requests[0], "Save single format chunk data to file for debugging | png | image/png | *.png");
  // The file holds only the chunk's data, with none of the header that a saved blob has, so
  // another program can read it as it is.
  EXPECT_EQ(testing_support::ReadFileBytes(presenter.answer), std::string("\x89PNG-bytes", 10));
  EXPECT_EQ(presenter.messages.back(), "Successfully saved format chunk data to file: " + presenter.answer);
}

TEST_F(BlobFormTest, CopyOneChunkAloneToTheClipboard) {
  FillCurrentClip();
  ShowDatabase();
  // Nothing is selected yet, so this call accounts for the single beep. The count must still be 1
  // after the real copy below.
  form.CopySelectedChunkToClipboard();
  EXPECT_EQ(host.beeps, 1);
  form.ListViewChunks.ClickItem(2);
  form.PopupMenuClipFormat.Find("ItemCopyThisFormatToClipboard")->Click();
  // The stored clip's blob has no clipboard of its own: restoring fails quietly, nothing beeps.
  EXPECT_EQ(host.beeps, 1);
}

// After the display is cleared, neither switching the source, refreshing nor selecting a row may
// load anything, although the host's blob still has its four chunks.
TEST_F(BlobFormTest, ClearedDisplayIsInert) {
  FillCurrentClip();
  ShowDatabase();
  form.ClearBlobDisplay();
  EXPECT_EQ(form.ListViewChunks.Count(), 0);
  form.SpeedButtonMonitorClipboard.Press();
  form.RefreshClipBlob();
  EXPECT_EQ(form.ListViewChunks.Count(), 0);
  // The list is empty, so row 0 does not exist. The cleared form ignores the selection without a
  // beep, unlike a missing chunk on a live form.
  form.ListViewChunksSelectItem(0);
  EXPECT_FALSE(form.TabSheetHex.TabVisible());
  EXPECT_EQ(host.beeps, 0);
}

TEST_F(BlobFormTest, HiddenFormDoesNotReload) {
  FillCurrentClip();
  form.SpeedButtonMonitorSelected.SetDown(true);
  form.RefreshIfSourceDatabase();
  // The form was never shown, so it must not even ask the host to refresh, let alone fill its
  // list.
  EXPECT_EQ(host.refreshes, 0);
  EXPECT_EQ(form.ListViewChunks.Count(), 0);
}

}  // namespace
}  // namespace mainwindow
