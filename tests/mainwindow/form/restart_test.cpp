// Two runs on one configuration folder: the first ends as File > Exit ends it, writing its
// settings, and the second starts from them without an error and where the first left off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "clipstore/clip_store.h"
#include "group_tree_fixture.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace testing_support {
namespace {

class RestartTest : public GroupTreeTest {
 protected:
  // Ends the run as the user does and starts the program again on the same folder; the second
  // start's refilter has run.
  std::unique_ptr<ProgramInstance> Restart(std::unique_ptr<ProgramInstance> program) {
    program->main->ExitItemClick();
    EXPECT_TRUE(program->loop.Terminated());
    program.reset();
    auto next = Start();
    RunFor(*next, 300);
    return next;
  }
  std::string BoxTexts() const {
    std::string texts;
    for (const RecordedBox& box : boxes_.boxes) texts += box.text + "\n";
    return texts;
  }
};

TEST_F(RestartTest, TheSecondStartShowsTheGroupAndClipOfTheLastExitWithoutAnError) {
  auto program = StartWithGroupedClips();
  program->main->cxDBTreeListGroups.FocusNode(KeyOf(*program, "Old"));
  RunFor(*program, 200);
  program->main->GoToClipByIndex(1);
  ASSERT_EQ(program->main->GetCurrentClipIndex(), 1);
  const std::int64_t old_group = KeyOf(*program, "Old");
  ASSERT_TRUE(boxes_.boxes.empty()) << BoxTexts();

  program = Restart(std::move(program));
  EXPECT_TRUE(boxes_.boxes.empty()) << BoxTexts();
  EXPECT_EQ(program->main->ErrorBoxes(), 0);
  EXPECT_EQ(Store(*program).CurrentGroupId, old_group);
  EXPECT_EQ(Store(*program).CurrentGroupTitle, "Old");
  EXPECT_EQ(ListedIndexes(*program), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(program->main->GetCurrentClipIndex(), 1);

  // A third start finds the same: the second one's exit saved what it restored.
  program = Restart(std::move(program));
  EXPECT_TRUE(boxes_.boxes.empty()) << BoxTexts();
  EXPECT_EQ(Store(*program).CurrentGroupId, old_group);
  EXPECT_EQ(program->main->GetCurrentClipIndex(), 1);
}

}  // namespace
}  // namespace testing_support
