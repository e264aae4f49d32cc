// The single-instance lock: one holder per key, released with its object, separate keys apart.
#include "platform/os/instance_lock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/os/instance_doorbell.h"

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

TEST(InstanceLock, SecondHolderOfAKeyIsRefusedUntilTheFirstGoes) {
  testing_support::TempDir folder;
  {
    // The inner block bounds the life of this holder; leaving it is what releases the key.
    auto first = os::InstanceLock::TryAcquire(folder.str(), "/home/a/Quillvane/");
    ASSERT_TRUE(first.has_value());
    // Both attempts come from one process, so the refusal has to work between two holders in the
    // same process too, and it shows as an empty optional.
    EXPECT_FALSE(os::InstanceLock::TryAcquire(folder.str(), "/home/a/Quillvane/").has_value());
    // Another key in the same lock folder is free, and this temporary holder is gone again at the
    // end of the statement.
    EXPECT_TRUE(os::InstanceLock::TryAcquire(folder.str(), "/home/b/Quillvane/").has_value());
  }
  EXPECT_TRUE(os::InstanceLock::TryAcquire(folder.str(), "/home/a/Quillvane/").has_value());
}

TEST(InstanceLock, RuntimeFolderMustBePrivate) {
  testing_support::TempDir folder;
  // The mode is set outright, so the outcome does not hang on how the temporary folder was
  // created.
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
  // Refusing the variable's folder is not a failure: another folder still has to be found.
  ASSERT_TRUE(chosen.has_value());
  EXPECT_NE(*chosen, folder.str());  // a folder others may write is passed over
}

TEST(InstanceLock, ANamedFileIsLockedByOneHolderAtATime) {
  testing_support::TempDir folder;
  const std::string path = folder.str() + "/Quillvane.lock";
  {
    auto first = os::InstanceLock::TryAcquireFile(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(os::InstanceLock::TryAcquireFile(path).has_value());
  }
  EXPECT_TRUE(os::InstanceLock::TryAcquireFile(path).has_value());
  // A lock held elsewhere gives an empty optional, while a lock file that cannot be created, here
  // for want of its folder, throws. Callers must handle the two apart.
  EXPECT_THROW(os::InstanceLock::TryAcquireFile(folder.str() + "/missing/Quillvane.lock"),
               std::system_error);
}

// A ring reaches the listener of its key only, once however often it rang; without a listener
// (none yet, or gone) nobody answers.
TEST(InstanceDoorbell, ARingReachesTheListenerOfItsKey) {
  testing_support::TempDir folder;
  EXPECT_FALSE(os::InstanceDoorbell::Ring(folder.str(), "/home/a/Quillvane/"));
  {
    os::InstanceDoorbell bell(folder.str(), "/home/a/Quillvane/");
    EXPECT_FALSE(bell.TakeRings());
    EXPECT_FALSE(os::InstanceDoorbell::Ring(folder.str(), "/home/b/Quillvane/"));
    EXPECT_TRUE(os::InstanceDoorbell::Ring(folder.str(), "/home/a/Quillvane/"));
    EXPECT_TRUE(os::InstanceDoorbell::Ring(folder.str(), "/home/a/Quillvane/"));
    // A timeout of zero makes poll report the present state without waiting, so the rings must
    // already be pending on the descriptor.
    pollfd descriptor{bell.ReadFd(), POLLIN, 0};
    EXPECT_EQ(poll(&descriptor, 1, 0), 1);
    EXPECT_TRUE(bell.TakeRings());
    // The take before this one used up both rings together, so nothing is left for a second take.
    EXPECT_FALSE(bell.TakeRings());
  }
  // The listener went with the block, and whatever it leaves in the folder must not count as an
  // answer.
  EXPECT_FALSE(os::InstanceDoorbell::Ring(folder.str(), "/home/a/Quillvane/"));
}

}  // namespace
