// The small view models of the clip format views: the list view's selection and checks, the
// hex viewer's lines, packed device-independent bitmaps and UTF-16 text for the rich edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/hex_editor.h"
#include "platform/classlib/image_en_view.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/rich_edit.h"
#include "support/image_files.h"

namespace classlib {
namespace {

TEST(ListView, UserClicksSelectAndToggle) {
  TListView list("ListViewChunks", {{"Format", 0}, {"ID", 40}});
  list.Checkboxes = true;
  list.Add({"CF_TEXT", {"0001"}, 7, false});
  list.Add({"CF_UNICODETEXT", {"000D"}, 8, true});
  std::vector<int> selected;
  list.OnSelectItem = [&](TListView&, int index) { selected.push_back(index); };
  // There are only two rows, so this index is refused and nothing stays selected.
  list.SetItemIndex(5);
  EXPECT_EQ(list.ItemIndex(), -1);
  list.ClickItem(1);
  list.ClickItem(9);
  // The click on row 9 neither raises the event nor moves the selection.
  EXPECT_EQ(selected, std::vector<int>{1});
  ASSERT_NE(list.Selected(), nullptr);
  EXPECT_EQ(list.Selected()->Data, 8);
  list.ToggleCheck(0);
  EXPECT_TRUE(list.Item(0).Checked);
  // A disabled list ignores the click, so row 1 remains selected.
  list.SetEnabled(false);
  list.ClickItem(0);
  EXPECT_EQ(list.ItemIndex(), 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Selected(), nullptr);
}

TEST(ListView, DoubleClickSelectsThenRunsItsEvent) {
  TListView list("ListView1", {{"", 170}});
  list.Add({"one", {}, 0, false});
  list.Add({"two", {}, 0, false});
  std::vector<std::string> events;
  list.OnSelectItem = [&](TListView&, int index) { events.push_back("select " + std::to_string(index)); };
  list.OnDblClickItem = [&](TListView&, int index) { events.push_back("double " + std::to_string(index)); };
  list.DoubleClickItem(1);
  list.DoubleClickItem(2);  // no such row
  list.SetEnabled(false);
  list.DoubleClickItem(0);
  // A double click selects first, so its handler finds the row already current. The missing row
  // and the disabled list add no event of either kind.
  EXPECT_EQ(events, (std::vector<std::string>{"select 1", "double 1"}));
  EXPECT_EQ(list.ItemIndex(), 1);
}

TEST(HexEditor, DumpLines) {
  // The length of 9 is given because the text contains a zero byte, at which a plain literal would
  // end. Eight bytes a row leave one for the second.
  const std::vector<std::string> lines = HexDumpLines(std::string("Hello\0\x7F\xFFZ", 9), 8);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "00000000  48 65 6C 6C 6F 00 7F FF  Hello...");
  // A short row is padded, so its text column stays below that of the full row.
  EXPECT_EQ(lines[1], "00000008  5A                       Z");
  EXPECT_TRUE(HexDumpLines("", 16).empty());
  EXPECT_EQ(HexDumpLines("ab", 0).size(), 2u);  // at least one byte a row
}

TEST(RichEdit, AnsiAndUnicodeText) {
  TRichEdit edit("RichEditUnicode");
  // In Windows-1252 the byte E9 is an accented e and 80 is the euro sign, which has a quite
  // different code in Unicode.
  edit.SetText("caf\xE9 \x80");
  EXPECT_EQ(edit.UnicodeText(), u"caf\u00E9 \u20AC");
  // Little-endian units up to the first zero unit; characters beyond Windows-1252 kept.
  edit.SetUnicodeText(Utf16FromLittleEndian(std::string("\x16\x04\x41\x00\x00\x00\x42\x00", 8)));
  EXPECT_EQ(edit.UnicodeText(), u"\u0416A");
  // Windows-1252 has no Cyrillic letters, so the narrow text shows a question mark while the
  // UTF-16 text keeps the character.
  EXPECT_EQ(edit.Text(), "?A");
  // Three bytes make one unit and a half; the odd last byte is dropped.
  EXPECT_EQ(Utf16FromLittleEndian(std::string("A\0B", 3)), u"A");
}

TEST(ImageEnView, PackedDib) {
  // Red follows x and green follows y, so swapped channels or flipped rows show: the pixel at 2, 1
  // must be 160, 90, 7.
  const auto pattern = [](int x, int y) {
    return testing_support::Rgb{static_cast<std::uint8_t>(x * 80),
                                static_cast<std::uint8_t>(y * 90), 7};
  };
  const std::vector<std::uint8_t> bmp = testing_support::BmpBytes(3, 2, pattern);
  // The file header of a BMP is 14 bytes long; what follows it is the packed form.
  const std::string dib(bmp.begin() + 14, bmp.end());  // the clipboard's form: no file header
  const std::optional<TBitmap> picture = DecodePackedDib(dib);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 3);
  EXPECT_EQ(picture->Height(), 2);
  EXPECT_EQ(picture->At(2, 1), (TPixel{160, 90, 7, 255}));
  EXPECT_FALSE(DecodePackedDib(""));
  // Thirty bytes end inside the 40-byte info header.
  EXPECT_FALSE(DecodePackedDib(dib.substr(0, 30)));
  std::string huge_table = dib;
  // Bytes 32 to 35 hold the number of colours used, low byte first: 1 + 256 = 257, more than a
  // palette of 8-bit pixels can have.
  huge_table[32] = '\x01';
  huge_table[33] = '\x01';  // 257 colours used
  EXPECT_FALSE(DecodePackedDib(huge_table));
}

}  // namespace
}  // namespace classlib
