/*
 * Checks the read-only view of a file's first bytes that is shared with whoever writes the file.
 * One test goes through file sizes and descriptor kinds to see when a mapping is made, the other
 * changes the file through a second descriptor and expects the view to follow. The values are
 * loaded as little-endian 32-bit numbers at a byte offset. An object that mapped nothing reports
 * size 0.
 */
#include "platform/os/shared_file_head.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace {

using os::SharedFileHead;
using testing_support::TempDir;

// A descriptor closed when the test's scope ends.
class Descriptor {
 public:
  // The mode 0644 counts only when the flags include O_CREAT.
  Descriptor(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Only a regular file that holds the bytes asked for is mapped.
TEST(SharedFileHeadTest, MapsOnlyAFileThatHoldsTheBytes) {
  struct Row {
    const char* name;
    std::size_t file_bytes;
    std::size_t mapped_bytes;
    bool mapped;
  };
  const Row rows[] = {{"empty file", 0, 4, false},
                      {"shorter than asked", 3, 4, false},
                      {"exactly the bytes", 4, 4, true},
                      {"longer than asked", 5000, 4, true},
                      {"nothing asked", 8, 0, false}};
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir / "head.dat";
    // The rows share one path, so truncating is what gives a row its own file size; without it the
    // 5000 bytes of one row would still be there in the next.
    Descriptor file(path, O_RDWR | O_CREAT | O_TRUNC);
    ASSERT_GE(file.Get(), 0);
    const std::string bytes(row.file_bytes, '\x11');
    ASSERT_EQ(pwrite(file.Get(), bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));
    const SharedFileHead head(file.Get(), row.mapped_bytes);
    EXPECT_EQ(head.Mapped(), row.mapped);
    // The size is the number of bytes asked for, not the file's length: the file of 5000 bytes
    // still gives 4.
    EXPECT_EQ(head.Size(), row.mapped ? row.mapped_bytes : 0);
    if (row.mapped) {
      EXPECT_EQ(head.LoadUInt32LE(0), 0x11111111u);
    }
  }
  // A folder opens without error, so the refusal has to come from looking at the kind of file.
  Descriptor folder(dir.str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder.Get(), 0);
  EXPECT_FALSE(SharedFileHead(folder.Get(), 4).Mapped());
  EXPECT_FALSE(SharedFileHead(-1, 4).Mapped());
}

// Writes through another descriptor, as another process makes them, show at the next look,
// also after the mapping's own descriptor is closed and after the mapping moved.
TEST(SharedFileHeadTest, ShowsWritesMadeThroughAnotherDescriptor) {
  TempDir dir;
  const std::string path = dir / "counter.dat";
  Descriptor writer(path, O_RDWR | O_CREAT | O_TRUNC);
  ASSERT_EQ(pwrite(writer.Get(), "\x01\x00\x00\x00\xff\xff\xff\xff", 8, 0), 8);
  SharedFileHead head;
  {
    Descriptor reader(path, O_RDONLY);
    // The reader closes at the end of this block, so the loads below work through the mapping
    // alone.
    head = SharedFileHead(reader.Get(), 8);
  }
  ASSERT_TRUE(head.Mapped());
  EXPECT_EQ(head.LoadUInt32LE(0), 1u);
  EXPECT_EQ(head.LoadUInt32LE(4), 0xffffffffu);
  // Written before the move and read after it; the lowest byte comes first, so 78 56 34 12 loads
  // as 0x12345678.
  ASSERT_EQ(pwrite(writer.Get(), "\x78\x56\x34\x12", 4, 0), 4);
  const SharedFileHead moved(std::move(head));
  EXPECT_FALSE(head.Mapped());
  EXPECT_EQ(moved.LoadUInt32LE(0), 0x12345678u);
}

}  // namespace
