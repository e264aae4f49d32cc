// The window's update check: the descriptor in the program folder names a version file (a
// local file: address, so no server is needed), and the result reaches the user through the
// window's own dialog or message box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "main_form_fixture.h"
#include "mainwindow/lifecycle/update_result_form.h"
#include "platform/os/files.h"
#include "support/file_bytes.h"

namespace {

using mainwindow::TUpdateResultForm;

// Runs the update check and the start-up record of the program folder against temporary folders,
// so neither needs a network or touches the user's own files. The update tests publish a version,
// start the program and call the check with different switches, then look at which dialog or box
// appeared. The redirect tests point the home and data folders elsewhere before the start and then
// look for the file it leaves.
class UpdateCheckTest : public testing_support::MainFormTest {
 protected:
  // The descriptor's own version stays 1.2 whatever is published, so "9.0" is reported as newer
  // and "1.2" as up to date.
  void Publish(const std::string& version) {
    testing_support::WriteFileBytes(published_.str() + "/version.txt",
                                    "<Program_Version>" + version + "</Program_Version>\n");
    testing_support::WriteFileBytes(
        app_dir_ + "quillvane.fhupdate",
        "<WebPage>https://quillvane.example/</WebPage>\r\n<Version>1.2</Version>\r\n"
        "<VersionFileRemote>file://" + published_.str() + "/version.txt</VersionFileRemote>\r\n");
  }

  testing_support::TempDir published_;
};

TEST_F(UpdateCheckTest, ANewerVersionShowsTheResultDialogUntilDone) {
  Publish("9.0");
  auto program = Start();
  std::string caption;
  std::string message;
  bool web_page_offered = false;
  // Plays the user while the dialog is modal. What it shows is copied into locals, as the checks
  // run after the dialog has closed. The cast to a reference throws if some other form is shown.
  program->platform.Modal().Script = [&](classlib::TForm& shown) {
    auto& form = dynamic_cast<TUpdateResultForm&>(shown);
    caption = form.Caption();
    message = form.MemoMessage.Lines().empty() ? "" : form.MemoMessage.Lines()[0];
    web_page_offered = form.ButtonWebPage.Visible();
    form.ButtonDone.Click();
    return classlib::mrNone;
  };
  EXPECT_FALSE(program->main->CheckForUpdates("-show"));
  EXPECT_TRUE(program->Traced("modal UpdateResultForm"));
  EXPECT_EQ(caption, "Update Check for: Quillvane");
  EXPECT_EQ(message, "A new version of Quillvane is available (v9.0).");
  EXPECT_TRUE(web_page_offered);
}

TEST_F(UpdateCheckTest, AnUpToDateProgramSaysSoInABoxAndTheStartUpCheckStaysQuiet) {
  Publish("1.2");
  auto program = Start();
  // The quiet call comes first, so the single box counted below can only come from the "-show"
  // call.
  EXPECT_FALSE(program->main->CheckForUpdates("-shownew -nothingexit -dontofferfhupdaterpage -silenterror"));
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_FALSE(program->main->CheckForUpdates("-show"));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Quillvane is up to date (v1.2).\r\n\r\n Update check complete.");
  EXPECT_FALSE(program->Traced("modal UpdateResultForm"));
}

TEST_F(UpdateCheckTest, AnInstalledUpdaterTakesTheCheckOver) {
  Publish("9.0");
  const std::string updater = app_dir_ + "fhupdater.exe";
  testing_support::WriteFileBytes(updater, "#!/bin/sh\nexit 0\n");
  chmod(updater.c_str(), 0700);
  auto program = Start();
  EXPECT_TRUE(program->main->CheckForUpdates("-show"));
  EXPECT_FALSE(program->Traced("modal UpdateResultForm"));
  EXPECT_TRUE(boxes_.boxes.empty());
}

class RedirectFileStartTest : public testing_support::MainFormTest {
 protected:
  // Set in the constructor, so the variables are in place before a test body calls Start().
  RedirectFileStartTest() {
    environment_.Set("HOME", home_.str());
    environment_.Set("XDG_CONFIG_HOME", home_ / ".config");
    environment_.Set("XDG_DATA_HOME", data_.str());
    // Shared folders nobody can write, whoever runs the test: the user's folder serves.
    environment_.Set("XDG_DATA_DIRS", home_ / "missing" + ":relative/share");
  }
  std::string RedirectFile() const {
    return data_ / "Fernhollow/FhUpdater/RedirectFiles/Quillvane.fhupdateredirect";
  }

  testing_support::TempDir home_;
  testing_support::TempDir data_;
};

TEST_F(RedirectFileStartTest, AnInstalledStartRecordsTheProgramFolder) {
  // Without ConfigDir.ini the start counts as an installed one; the portable test below leaves the
  // file alone.
  std::remove((app_dir_ + "ConfigDir.ini").c_str());
  auto program = Start();
  // The whole content is compared: the folder path alone, with no line break after it.
  EXPECT_EQ(testing_support::ReadFileBytes(RedirectFile()), app_.str());
}

TEST_F(RedirectFileStartTest, APortableStartWritesNothing) {
  auto program = Start();
  EXPECT_FALSE(os::IsFile(RedirectFile()));
  // Not even the parent folder may be created.
  EXPECT_FALSE(os::IsDirectory(data_ / "Fernhollow"));
}

}  // namespace
