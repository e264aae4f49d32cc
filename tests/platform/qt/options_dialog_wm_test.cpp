// The options dialog's place under a window manager, which frames and places windows: closed and
// opened again, the dialog comes back where it was, not lower by its title bar each time.
#include <gtest/gtest.h>

#include <QPoint>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "../x11/window_manager.h"
#include "options_on_xvfb.h"

namespace {

class OptionsDialogUnderAWindowManager : public testing_support::OptionsOnXvfb {
 protected:
  void SetUp() override {
    OptionsOnXvfb::SetUp();
    if (IsSkipped()) return;
    const auto program = testing_support::WindowManager::FindProgram();
    if (!program) GTEST_SKIP() << "openbox is not installed";
    manager_ = std::make_unique<testing_support::WindowManager>(*program, server_->display_name());
  }

  std::unique_ptr<testing_support::WindowManager> manager_;
};

TEST_F(OptionsDialogUnderAWindowManager, ItReopensWhereItWas) {
  testing_support::QtProgram& program = StartProgram("options_dialog_wm_test");
  ASSERT_TRUE(program.main->GetInitialized());
  std::vector<QPoint> shown_at;
  bool shot = false;
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    // Where the window manager put it, once it has stayed there for a few looks in a row.
    auto last = std::make_shared<QPoint>(-1, -1);
    auto same = std::make_shared<int>(0);
    testing_support::WhenTopLevelShows("OptionsForm", [&, last, same](QWidget& dialog) {
      testing_support::WhenHolds(
          [&dialog, last, same] {
            const QPoint now = dialog.geometry().topLeft();
            *same = testing_support::ShownOnScreen(dialog) && now == *last ? *same + 1 : 0;
            *last = now;
            return *same >= 4;
          },
          [&] {
            shown_at.push_back(dialog.geometry().topLeft());
            if (opening == 2) shot = ShootFrame(dialog, "quillvane_options_reopened.png");
            dialog.findChild<QPushButton*>("ButtonCancel")->click();
          },
          "the dialog did not settle on the screen");
    });
    program.main->OptionsItemClick();
  }
  ASSERT_EQ(shown_at.size(), 3u);
  EXPECT_EQ(shown_at[1], shown_at[0]);
  EXPECT_EQ(shown_at[2], shown_at[0]);
  EXPECT_TRUE(shot);
  program_.reset();
}

}  // namespace
