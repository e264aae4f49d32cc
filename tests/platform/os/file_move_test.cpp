/*
 * Checks that a move takes only a free name and that a refused move gives its reason.
 */
#include "platform/os/file_move.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/os/descriptor_io.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(FileMoveTest, MovesToAFreeNameAndRefusesATakenOne) {
  TempDir dir;
  ASSERT_TRUE(os::OpenOrCreateFile(dir / "a").IsOpen());
  ASSERT_TRUE(os::OpenOrCreateFile(dir / "b").IsOpen());
  EXPECT_FALSE(os::MoveFileNoReplace(dir / "a", dir / "b"));
  EXPECT_EQ(os::LastErrorCode(), EEXIST);
  // A refused move must leave the source where it was; the next move needs it too.
  EXPECT_TRUE(os::IsFile(dir / "a"));
  EXPECT_TRUE(os::MoveFileNoReplace(dir / "a", dir / "c"));
  EXPECT_FALSE(os::IsFile(dir / "a"));
  EXPECT_TRUE(os::IsFile(dir / "c"));
  EXPECT_FALSE(os::MoveFileNoReplace(dir / "missing", dir / "d"));
  // A missing source is told apart from a taken target by the error code.
  EXPECT_EQ(os::LastErrorCode(), ENOENT);
}

}  // namespace
