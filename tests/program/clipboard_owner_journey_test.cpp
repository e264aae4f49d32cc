// The program and the clipboard's holder on X11, driven from outside: a copy made in a window
// that does not name its process (no _NET_WM_PID, as Tk leaves it) is stored under its
// program's path, and when the program that copied ends, the clipboard still offers the newest
// clip's text to another program, without the clip being stored a second time.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mainwindow/wait_until.h"
#include "platform/x11/selection_owner.h"
#include "platform/x11/xclip_runner.h"
#include "support/program_on_display.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include "mainwindow/paste_target_window.h"

namespace {

using testing_support::WaitUntil;

class ClipboardOwnerJourney : public testing_support::ProgramOnDisplay {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    if (IsSkipped()) return;
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed";
  }

  // What another program gets for the target, as xclip reads it.
  std::string PastedByAnotherProgram(const std::string& target) {
    return testing_support::RunXclip(display_name(),
                                     {"-selection", "clipboard", "-t", target, "-o"}, "", [] {})
        .output;
  }
};

TEST_F(ClipboardOwnerJourney, ACopyFromAProgramThatEndsStaysOnTheClipboardAndNamesItsProgram) {
  StartProgram();
  const desktop::WindowHandle window = FindWindow("Quillvane", 30000);
  ASSERT_NE(window, desktop::kNoWindow);
  ASSERT_TRUE(WaitForStartupDone());
  testing_support::PasteTargetWindow source(display_name(),
                                            testing_support::PasteTargetWindow::kUnnamedProcess);
  ASSERT_TRUE(source.Open());

  const std::string text = "Kept after its holder ended 5q8w";
  std::optional<testing_support::SelectionOwner> holder;
  ASSERT_TRUE(CopyUntilStored(
      [&] {
        source.Focus();
        holder.reset();
        holder.emplace(display_name(), text);
      },
      "5q8w", 10000));
  ASSERT_EQ(PastedByAnotherProgram("UTF8_STRING"), text);

  holder.reset();  // the program that copied ends, and its clipboard with it
  std::string pasted;
  EXPECT_TRUE(WaitUntil(
      [&] {
        pasted = PastedByAnotherProgram("UTF8_STRING");
        return pasted == text;
      },
      20000, 200))
      << "the clipboard offers \"" << pasted << "\"";
  EXPECT_EQ(PastedByAnotherProgram("STRING"), text);
  ASSERT_TRUE(WaitForDatabaseQuiet(1500, 30000)) << "the program kept writing";
  ASSERT_EQ(Quit(window), 0);

  const StoredRows clips = ReadStoredClips({"ClipText", "FullApplicationPath"});
  EXPECT_TRUE(clips.verified);
  ASSERT_EQ(clips.rows.size(), 1u) << "the clip put back was stored again";
  EXPECT_EQ(clips.rows[0].at("ClipText"), text);
  // The window's client is this test program: the server knows its process.
  EXPECT_TRUE(clips.rows[0].at("FullApplicationPath").ends_with("/program_tests"))
      << clips.rows[0].at("FullApplicationPath");
}

}  // namespace
