// Printing clips through Qt's print support into a PDF file on a virtual display of the test's
// own: three selected clips make one job titled "Printing 3 Clips" whose text (read back with
// pdftotext) matches the expected sections. The first page is saved as a picture in the
// artifacts folder. A job that cannot start is reported and leaves the printer usable.
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_printing.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

extern char** environ;

namespace {

// Runs a program with its arguments, output to a file; its exit status, or -1.
int RunToolForPrintTest(std::vector<std::string> args, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text's non-empty lines without blanks or page breaks at either end.
std::vector<std::string> PrintedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f' || line.back() == '\r')) {
      line.pop_back();
    }
    const std::size_t first = line.find_first_not_of(" \f");
    line.erase(0, first == std::string::npos ? line.size() : first);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

using PrintToPdfOnXvfb = testing_support::QtOnXvfb;

TEST_F(PrintToPdfOnXvfb, ThreeSelectedClipsPrintAsOneTitledJob) {
  if (RunToolForPrintTest({"pdftotext", "-v"}, "/dev/null") == -1) {
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }
  testing_support::QtProgram program("print_to_pdf_test", app_dir_, loop_, /*dialog_views=*/false);
  qtview::QtPlatform& platform = program.platform;
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  std::unique_ptr<mainwindow::TOptionsForm>& options = program.options;
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());

  dbc::TLEDRATable& clips = main->Store()->TableClips;
  for (const char* text : {"First clip", "Second, with a comma", "Third clip"}) {
    testing_support::AppendClip(clips, {2, "", text, "Editor"});
  }
  ASSERT_TRUE(main->UpdateFilteredView(false));
  ASSERT_EQ(main->tvClips.RowCount(), 3);
  main->tvClips.SetSelection({0, 1, 2});
  options->MemoPrintTemplate.SetLines({"Clip %Index%:", "%clip%"});

  const std::string pdf = app_ / "printed.pdf";
  platform.QtPrinters().SetPdfOutput(pdf);
  main->TBXItemGridPrintClipClick();
  ASSERT_TRUE(std::filesystem::exists(pdf));

  const std::string info = app_ / "info.txt";
  ASSERT_EQ(RunToolForPrintTest({"pdfinfo", pdf}, info), 0);
  EXPECT_NE(ReadWholeFile(info).find("Printing 3 Clips"), std::string::npos) << ReadWholeFile(info);
  const std::string text = app_ / "printed.txt";
  ASSERT_EQ(RunToolForPrintTest({"pdftotext", "-layout", pdf, "-"}, text), 0);
  // Each clip between two dash lines and an empty line (pdftotext drops empty lines), then the
  // page number the text layout prints at the foot of the page.
  const std::string dashes = "//" + std::string(75, '-');
  const std::vector<std::string> expected = {
      dashes, "Clip 1:", "First clip", dashes,
      dashes, "Clip 2:", "Second, with a comma", dashes,
      dashes, "Clip 3:", "Third clip", dashes,
      "1"};
  EXPECT_EQ(PrintedLines(ReadWholeFile(text)), expected) << ReadWholeFile(text);

  // The first page as a picture, for a person to look at.
  const std::string picture = std::string(QVN_ARTIFACTS_DIR) + "/quillvane_print_3_clips";
  RunToolForPrintTest({"pdftoppm", "-png", "-r", "60", "-singlefile", pdf, picture}, "/dev/null");
  options.reset();
  main.reset();
}

// A job that cannot start says why in the status bar, and the printer stays usable: the next
// job, to a PDF file, is written.
TEST_F(PrintToPdfOnXvfb, AFailedJobIsReportedAndTheNextPrintsToPdf) {
  if (RunToolForPrintTest({"pdftotext", "-v"}, "/dev/null") == -1) {
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }
  testing_support::QtProgram program("print_to_pdf_test", app_dir_, loop_, /*dialog_views=*/false);
  qtview::QtPrinting& printing = program.platform.QtPrinters();
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  testing_support::AppendClip(main->Store()->TableClips, {2, "", "Printed at last", "Editor"});
  ASSERT_TRUE(main->UpdateFilteredView(false));
  ASSERT_EQ(main->tvClips.RowCount(), 1);
  program.options->MemoPrintTemplate.SetLines({});

  struct Case {
    const char* name;
    std::string pdf_output;  // empty: the system's printer
    std::string reason;
  };
  const std::string unwritable = app_ / "no-such-folder/clip.pdf";
  std::vector<Case> cases = {
      {"unwritable file", unwritable, "the file \"" + unwritable + "\" cannot be written"}};
  if (printing.PrinterNames().empty()) {
    cases.insert(cases.begin(), {"no printer", "", "no printer is installed (a PDF file can be "
                                                   "chosen with Configure/Select Printer)"});
  }
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    printing.SetPdfOutput(row.pdf_output);
    main->ItemPrintClick();
    EXPECT_EQ(main->StatusBar.Panel(0).Text,
              "Printing \"Clip Printing\" failed: " + row.reason);
    const std::string pdf = app_ / (std::string(row.name) + ".pdf");
    printing.SetPdfOutput(pdf);
    EXPECT_TRUE(printing.PrintText("After a failure", "Printed at last", {}).printed);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = app_ / "printed.txt";
    ASSERT_EQ(RunToolForPrintTest({"pdftotext", pdf, text}, "/dev/null"), 0);
    EXPECT_NE(ReadWholeFile(text).find("Printed at last"), std::string::npos);
  }
  program.options.reset();
  main.reset();
}

}  // namespace
