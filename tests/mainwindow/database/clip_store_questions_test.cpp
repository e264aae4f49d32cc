// The clip store's Yes/No questions reach the user through the desktop's message boxes, with
// their own captions and icons, and the answer decides what happens next.
#include <gtest/gtest.h>

#include <string>

#include "clip_list_fixture.h"
#include "clipstore/clip_store.h"

namespace testing_support {
namespace {

using ClipStoreQuestionsTest = ClipListTest;

TEST_F(ClipStoreQuestionsTest, RestoreAsksThroughTheDesktopAndHeedsTheAnswer) {
  auto program = Start();
  RunFor(*program, 200);
  clipstore::ClipStore& store = *program->main->Store();
  const std::string overwrite =
      "Restoring a backup will overwrite all current data.\r\nAre you sure you want to do this?";
  const std::string backup_first =
      "Would you like to backup current database first before the restore attempt?";

  EXPECT_FALSE(store.RestoreDatabaseBackupAsked());
  ASSERT_EQ(boxes_.questions.size(), 1u) << "No stops at the first question";
  EXPECT_EQ(boxes_.questions[0].text, overwrite);
  EXPECT_EQ(boxes_.questions[0].caption, "Confirmation Request/Warning..");
  EXPECT_EQ(boxes_.questions[0].icon, desktop::MessageBoxIcon::kWarning);

  boxes_.questions.clear();
  boxes_.answers = {true, false};
  EXPECT_FALSE(store.RestoreDatabaseBackupAsked()) << "no backup file is chosen";
  ASSERT_EQ(boxes_.questions.size(), 2u) << "Yes goes on to the second question";
  EXPECT_EQ(boxes_.questions[1].text, backup_first);
  EXPECT_EQ(boxes_.questions[1].icon, desktop::MessageBoxIcon::kQuestion);
}

}  // namespace
}  // namespace testing_support
