// "Start automatically when you log in": once started, the program's login-start entry follows
// the box, at start-up (ticked by default) and at each change in the options dialog, Cancel
// included; the setting and the entry agree after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "main_form_fixture.h"

namespace testing_support {
namespace {

class LoginStartTest : public MainFormTest {
 protected:
  std::unique_ptr<ProgramInstance> StartWithLoginFolder() {
    auto program = std::make_unique<ProgramInstance>(app_dir_, login_folder_);
    program->RunFor(1000);
    return program;
  }
  // Shows the options dialog, sets the box in it and closes it with the result.
  static void ChangeInDialog(ProgramInstance& program, bool start_at_login,
                             classlib::TModalResult close_with) {
    mainwindow::TOptionsForm& options = *program.options;
    program.platform.Modal().Script = [&options, start_at_login, close_with](classlib::TForm&) {
      options.CheckBoxStartWithWindows.SetChecked(start_at_login);
      if (close_with == classlib::mrOk) options.ButtonOkClick();
      return close_with;
    };
    program.main->OptionsItemClick();
  }
  bool EntryExists() const {
    return std::filesystem::exists(login_folder_ + "/Quillvane.desktop");
  }

  TempDir login_;
  std::string login_folder_ = login_ / "autostart";
};

TEST_F(LoginStartTest, TheEntryFollowsTheBox) {
  auto program = StartWithLoginFolder();
  ASSERT_TRUE(program->main->GetInitialized());
  EXPECT_TRUE(program->options->CheckBoxStartWithWindows.Checked());
  ASSERT_TRUE(EntryExists());
  EXPECT_EQ(program->main->acAppAutoRun.EntryPath(), login_folder_ + "/Quillvane.desktop");

  ChangeInDialog(*program, false, classlib::mrOk);
  EXPECT_FALSE(EntryExists());
  ChangeInDialog(*program, true, classlib::mrCancel);
  EXPECT_FALSE(EntryExists()) << "Cancel brings the box, and the entry, back";
  program.reset();

  program = StartWithLoginFolder();
  EXPECT_FALSE(program->options->CheckBoxStartWithWindows.Checked());
  EXPECT_FALSE(EntryExists());
  ChangeInDialog(*program, true, classlib::mrOk);
  EXPECT_TRUE(EntryExists());
}

TEST_F(LoginStartTest, AnEntryThatCannotBeWrittenIsReportedAndStartUpGoesOn) {
  std::ofstream(login_ / "autostart") << "a file where the folder must go";
  auto program = StartWithLoginFolder();
  ASSERT_TRUE(program->main->GetInitialized());
  program.reset();
  std::ifstream log(app_dir_ + "OperationsLog.txt", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(log), {});
  EXPECT_NE(text.find("cannot write the autostart entry"), std::string::npos) << text;
}

}  // namespace
}  // namespace testing_support
