#include "platform/os/descriptor_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/os/last_error.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(DescriptorIoTest, ReadsWritesSeeksAndTruncates) {
  TempDir dir;
  os::FileDescriptor fd = os::OpenOrCreateFile(dir / "f");
  ASSERT_TRUE(fd.IsOpen());
  const std::string text = "0123456789";
  EXPECT_EQ(os::WriteFully(fd.Get(), text.data(), 10), 10);
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kEnd, -4), 6);
  char buffer[16] = {};
  EXPECT_EQ(os::ReadFully(fd.Get(), buffer, 16), 4);  // short at the end
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kBegin, 3), 3);
  ASSERT_TRUE(os::TruncateAtPosition(fd.Get()));
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kEnd, 0), 3);
  EXPECT_EQ(os::SeekDescriptor(fd.Get(), os::SeekOrigin::kCurrent, -4), -1);
  EXPECT_TRUE(os::SyncDescriptor(fd.Get()));
}

TEST(DescriptorIoTest, OpenAndCreateReportTheReason) {
  TempDir dir;
  EXPECT_FALSE(os::OpenExistingFile(dir / "missing", os::FileAccess::kRead).IsOpen());
  EXPECT_EQ(os::LastErrorCode(), ENOENT);
  ASSERT_TRUE(os::CreateNewFile(dir / "new").IsOpen());
  EXPECT_FALSE(os::CreateNewFile(dir / "new").IsOpen());
  EXPECT_EQ(os::LastErrorCode(), EEXIST);
}

TEST(FileDescriptorTest, MovesOwnershipAndClosesOnce) {
  TempDir dir;
  os::FileDescriptor a = os::OpenOrCreateFile(dir / "f");
  const int raw = a.Get();
  os::FileDescriptor b = std::move(a);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(b.Get(), raw);
  EXPECT_TRUE(b.Close());
  EXPECT_FALSE(b.IsOpen());
  EXPECT_TRUE(b.Close());
}

}  // namespace
