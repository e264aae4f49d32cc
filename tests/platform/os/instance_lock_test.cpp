// The single-instance lock: one holder per key, released with its object, separate keys apart.
#include "platform/os/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

TEST(InstanceLock, SecondHolderOfAKeyIsRefusedUntilTheFirstGoes) {
  testing_support::TempDir folder;
  {
    auto first = os::InstanceLock::TryAcquire(folder.str(), "/home/a/Quillvane/");
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(os::InstanceLock::TryAcquire(folder.str(), "/home/a/Quillvane/").has_value());
    EXPECT_TRUE(os::InstanceLock::TryAcquire(folder.str(), "/home/b/Quillvane/").has_value());
  }
  EXPECT_TRUE(os::InstanceLock::TryAcquire(folder.str(), "/home/a/Quillvane/").has_value());
}

TEST(InstanceLock, RuntimeFolderMustBePrivate) {
  testing_support::TempDir folder;
  chmod(folder.str().c_str(), 0700);
  {
    testing_support::ScopedEnvironment env;
    env.Set("XDG_RUNTIME_DIR", folder.str());
    EXPECT_EQ(os::UserRuntimeFolder(), folder.str());
  }
  chmod(folder.str().c_str(), 0777);
  testing_support::ScopedEnvironment env;
  env.Set("XDG_RUNTIME_DIR", folder.str());
  const auto chosen = os::UserRuntimeFolder();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_NE(*chosen, folder.str());  // a folder others may write is passed over
}

}  // namespace
