// The window parser over the edit-control model: words across lines, replacement in place,
// selection checks, the child-edit search, the kind of control and screen positions.
#include "spell/window_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/edit_control.h"
#include "spell/parsing_engine.h"
#include "spell_test_support.h"

namespace spell {
namespace window_parser_test {

using List = std::vector<std::string>;

// Prepares a new check on each call, so one engine can run several modes in turn, as the selection
// test does.
List Words(TMainParsingEngine& engine, TWinAPIControlParser& parser, TSpellCheckMode mode) {
  engine.PrepareCheck(&parser, mode);
  return testing::CollectWords(engine, parser);
}

// The lines end in CR LF and one of them is empty. The line breaks, the empty line and the full
// stop add no words to the list, and no word joins up with the one on the next line.
TEST(WindowParserTest, ReadsWordsAcrossLines) {
  classlib::TEditControl edit;
  edit.SetText("Hello wrold.\r\nsecond line\r\n\r\nteh end");
  TWinAPIControlParser parser;
  parser.Initialize(edit);
  TMainParsingEngine engine;
  EXPECT_EQ(Words(engine, parser, scmWholeText),
            (List{"Hello", "wrold", "second", "line", "teh", "end"}));
  EXPECT_EQ(parser.GetControl(), &edit);
}

TEST(WindowParserTest, ReplacesTheSelectedWordInTheControl) {
  classlib::TEditControl edit;
  edit.SetText("one wrold\r\nteh two");
  TWinAPIControlParser parser;
  parser.Initialize(edit);
  TMainParsingEngine engine;
  engine.PrepareCheck(&parser, scmWholeText);
  ASSERT_EQ(engine.NextWord(parser), "one");
  const std::string word = engine.NextWord(parser);
  ASSERT_EQ(word, "wrold");
  // SelectWord gets a length and no start. NextWord has just stepped over the word, so the
  // selection reaches back that many characters from the parser's position.
  parser.SelectWord(static_cast<int>(word.size()));
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(edit.Text().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)), "wrold");
  parser.ReplaceWord("world");
  // The replacement must leave nothing in the control's own undo.
  EXPECT_FALSE(edit.CanUndo());
  // The walk goes on behind the replaced word and crosses to the next line, so replacing must not
  // disturb the parser's place.
  ASSERT_EQ(engine.NextWord(parser), "teh");
  parser.SelectWord(3);
  parser.ReplaceWord("the");
  EXPECT_EQ(engine.NextWord(parser), "two");
  EXPECT_EQ(edit.Text(), "one world\r\nthe two");
}

TEST(WindowParserTest, ASelectionCheckStaysInTheSelection) {
  classlib::TEditControl edit;
  edit.SetText("alpha beta gamma\r\ndelta epsilon");
  edit.SetSel(8, 23);  // from inside "beta" to the blank after "delta"
  TWinAPIControlParser parser;
  parser.Initialize(edit);
  TMainParsingEngine engine;
  engine.incomplete_last_word_allowed = true;
  // Offset 8 is the "t" of "beta", yet the whole word is expected: the start is moved back to the
  // word's beginning. "delta" covers offsets 18 to 22, so it ends right at the selection's end,
  // 23.
  EXPECT_EQ(Words(engine, parser, scmSelection), (List{"beta", "gamma", "delta"}));
  parser.Initialize(edit);
  // The same start without an end limit: "epsilon", which lies past the selection, is read too.
  EXPECT_EQ(Words(engine, parser, scmFromCursor), (List{"beta", "gamma", "delta", "epsilon"}));
}

TEST(WindowParserTest, ReadsAWindowWithoutLinesThroughItsChildEdit) {
  classlib::TEditControl combo("ComboBox");
  // The outer window does not answer edit messages, which makes the parser look for a child that
  // does.
  combo.SetAnswersEditMessages(false);
  classlib::TEditControl inner;
  inner.SetText("inside words");
  combo.AddChild(&inner);
  TWinAPIControlParser parser;
  parser.Initialize(combo);
  // Window() is the child the text is read from, while GetControl() stays the control that was
  // passed in.
  EXPECT_EQ(parser.Window(), &inner);
  EXPECT_EQ(parser.GetControl(), &combo);
  TMainParsingEngine engine;
  EXPECT_EQ(Words(engine, parser, scmWholeText), (List{"inside", "words"}));
}

// The first five rows answer no to the probe, so their kind comes from the class name. The last
// has a class name that does not settle it, and the probe's yes makes it a rich edit.
TEST(WindowParserTest, TellsTheKindOfControlByClassAndProbe) {
  struct Row {
    const char* class_name;
    bool probe;
    std::uint8_t kind;
  } rows[] = {
      {"Edit", false, TWinAPIControlParser::kPlainEdit},
      {"RichEdit20W", false, TWinAPIControlParser::kRichEdit2},
      {"RICHEDIT", false, TWinAPIControlParser::kRichEdit1},
      {"TSyntaxMemo", false, TWinAPIControlParser::kRichEdit1},
      {"TLMDMemo", false, TWinAPIControlParser::kRichEdit1},
      {"TCustomBox", true, TWinAPIControlParser::kRichEdit1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.class_name);
    classlib::TEditControl edit(row.class_name);
    edit.SetAnswersRichEditProbe(row.probe);
    TWinAPIControlParser parser;
    parser.Initialize(edit);
    EXPECT_EQ(parser.Kind(), row.kind);
  }
}

// A control nobody placed on the screen (a stand-in for a view's text) has no screen
// rectangles, so nothing is placed by them.
TEST(WindowParserTest, AControlWithoutAScreenOriginHasNoScreenRectangles) {
  classlib::TEditControl edit;
  edit.SetText("The qick fox");
  edit.SetClientSize(200, 160);
  TWinAPIControlParser parser;
  parser.Initialize(edit);
  parser.SelectWord(4);
  // All four sides at -1 mean that there is no rectangle, for the control and for the selection
  // alike.
  for (const TParserRect& rect : {parser.GetControlScreenRect(), parser.GetSelectionScreenRect()}) {
    EXPECT_EQ(rect.left, -1);
    EXPECT_EQ(rect.top, -1);
    EXPECT_EQ(rect.right, -1);
    EXPECT_EQ(rect.bottom, -1);
  }
  // An origin of (0, 0) is a real place on the screen and must not be taken for a missing one.
  edit.SetClientOriginOnScreen({0, 0});
  EXPECT_EQ(parser.GetControlScreenRect().left, 0);
}

TEST(WindowParserTest, ReportsScreenRectanglesAndCentresTheSelection) {
  classlib::TEditControl edit;
  std::string text;
  for (int line = 0; line < 40; ++line) text += "word" + std::to_string(line) + "\r\n";
  edit.SetText(text);
  edit.SetClientSize(200, 160);  // ten lines of 16 pixels
  edit.SetClientOriginOnScreen({100, 50});
  TWinAPIControlParser parser;
  parser.Initialize(edit);
  const TParserRect control = parser.GetControlScreenRect();
  EXPECT_EQ(control.left, 100);
  // The left edge is the client origin itself, and the border is counted twice in the width.
  EXPECT_EQ(control.right, 100 + 200 + 2 * classlib::TEditControl::kBorder);

  const int line_start = edit.LineIndex(30);
  parser.SetPosition(0, 30, kMovePosition);
  // The position goes behind the five characters to select, because SelectWord reaches back from
  // it to column 0.
  parser.SetPosition(5, 30, kMovePosition);
  parser.SelectWord(5);  // "word3" of line 30
  parser.CenterSelection();
  // Ten lines fit, so five stay above the selection: 30 - 5 = 25.
  EXPECT_EQ(edit.FirstVisibleLine(), 25);
  const TParserRect selection = parser.GetSelectionScreenRect();
  EXPECT_EQ(selection.left, 100);
  EXPECT_EQ(selection.right, 100 + 5 * 8);
  EXPECT_EQ(selection.top, 50 + 5 * 16);
  EXPECT_EQ(selection.bottom, selection.top + 16);
  int x = 0, y = 0;
  parser.GetCursorPosition(x, y);
  EXPECT_EQ(y, 30);
  // The cursor is reported at the start of the selection, column 0, and not at column 5 where the
  // position was set.
  EXPECT_EQ(x, 0);
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, line_start);
}

}  // namespace window_parser_test
}  // namespace spell
