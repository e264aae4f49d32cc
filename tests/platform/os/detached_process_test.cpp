#include "platform/os/detached_process.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

// Waits (boundedly) for a detached program to leave its trace; it runs on its own schedule.
bool AppearsSoon(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (os::IsFile(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool HasChildren() {
  errno = 0;
  return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

TEST(SpawnDetached, StartsTheProgramWithArgumentsAndLeavesNoChild) {
  testing_support::TempDir dir;
  // A blank and a quote stay inside the one argument: no shell sees it.
  const std::string marker = dir / "a b \"c\"";
  ASSERT_TRUE(os::SpawnDetached({"touch", marker}));
  EXPECT_FALSE(HasChildren());
  EXPECT_TRUE(AppearsSoon(marker));
}

TEST(SpawnDetached, ConvertsArgumentsToFileSystemNames) {
  testing_support::TempDir dir;
  const std::string marker = dir / "caf\xE9";
  ASSERT_TRUE(os::SpawnDetached({"/usr/bin/env", "touch", marker}));
  EXPECT_TRUE(AppearsSoon(marker));
}

TEST(SpawnDetached, ReportsAProgramThatCannotStart) {
  EXPECT_FALSE(os::SpawnDetached({"qvn-no-such-program-here"}));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(os::SpawnDetached({}));
  EXPECT_FALSE(HasChildren());
}

TEST(SpawnDetachedIn, StartsTheProgramInTheWorkingFolder) {
  testing_support::TempDir dir;
  const std::string folder = dir / "work \xE9";
  ASSERT_TRUE(os::CreateDirectory(folder));
  // A relative name lands in the folder the program was started in.
  ASSERT_TRUE(os::SpawnDetached({"touch", "marker"}, folder));
  EXPECT_TRUE(AppearsSoon(folder + "/marker"));
}

TEST(SpawnDetachedIn, ReportsAFolderThatCannotBeEntered) {
  testing_support::TempDir dir;
  EXPECT_FALSE(os::SpawnDetached({"touch", "marker"}, dir / "missing"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(HasChildren());
}

}  // namespace
