// A backup made on the GUI thread holds it until the backup ends: each of its steps is shown on
// the status line as it starts, not only once the loop runs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "clipstore/clip_store.h"
#include "platform/classlib/view.h"

namespace testing_support {
namespace {

// Stands for the status bar's window: notes the text each time it is made to paint at once.
class PaintedStatusLines final : public classlib::TView {
 public:
  PaintedStatusLines(const classlib::TStatusBar& bar, std::vector<std::string>& painted)
      : bar_(bar), painted_(painted) {}
  void Refresh() override {}
  void RefreshNow() override { painted_.push_back(bar_.Panel(0).Text); }

 private:
  const classlib::TStatusBar& bar_;
  std::vector<std::string>& painted_;
};

using BackupProgressTest = ClipListTest;

TEST_F(BackupProgressTest, AForegroundBackupPaintsEachStepAsItStarts) {
  auto program = Start();
  RunFor(*program, 200);
  std::vector<std::string> painted;
  program->main->StatusBar.SetView(
      std::make_unique<PaintedStatusLines>(program->main->StatusBar, painted));
  ASSERT_TRUE(program->main->Store()->BackupDatabaseNow(false));
  program->main->StatusBar.SetView(nullptr);
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(painted.front(), "Performing Backup Maintenance..");
  EXPECT_NE(std::find(painted.begin(), painted.end(),
                      "Performing Backup Maintenance.. ClipTable (data)"),
            painted.end());
}

}  // namespace
}  // namespace testing_support
