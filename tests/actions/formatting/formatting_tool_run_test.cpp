/*
 * Runs the formatting form's custom tool for real, with small shell scripts written into the test
 * folder, or a sample program, as the tool. UseTool fills in the path, the arguments and both
 * combo boxes; a test then calls RunCustomTool for the bare ToolRunResult, or Format for the tool
 * combined with the form's own steps. Failures are read from the recorded message boxes, the
 * host's beeps and the first status panel. RunUserToolOnText returns before its tool has ended, so
 * the tests that use it must pump loop_ before they look at the text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "formatting_test_host.h"

namespace formatting_test {
namespace {

// The values of both enums go straight into SetItemIndex, so their order has to match the items of
// the combo boxes.
enum Input { kCreateInFile = 0, kStdin = 1, kNoInput = 2 };
enum Output { kOutFile = 0, kInFile = 1, kStdout = 2, kIgnore = 3 };

class FormattingToolRunTest : public FormattingFixture, public ::testing::Test {
 protected:
  // An executable shell script in the test folder.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before anything can run it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  void UseTool(const std::string& path, const std::string& args, Input input, Output output) {
    form_.LabeledEditToolPath.SetText(path);
    form_.LabeledEditToolArgs.SetText(args);
    form_.ComboBoxToolio_Input.SetItemIndex(input);
    form_.ComboBoxToolio_Output.SetItemIndex(output);
  }

  std::string Status() const { return form_.StatusBarFormatting.Panel(0).Text; }
};

TEST_F(FormattingToolRunTest, SampleToolOnStdinAndStdoutGivesItsTwoLines) {
  UseTool(QVN_SAMPLE_TOOL, "", kStdin, kStdout);
  const formatting::ToolRunResult run = form_.RunCustomTool("anything");
  EXPECT_TRUE(run.success);
  EXPECT_FALSE(run.cancelled);
  // The sample tool ends both lines with CR LF; the result joins them with a bare LF and has no
  // break after the last.
  EXPECT_EQ(run.text, "1. HELLO THERE\n2. BYT");
  EXPECT_EQ(Status(), "Custom tool finished successfully.");
  form_.ComboBoxWhenRunTool.SetItemIndex(2);
  // The tool alone: its output as it came, without the line-end conversion.
  EXPECT_EQ(Format("x"), "1. HELLO THERE\n2. BYT");
}

TEST_F(FormattingToolRunTest, FilesCarryTheTextBothWays) {
  UseTool(Script("upper.sh", "tr a-z A-Z < \"$1\" > \"$2\""), "\"%infile%\" \"%outfile%\"", kCreateInFile, kOutFile);
  // Item 0 puts the tool ahead of the form's own steps, and the result shows it: ab becomes AB in
  // the tool and ab again by the inversion, while inverting first would leave AB.
  form_.ComboBoxWhenRunTool.SetItemIndex(0);
  form_.ChangeCaseCheckGroupBox.SetChecked(true);
  form_.RadioButtonInvertCase.SetChecked(true);
  EXPECT_EQ(Format("ab\r\ncd"), "ab\r\ncd");  // upper-cased by the tool, then inverted
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(FormattingToolRunTest, ClipTextWithQuotesAndBlanksIsOneArgument) {
  // The script writes its argument count, a bar and its first argument. The macro stands unquoted
  // in the template, so a clip broken at its blanks would raise the count above 2.
  UseTool(Script("args.sh", "printf '%s|%s' \"$#\" \"$1\" > \"$2\""), "%cliptext% %outfile%", kNoInput, kOutFile);
  const std::string clip = "say \"hi\" there \\\"  x\\";
  const formatting::ToolRunResult run = form_.RunCustomTool(clip);
  // The message picks an empty string when no box was shown, because back() on an empty vector is
  // undefined.
  ASSERT_TRUE(run.success) << (boxes_.shown.empty() ? "" : boxes_.shown.back());
  EXPECT_EQ(run.text, "2|" + clip);
}

TEST_F(FormattingToolRunTest, ErrorDirectiveFailsWithTheToolsMessage) {
  // The single quotes keep the shell from replacing $$ with its process id. The second line, more,
  // must not turn up in the error text.
  UseTool(Script("fail.sh", "echo '$$$QVN:ERROR boom'; echo more"), "", kNoInput, kStdout);
  form_.ComboBoxWhenRunTool.SetItemIndex(1);
  host_.beeps = 0;
  // A failed tool does not undo the form's own formatting: the blanks around keep are trimmed all
  // the same.
  EXPECT_EQ(Format(" keep "), "keep");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0], "Error running custom script tool, errors:Tool Reports Error:  boom");
  EXPECT_EQ(host_.beeps, 1);
  EXPECT_EQ(Status(), "Error running custom script tool: " + form_.LabeledEditToolPath.Text() + " with params ");
}

TEST_F(FormattingToolRunTest, CancelDirectiveStopsThePipeline) {
  UseTool(Script("cancel.sh", "echo '$$$QVN:CANCEL'"), "", kNoInput, kStdout);
  form_.ComboBoxWhenRunTool.SetItemIndex(0);
  bool stopped = false;
  // Cancelling differs from failing: the input comes back with its blanks, stopped is set and no
  // box appears.
  EXPECT_EQ(Format(" text ", &stopped), " text ");
  EXPECT_TRUE(stopped);
  EXPECT_EQ(Status(), "Custom tool invocation canceled.");
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(FormattingToolRunTest, DirectiveTable) {
  // Without the colon the prefix is ordinary output, and a cancel still counts as success. An
  // error keeps everything after the word ERROR up to the line end, so its two blanks follow the
  // one in the form's own prefix and make three.
  const struct {
    const char* result;
    bool success;
    bool cancelled;
    const char* error;
  } rows[] = {
      {"plain output", true, false, ""},
      {"$$$QVN", true, false, ""},
      {"$$$QVN:ERROR  two blanks kept.\nrest", false, false, "Tool Reports Error:   two blanks kept."},
      {"$$$QVN:CANCEL\r\n", true, true, ""},
      {"$$$QVN:WHAT\n", false, false, "Unknown return tool directive: WHAT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.result);
    const formatting::ToolDirective directive = formatting::TFormattingForm::ProcessToolOutputDirectives(row.result);
    EXPECT_EQ(directive.success, row.success);
    EXPECT_EQ(directive.cancelled, row.cancelled);
    EXPECT_EQ(directive.error, row.error);
  }
}

TEST_F(FormattingToolRunTest, UntouchedInFileIsNothingChanged) {
  // The script leaves its input file alone, so reading that file back finds the same text. That
  // counts as a failure, yet the text is still returned.
  UseTool(Script("noop.sh", "true"), "", kCreateInFile, kInFile);
  const formatting::ToolRunResult run = form_.RunCustomTool("text");
  EXPECT_FALSE(run.success);
  EXPECT_EQ(run.text, "text");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_NE(boxes_.shown[0].find("-- nothing changed in file --  after tool run: "), std::string::npos);
}

TEST_F(FormattingToolRunTest, MissingOutputFileAndMissingProgramFail) {
  // The script succeeds but writes no output file, so the failure comes from the missing file and
  // not from the exit code.
  UseTool(Script("none.sh", "true"), "", kNoInput, kOutFile);
  EXPECT_FALSE(form_.RunCustomTool("t").success);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_NE(boxes_.shown[0].find("Error reading output file " + (dir_ / "tmpout.txt")), std::string::npos);
  UseTool(dir_ / "no-such-tool", "", kNoInput, kStdout);
  EXPECT_FALSE(form_.RunCustomTool("t").success);
  EXPECT_EQ(boxes_.shown.size(), 2u);
}

TEST_F(FormattingToolRunTest, SecondRunWhileOneWaitsIsRefused) {
  UseTool(Script("slow.sh", "sleep 1; echo done"), "", kNoInput, kStdout);
  formatting::ToolRunResult nested;
  // The posted call runs inside the first one, which pumps the loop while its tool sleeps. The
  // single message box is what proves that the nested call took place.
  loop_.Post([&] { nested = form_.RunCustomTool("second"); });
  const formatting::ToolRunResult first = form_.RunCustomTool("first");
  EXPECT_TRUE(first.success);
  EXPECT_EQ(first.text, "done");
  EXPECT_FALSE(nested.success);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0], "ERROR: Previously launched tool is still running. Close that process before continuing.");
}

TEST_F(FormattingToolRunTest, MacrosExpandInOrder) {
  const std::string in = dir_ / "tmpin.txt";
  EXPECT_EQ(form_.ExpandToolMacros("%infile%|%outfile%|%workingdir%|%tooldir%|%customdate%", in, "O", "", "C"),
            in + "|O|" + dir_.str() + "/|" + dir_.str() + "/app/Tools|CUSTOM");
  EXPECT_EQ(form_.ExpandToolMacros("%cliptext%", in, "O", "", "a\r\nb"), "a\r\nb");
  EXPECT_EQ(form_.ExpandToolMacros("cd %tmpdir%", in, "O", "", "C"), "cd " + dir_.str() + "/");
  // A name that is no macro stays as typed, percent signs included.
  EXPECT_EQ(form_.ExpandToolMacros("%d%", in, "O", "", "C"), "%d%");
}

TEST_F(FormattingToolRunTest, UserToolOutputBecomesTheWorkingText) {
  form_.SetOriginalText("abc");
  form_.RunUserToolOnText(Script("user.sh", "tr a-z A-Z < \"$1\" > \"$2\""), "\"%infile%\" \"%outfile%\"", "");
  // Up to 500 rounds of 10 ms, about five seconds, so a tool that never reports back fails the
  // check instead of hanging the test.
  for (int i = 0; i < 500 && form_.GetWorkingText() == "abc"; ++i) {
    loop_.ProcessMessages();
    usleep(10'000);
  }
  EXPECT_EQ(form_.GetWorkingText(), "ABC\r\n");
  std::ifstream gone(dir_ / "tmpin.txt");
  EXPECT_FALSE(gone.good());
}


TEST_F(FormattingToolRunTest, TickingOptionsDoesNotRunAToolButPreviewNowDoes) {
  // The script appends to this file on each run, so its mere existence tells whether the tool was
  // started.
  const std::string marker = dir_ / "runs.txt";
  UseTool(Script("count.sh", "echo run >> '" + marker + "'; echo out"), "", kNoInput, kStdout);
  form_.acCheckGroupBoxRunTool.SetChecked(true);
  form_.SetOriginalText("text");
  form_.ChangeCaseCheckGroupBox.SetChecked(true);
  EXPECT_FALSE(form_.CheckBoxPreview.Enabled());
  EXPECT_FALSE(std::ifstream(marker).good());
  form_.ButtonPreviewNow.Click();
  EXPECT_TRUE(std::ifstream(marker).good());
  EXPECT_EQ(form_.PreviewText(), "out");
}

TEST_F(FormattingToolRunTest, KilledUserToolLeavesTheTextAlone) {
  form_.SetOriginalText("abc");
  form_.RunUserToolOnText(Script("hang.sh", "sleep 30"), "", "");
  ASSERT_NE(form_.Runner(), nullptr);
  form_.TimerToolKillerTimer();
  EXPECT_FALSE(form_.Runner()->roIsRunning());
  // About 200 ms of pumping gives a late end notice the chance to arrive; without it the text
  // would be checked before anything could have replaced it.
  for (int i = 0; i < 20; ++i) {
    loop_.ProcessMessages();
    usleep(10'000);
  }
  EXPECT_EQ(form_.GetWorkingText(), "abc");
}

}  // namespace
}  // namespace formatting_test
