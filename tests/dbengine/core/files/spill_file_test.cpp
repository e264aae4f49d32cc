/*
 * Exercises a file that lives in memory until a write would take it past the engine's threshold,
 * then moves as a whole to a disk file under its name. The fixture sets the threshold and the name
 * before creating the file, and its helpers seek before they read or write, so most checks do not
 * depend on the position left by earlier calls. The tests compare what the handle reads with what
 * a separate stream or the file system sees on disk, across spilling, cutting, renaming and
 * deletion.
 */
#include "dbengine/core/files/spill_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_engine.h"
#include "support/temp_dir.h"

namespace {

using dbe::TBaseFile;
using dbe::TSpillFile;
using testing_support::TempDir;

// The limit is inclusive: a file of exactly 100 bytes stays in memory, and one of 101 goes to
// disk.
constexpr std::int64_t kThreshold = 100;

class SpillFileTest : public ::testing::Test {
 protected:
  SpillFileTest() {
    engine_.TemporaryFileMemoryBytes = kThreshold;
    file_.FileName = (dir_ / "1.dat");
    file_.Temporary = true;
    handle_ = file_.CreateFile();
  }

  // The result is cut to the count that was read, so a read that meets the end of the file shows
  // up as a shorter string.
  std::string ReadAt(std::int64_t position, std::int32_t count) {
    file_.Seek(handle_, TBaseFile::kFromBeginning, position);
    std::string bytes(static_cast<std::size_t>(count), '?');
    bytes.resize(static_cast<std::size_t>(file_.Read(handle_, bytes.data(), count)));
    return bytes;
  }
  // A failed ASSERT leaves only this helper, so the calling test still runs on to its next line.
  void WriteAt(std::int64_t position, const std::string& bytes) {
    file_.Seek(handle_, TBaseFile::kFromBeginning, position);
    ASSERT_EQ(file_.Write(handle_, bytes.data(), static_cast<std::int32_t>(bytes.size())),
              static_cast<std::int32_t>(bytes.size()));
  }
  std::filesystem::path DiskPath() const { return dir_.path() / "1.dat"; }
  // Reads past the object under test, through its own stream; a missing file gives an empty
  // string.
  std::string DiskBytes() const {
    std::ifstream in(DiskPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempDir dir_;
  dbe::TDataEngine engine_;
  // Declared after the directory and the engine because it is built on the engine; members are
  // destroyed in reverse order, so the file goes before both.
  TSpillFile file_{engine_};
  std::int32_t handle_ = 0;
};

TEST_F(SpillFileTest, StaysInMemoryUpToTheThreshold) {
  ASSERT_GT(handle_, 0);
  WriteAt(0, std::string(kThreshold - 10, 'a'));
  WriteAt(kThreshold - 10, "0123456789");
  EXPECT_FALSE(file_.OnDisk());
  EXPECT_FALSE(std::filesystem::exists(DiskPath()));
  EXPECT_EQ(file_.GetSize(), kThreshold);
  EXPECT_EQ(ReadAt(kThreshold - 4, 10), "6789");  // short at the end
  // Writing nothing ends the file there, still in memory.
  file_.Seek(handle_, TBaseFile::kFromBeginning, 5);
  EXPECT_EQ(file_.Write(handle_, nullptr, 0), 0);
  EXPECT_EQ(file_.GetSize(), 5);
  EXPECT_EQ(ReadAt(0, 10), "aaaaa");
  EXPECT_TRUE(file_.Flush(handle_));
}

TEST_F(SpillFileTest, AWriteBeyondTheThresholdMovesEveryByteToDisk) {
  const std::string head(kThreshold - 1, 'h');
  WriteAt(0, head);
  // A gap the memory file reads as zeros goes to disk as zeros too.
  WriteAt(kThreshold + 20, "tail");
  ASSERT_TRUE(file_.OnDisk());
  // The head fills 0 to 98 and the tail starts at 120, so the gap is 120 - 99 = 21 zeros and the
  // whole file 124 bytes.
  const std::string expected = head + std::string(21, '\0') + "tail";
  EXPECT_EQ(file_.GetSize(), static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(ReadAt(0, 1000), expected);
  EXPECT_EQ(DiskBytes(), expected);
  // From here on the disk file is the file: writes, cuts and reads go there.
  WriteAt(2, "xy");
  file_.Seek(handle_, TBaseFile::kFromBeginning, 6);
  EXPECT_EQ(file_.Write(handle_, nullptr, 0), 0);
  EXPECT_EQ(DiskBytes(), "hhxyhh");
  EXPECT_EQ(ReadAt(0, 100), "hhxyhh");
  EXPECT_TRUE(file_.Flush(handle_));
  EXPECT_EQ(file_.Delete(), 0);
  EXPECT_FALSE(std::filesystem::exists(DiskPath()));
}

TEST_F(SpillFileTest, ANameTakenOnDiskMeanwhileIsLeftAloneAndTheWriteFails) {
  WriteAt(0, "kept");
  std::ofstream(DiskPath()) << "someone else's";
  const std::string big(kThreshold, 'b');
  // No seek here: the position stands at 4 after "kept", so these 100 bytes would end at 104 and
  // force the move to disk.
  EXPECT_EQ(file_.Write(handle_, big.data(), static_cast<std::int32_t>(big.size())), -1);
  EXPECT_FALSE(file_.OnDisk());
  EXPECT_EQ(DiskBytes(), "someone else's");
  EXPECT_EQ(ReadAt(0, 10), "kept");
}

TEST_F(SpillFileTest, TheDiskFileGoesWithTheObjectOrAFreshCreate) {
  WriteAt(0, std::string(kThreshold + 1, 'z'));
  ASSERT_TRUE(std::filesystem::exists(DiskPath()));
  const std::int32_t again = file_.CreateFile();
  ASSERT_GT(again, 0);
  EXPECT_FALSE(file_.OnDisk());
  EXPECT_FALSE(std::filesystem::exists(DiskPath()));
  EXPECT_EQ(file_.GetSize(), 0);
  {
    // Scoped in a block so that its destructor runs before the last check, which expects the disk
    // file to be gone.
    TSpillFile other(engine_);
    other.FileName = dir_ / "2.dat";
    const std::int32_t id = other.CreateFile();
    const std::string big(kThreshold + 1, 'y');
    ASSERT_EQ(other.Write(id, big.data(), static_cast<std::int32_t>(big.size())),
              static_cast<std::int32_t>(big.size()));
    ASSERT_TRUE(std::filesystem::exists(dir_.path() / "2.dat"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "2.dat"));
}

TEST_F(SpillFileTest, RenameMovesTheNameInMemoryOrOnDisk) {
  WriteAt(0, "small");
  std::ofstream(dir_.path() / "taken.dat") << "x";
  EXPECT_EQ(file_.Rename(dir_ / "taken.dat"), -dbe::LEDRA_OSEACCES);
  EXPECT_EQ(file_.Rename(dir_ / "3.dat"), 0);
  // While the file is in memory a rename changes just the name; the later spill then creates its
  // disk file under the new one.
  EXPECT_EQ(file_.FileName, dir_ / "3.dat");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "3.dat"));
  WriteAt(0, std::string(kThreshold + 1, 'r'));
  ASSERT_TRUE(std::filesystem::exists(dir_.path() / "3.dat"));
  EXPECT_EQ(file_.Rename(dir_ / "4.dat"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "3.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "4.dat"));
  // The file holds 101 bytes, so a read at 100 gets the single last one, through the same handle
  // as before the rename.
  EXPECT_EQ(ReadAt(kThreshold, 5), "r");
}

}  // namespace
