// TFormattingForm's pipeline: each step reads its controls at the moment it runs.
#include "actions/formatting/case_change.h"
#include "actions/formatting/format_lines.h"
#include "actions/formatting/formatting_form.h"
#include "actions/formatting/hard_wrap.h"
#include "actions/formatting/line_break_trim.h"
#include "actions/formatting/line_numbering.h"
#include "actions/formatting/line_sort.h"
#include "actions/formatting/line_stripping.h"
#include "actions/formatting/perl_reg_ex.h"
#include "actions/strftime_date.h"
#include "util/kv_line_ends.h"

namespace formatting {
namespace {

// Sends one working copy of the text through a fixed chain of steps, and the order of that chain
// decides the result, since each step sees only what the one before it left. RunFormattingPipeline
// holds the chain and the others are its links: lines are cleaned and searched first, then joined
// or sorted, then given prefixes, case and a date. The custom tool can stand before the chain,
// after it or in its place. Its position is the item index of ComboBoxWhenRunTool, so the
// ToolPosition values must follow that list's order.
enum ToolPosition { kToolBefore = 0, kToolAfter = 1, kToolOnly = 2 };
// Index of "Ignore", the fourth item of ComboBoxToolio_Output; it must move with that list.
constexpr int kOutputIgnore = 3;

}  // namespace

// The caller's text is assigned only on success, so a first or sole tool that fails or is
// cancelled leaves it untouched. Only a cancel there sets stopped; a cancelled tool in the last
// position does not.
void TFormattingForm::RunFormattingPipeline(std::string& text, bool& stopped) {
  stopped = false;
  std::string work = text;
  const bool tool_on = acCheckGroupBoxRunTool.Checked() && !LabeledEditToolPath.Text().empty();
  const int position = ComboBoxWhenRunTool.ItemIndex();

  if (tool_on && (position == kToolBefore || position == kToolOnly)) {
    const ToolRunResult run = RunCustomTool(work);
    if (!run.success || run.cancelled) {
      stopped = run.cancelled;
      return;
    }
    // With "Ignore" the tool still runs, but the text goes on as it was.
    if (ComboBoxToolio_Output.ItemIndex() != kOutputIgnore) work = run.text;
    // A sole tool's text skips the CR LF conversion at the end.
    if (position == kToolOnly) {
      text = work;
      return;
    }
  }

  work = StripLines(work);
  ApplyFindReplaceRows(work);
  ApplyTrimLinebreaks(work);
  SortAndPruneLines(work);
  // Exactly one of the two wrap calls is reached in a full pass. Wrapping here leaves prefixes out
  // of the width: at width 76 with the prefix "> ", a line can end up 78 wide. The later call
  // counts the prefixes, and also wraps the whole-text additions and the date.
  if (!CheckBoxPostAfterPrefix.Checked()) ApplyHardWrap(work);
  AddToLines(work);
  // Runs after AddToLines, so line prefixes and suffixes change case too, while the whole-text
  // additions and the date below keep theirs.
  ApplyChangeCase(work);
  if (acCheckGroupBoxAddEntire.Checked()) {
    // No line break is put between these additions and the text.
    work = UnescapeText(LabeledEditEntirePrefix.Text()) + work + UnescapeText(LabeledEditEntireSuffix.Text());
  }
  if (AddDateCheckGroupBox.Checked()) {
    const std::string stamp = UnescapeText(actions::FormatCurrentTime(AddDateFormatEdit.Text()));
    // The stamp goes outside the whole-text additions, on a line of its own; any index but 1 means
    // the top.
    work = ComboBoxAddDateType.ItemIndex() == 1 ? work + "\n" + stamp : stamp + "\n" + work;
  }
  if (CheckBoxPostAfterPrefix.Checked()) ApplyHardWrap(work);

  if (tool_on && position == kToolAfter) {
    const ToolRunResult run = RunCustomTool(work);
    // A tool that fails or is cancelled here loses only its own output; the formatted text is
    // still returned.
    if (run.success && !run.cancelled && ComboBoxToolio_Output.ItemIndex() != kOutputIgnore) work = run.text;
  }
  // Must stay last, because earlier steps add bare LF, as the date step does.
  Kvb_ConvertLineEndsToCrLf(work);
  text = std::move(work);
}

// Splitting and joining happen even when the box is cleared; only the stripping depends on it.
std::string TFormattingForm::StripLines(const std::string& text) const {
  std::vector<std::string> lines = SplitFormatLines(text);
  if (StripperCheckGroupBox.Checked()) {
    // A cleared inner box leaves its field at the default of LineStripping.
    LineStripping strip;
    if (CheckGroupBoxTrimLeft.Checked()) strip.trim_left = TrimLeftCountEdit.Value();
    if (CheckGroupBoxTrimRight.Checked()) strip.trim_right = TrimRightCountEdit.Value();
    if (acCheckGroupBoxStripEverythingBefore.Checked()) strip.keep_from = EditStripBefore.Text();
    if (acCheckGroupBoxStripEverythingAfter.Checked()) strip.keep_through = EditStripAfter.Text();
    if (LeadingCheckGroupBox.Checked()) strip.leading_items = ParseStripItems(StripLeadingEdit.Text());
    if (TrailingCheckGroupBox.Checked()) strip.trailing_items = ParseStripItems(StripTrailingEdit.Text());
    strip.trim_whitespace = CheckBoxTrimExcessWhitespace.Checked();
    for (std::string& line : lines) line = StripLine(line, strip);
  }
  return JoinFormatLines(lines);
}

void TFormattingForm::ApplyFindReplaceRows(std::string& text) {
  struct Row {
    const classlib::TCheckGroupBox& box;
    const classlib::TEdit& find;
    const classlib::TEdit& replace;
    const classlib::TCheckBox& ignore_case;
    const classlib::TCheckBox& regex;
  };
  const Row rows[] = {
      {ReplacementCheckGroupBox, FindEdit, RepEdit, CheckBoxSearchCaseInsensitive, CheckBoxSearchRegEx},
      {ReplacementCheckGroupBox2, FindEdit2, RepEdit2, CheckBoxSearchCaseInsensitive2, CheckBoxSearchRegEx2},
      {ReplacementCheckGroupBox3, FindEdit3, RepEdit3, CheckBoxSearchCaseInsensitive3, CheckBoxSearchRegEx3},
      {ReplacementCheckGroupBox4, FindEdit4, RepEdit4, CheckBoxSearchCaseInsensitive4, CheckBoxSearchRegEx4},
  };
  // Rows run in order on each other's output: with a to b in row 1 and b to c in row 2, an "a"
  // ends as "c".
  for (const Row& row : rows) {
    if (!row.box.Checked()) continue;
    FindReplace(text, row.find.Text(), row.replace.Text(), row.regex.Checked(), row.ignore_case.Checked(),
                CheckBoxRegexPerLine.Checked());
  }
}

void TFormattingForm::FindReplace(std::string& text, const std::string& find, const std::string& replace,
                                  bool regex, bool ignore_case, bool per_line) {
  if (find.empty()) return;
  if (!regex) {
    ReplaceInText(text, UnescapeText(find), UnescapeText(replace), false, ignore_case);
    return;
  }
  TPerlRegEx perl_reg_ex;
  perl_reg_ex.Options.caseless = ignore_case;
  perl_reg_ex.Options.multi_line = per_line;
  perl_reg_ex.Options.single_line = !per_line;
  // Extended is Perl's x option: unescaped spaces in the pattern are ignored and # starts a
  // comment, so "foo bar" matches "foobar".
  perl_reg_ex.Options.extended = true;
  // The pattern goes in unchanged, as the regex engine reads its own backslash escapes; only the
  // replacement is unescaped.
  perl_reg_ex.RegEx = find;
  perl_reg_ex.Replacement = UnescapeText(replace);
  perl_reg_ex.Subject = text;
  try {
    if (perl_reg_ex.ReplaceAll()) text.swap(perl_reg_ex.Subject);
  } catch (const ERegExError& error) {
    // The row leaves the text alone; the later rows and steps still run.
    SetStatusText(error.what());
    host_.Beep();
  }
}

void TFormattingForm::ApplyTrimLinebreaks(std::string& text) const {
  if (!TrimLineCheckGroupBox.Checked()) return;
  // The four flags are matched by position, so reordering the fields of LineBreakTrim would swap
  // options without a compile error.
  text = TrimLinebreaks(text, LineBreakTrim{CheckBoxTrimExcessBlankLines.Checked(), CheckBoxRemoveLinebreaks.Checked(),
                                            CheckBoxEvenBetween.Checked(), CheckBoxNoSpacesInTrimLines.Checked()});
}

void TFormattingForm::SortAndPruneLines(std::string& text) const {
  if (!acCheckGroupBoxSortAndPrune.Checked()) return;
  const int order = ComboBoxSortLines.ItemIndex();
  // The namespace is needed because the member of the same name hides the free function. The cast
  // relies on LineOrder following the combo's item order.
  text = formatting::SortAndPruneLines(
      text, LineSort{order >= 0 && order <= 4 ? static_cast<LineOrder>(order) : LineOrder::kNone,
                     CheckBoxSortCaseInsensitive.Checked(), CheckBoxSortRemoveDuplicates.Checked()});
}

void TFormattingForm::ApplyHardWrap(std::string& text) const {
  if (!PostFormatCheckGroupBox.Checked()) return;
  text = HardWrapText(text, HardWrap{NumberEditWidth.Value(), CheckBoxJustify.Checked(), CheckBoxIndent.Checked(),
                                     CheckBoxSplitWordBounds.Checked()});
}

void TFormattingForm::AddToLines(std::string& text) const {
  std::vector<std::string> lines = SplitFormatLines(text);
  if (AddStuffCheckGroupBox.Checked()) {
    const auto total = static_cast<std::int64_t>(lines.size());
    std::int64_t non_empty = 0;
    for (const std::string& line : lines) non_empty += line.empty() ? 0 : 1;
    const LineAdditions add{AddPrefixEdit.Text(), AddSuffixEdit.Text(), CheckBoxAddToBlanks.Checked()};
    // For the lines "a", "" and "b", total is 3 and non_empty 2; i runs 0, 1, 2 while
    // non_empty_index is 0, 1, 1.
    std::int64_t non_empty_index = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Read before the call, since a prefix can make a blank line non-empty.
      const bool empty = lines[i].empty();
      lines[i] = AddToLine(lines[i], add, total, non_empty, static_cast<std::int64_t>(i), non_empty_index);
      if (!empty) ++non_empty_index;
    }
  }
  text = JoinFormatLines(lines);
}

void TFormattingForm::ApplyChangeCase(std::string& text) const {
  if (!ChangeCaseCheckGroupBox.Checked()) return;
  // Sentence case is the fallback when none of the four boxes below is ticked; if several are, the
  // last test wins.
  CaseMode mode = CaseMode::kSentence;
  if (RadioButtonUppercase.Checked()) mode = CaseMode::kUpper;
  if (RadioButtonLowercase.Checked()) mode = CaseMode::kLower;
  if (RadioButtonTitleCase.Checked()) mode = CaseMode::kTitle;
  if (RadioButtonInvertCase.Checked()) mode = CaseMode::kInvert;
  text = ChangeCase(text, mode, CheckBoxNewlineSentences.Checked());
}

}  // namespace formatting
