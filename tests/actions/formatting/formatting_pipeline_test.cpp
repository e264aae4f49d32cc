/*
 * Drives the whole formatting dialog without a window: a test sets controls, sends text through
 * the pipeline with Format and compares the result, or loads a source text and reads the preview.
 * GoogleTest builds a new fixture for each test, so options start as created, but within one test
 * the settings carry over from one Format call to the next. The host's beep count shows when a
 * pattern was given up.
 */
#include <gtest/gtest.h>

#include "formatting_test_host.h"

namespace formatting_test {
namespace {

class FormattingPipelineTest : public FormattingFixture, public ::testing::Test {};

TEST_F(FormattingPipelineTest, InitialSettingsTrimLinesAndDropTheFinalBreak) {
  EXPECT_EQ(Format("  a  \r\n\r\nb\r\n"), "a\r\n\r\nb");
  EXPECT_EQ(Format("\r\n\r\n x\r\n y "), "x\r\ny");
}

TEST_F(FormattingPipelineTest, PlainRowReplacesEveryOccurrenceOnce) {
  // Regular expressions are on at creation, so a plain search has to turn them off.
  form_.CheckBoxSearchRegEx.SetChecked(false);
  form_.FindEdit.SetText("a");
  form_.RepEdit.SetText("aa");
  EXPECT_EQ(Format("aaa"), "aaaaaa");
  // The typed escape \n matches a CR LF pair, so two lines become one.
  form_.FindEdit.SetText("\\n");
  form_.RepEdit.SetText(" | ");
  EXPECT_EQ(Format("x\r\ny"), "x | y");
}

TEST_F(FormattingPipelineTest, RegexRows) {
  // Each row sets the same three controls, so none depends on the row before. Blanks in a pattern
  // are ignored, which lets a b match ab. Without per line, ^ matches just at the start of the
  // text and cd stays as it is.
  const struct {
    const char* name;
    const char* find;
    const char* replace;
    bool per_line;
    const char* in;
    const char* out;
  } rows[] = {
      {"extended syntax", "a b", "X", true, "ab", "X"},
      {"anchors per line", "^(\\w)", "<\\1>", true, "ab\r\ncd", "<a>b\r\n<c>d"},
      {"line end per line", "$", ";", true, "ab\r\ncd", "ab;\r\ncd;"},
      {"whole text without per line", "^(\\w)", "<\\1>", false, "ab\r\ncd", "<a>b\r\ncd"},
      {"case insensitive by default", "A", "-", true, "aA", "--"},
      {"replacement escapes", "b", "\\n", true, "abc", "a\r\nc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form_.FindEdit.SetText(row.find);
    form_.RepEdit.SetText(row.replace);
    form_.CheckBoxRegexPerLine.SetChecked(row.per_line);
    EXPECT_EQ(Format(row.in), row.out);
  }
}

TEST_F(FormattingPipelineTest, BadPatternLeavesItsRowOutAndTheRestRuns) {
  form_.FindEdit.SetText("(a");
  form_.RepEdit.SetText("x");
  form_.FindEdit2.SetText("b");
  form_.RepEdit2.SetText("B");
  form_.ChangeCaseCheckGroupBox.SetChecked(true);
  form_.RadioButtonUppercase.SetChecked(true);
  // Option changes refresh the preview, which may already beep over the bad pattern, so the count
  // starts here.
  host_.beeps = 0;
  // The first row is skipped, the second makes aB, and the case step makes AB.
  EXPECT_EQ(Format("ab"), "AB");
  EXPECT_EQ(host_.beeps, 1);
  EXPECT_NE(form_.StatusBarFormatting.Panel(0).Text.find("offset"), std::string::npos);
}

TEST_F(FormattingPipelineTest, RunawayPatternStopsAtItsLimit) {
  form_.FindEdit.SetText("(a+)+$");
  form_.RepEdit.SetText("x");
  host_.beeps = 0;
  // Forty a's can be cut into groups in 2^39 ways, and the b at the end makes them all fail, so
  // plain backtracking would not finish in useful time.
  const std::string text = std::string(40, 'a') + "b";
  EXPECT_EQ(Format(text), text);
  EXPECT_EQ(host_.beeps, 1);
  EXPECT_NE(form_.StatusBarFormatting.Panel(0).Text.find("limit"), std::string::npos);
}

TEST_F(FormattingPipelineTest, NumberingAndLetters) {
  form_.AddPrefixEdit.SetText("%0d%. ");
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "x\r\n";
  const std::string numbered = Format(twelve);
  // Twelve lines need two digits; a numbered line takes 7 characters with its break, so 14 cover
  // the first two.
  EXPECT_EQ(numbered.substr(0, 14), "01. x\r\n02. x\r\n");
  EXPECT_EQ(numbered.substr(numbered.size() - 5), "12. x");

  form_.AddPrefixEdit.SetText("%c%) ");
  // The blank line uses up no letter here, but it does once blank lines are added to as well.
  EXPECT_EQ(Format("a\r\n\r\nb\r\nc"), "a) a\r\n\r\nb) b\r\nc) c");
  form_.CheckBoxAddToBlanks.SetChecked(true);
  EXPECT_EQ(Format("a\r\n\r\nb"), "a) a\r\nb) \r\nc) b");
}

TEST_F(FormattingPipelineTest, SortAddsABreakThatAddingToLinesDrops) {
  form_.acCheckGroupBoxSortAndPrune.SetChecked(true);
  form_.ComboBoxSortLines.SetItemIndex(1);
  form_.CheckBoxSortRemoveDuplicates.SetChecked(true);
  EXPECT_EQ(Format("b\r\na\r\nb\r\n"), "a\r\nb");
}

TEST_F(FormattingPipelineTest, CaseParagraphsAndWholeText) {
  form_.ChangeCaseCheckGroupBox.SetChecked(true);
  EXPECT_EQ(Format("hello. i think I know. taxi ride"), "Hello. I think I know. Taxi ride");
  form_.RadioButtonTitleCase.SetChecked(true);
  EXPECT_FALSE(form_.RadioButtonSentenceCase.Checked());
  EXPECT_EQ(Format("3rd o'neil-smith"), "3Rd O'neil-smith");
  form_.ChangeCaseCheckGroupBox.SetChecked(false);

  form_.TrimLineCheckGroupBox.SetChecked(true);
  form_.CheckBoxRemoveLinebreaks.SetChecked(true);
  EXPECT_EQ(Format("one\r\ntwo\r\n\r\nthree"), "one two\r\nthree");

  form_.LabeledEditEntirePrefix.SetText("<<\\n");
  form_.LabeledEditEntireSuffix.SetText("\\n>>");
  // Line joining is still on, yet both breaks survive, so the outer texts must go on after that
  // step.
  EXPECT_EQ(Format("x"), "<<\r\nx\r\n>>");
}

TEST_F(FormattingPipelineTest, DateStampGoesOnTopOrBottomWithCrLf) {
  form_.AddDateCheckGroupBox.SetChecked(true);
  form_.AddDateFormatEdit.SetText("STAMP");
  EXPECT_EQ(Format("x"), "STAMP\r\nx");
  form_.ComboBoxAddDateType.SetItemIndex(1);
  EXPECT_EQ(Format("x"), "x\r\nSTAMP");
}

TEST_F(FormattingPipelineTest, HardWrapBeforeOrAfterAddingToLines) {
  form_.PostFormatCheckGroupBox.SetChecked(true);
  form_.NumberEditWidth.SetValue(6);
  form_.AddPrefixEdit.SetText("> ");
  // Wrapped last, the prefixed line is cut at 6 columns and the rest has no prefix; wrapped first,
  // abc and def are lines of their own and both get one.
  EXPECT_EQ(Format("abc def"), "> abc\r\ndef");
  form_.CheckBoxPostAfterPrefix.SetChecked(false);
  EXPECT_EQ(Format("abc def"), "> abc\r\n> def");
}

TEST_F(FormattingPipelineTest, PreviewFollowsTheAutomaticBox) {
  form_.SetOriginalText("  a\nb ");
  EXPECT_EQ(form_.GetWorkingText(), "  a\r\nb ");
  // Starts as true so that the check below proves UpdatePreview clears it.
  bool stopped = true;
  form_.UpdatePreview(false, stopped);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(form_.GetResultText(), "a\r\nb");
  EXPECT_EQ(form_.PreviewText(), "a\r\nb");
  EXPECT_TRUE(form_.AcceptButton.Enabled());

  form_.CheckBoxPreview.SetChecked(false);
  EXPECT_EQ(form_.PreviewText(), "  a\r\nb ");
  EXPECT_FALSE(form_.AcceptButton.Enabled());
  // An option change with automatic preview off keeps the source on show.
  form_.FindEdit.SetText("zzz");
  EXPECT_EQ(form_.PreviewText(), "  a\r\nb ");
  form_.ButtonPreviewNow.Click();
  EXPECT_EQ(form_.PreviewText(), "a\r\nb");
}

TEST_F(FormattingPipelineTest, OptionChangesRefreshThePreview) {
  form_.SetOriginalText("abc");
  form_.ChangeCaseCheckGroupBox.SetChecked(true);
  form_.RadioButtonUppercase.SetChecked(true);
  EXPECT_EQ(form_.PreviewText(), "ABC");
  form_.CheckBoxFixedFont.SetChecked(true);
  EXPECT_EQ(form_.PreviewFontName(), "Fixedsys");
  form_.CheckBoxFixedFont.SetChecked(false);
  EXPECT_EQ(form_.PreviewFontName(), "Courier New");
  form_.Label1Click();
  EXPECT_FALSE(form_.CheckBoxTrimExcessWhitespace.Checked());
}


TEST_F(FormattingPipelineTest, OriginalTextKeepsItsLastCharacter) {
  form_.SetOriginalText("x");
  EXPECT_EQ(form_.GetWorkingText(), "x");
  form_.SetOriginalText("a\nb");
  EXPECT_EQ(form_.GetWorkingText(), "a\r\nb");
}

TEST_F(FormattingPipelineTest, ExecuteOnTextHeadlessIsCancelled) {
  // The result 2 stands for cancelled, yet the text is still taken in as the working text.
  EXPECT_EQ(form_.ExecuteOnText("abc"), 2);
  EXPECT_EQ(form_.GetWorkingText(), "abc");
}

}  // namespace
}  // namespace formatting_test
