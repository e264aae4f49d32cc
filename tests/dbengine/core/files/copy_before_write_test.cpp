// Snapshots of operating-system files: whatever way this process writes a kept file (a write at
// a known or at the handle's own position, a gathered write, a cut, an emptying create, through
// another file object, a replacement of its name), the snapshot reads the bytes of its moment,
// and the side file holds each touched block once.
#include "dbengine/core/files/copy_before_write.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/files/physical_file.h"
#include "support/temp_dir.h"

namespace dbe {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kBlock = kPreservedBlockBytes;
// Three whole blocks and a partial one.
constexpr std::int64_t kSize = 3 * kBlock + 1000;

class CopyBeforeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_.FileName = Path();
    original_.resize(kSize);
    for (std::size_t i = 0; i < original_.size(); ++i) {
      original_[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    handle_ = file_.CreateFile();
    ASSERT_GT(handle_, 0);
    ASSERT_EQ(file_.Write(handle_, original_.data(), static_cast<std::int32_t>(kSize)), kSize);
    set_ = std::make_unique<TSnapshotFileSet>(dir_ / "side");
    kept_ = set_->Keep(Path(), *file_.OSFileIdentity(), kSize);
    ASSERT_NE(kept_, nullptr);
  }

  std::string Path() const { return dir_ / "table.dat"; }

  Bytes ReadSnapshot() const {
    Bytes bytes(kSize);
    kept_->ReadAt(bytes.data(), kSize, 0);
    return bytes;
  }

  std::uintmax_t SideBytes() const { return std::filesystem::file_size(set_->SideFilePath()); }

  // Writes count bytes of 0xEE at the offset through the shared position.
  void WriteAt(TPhysicalFile& file, std::int32_t handle, std::int64_t offset,
               std::int32_t count) {
    const Bytes bytes(static_cast<std::size_t>(count), 0xEE);
    file.Seek(handle, TBaseFile::kFromBeginning, offset);
    ASSERT_EQ(file.Write(handle, bytes.data(), count), count);
  }

  testing_support::TempDir dir_;
  TDataEngine engine_;
  TPhysicalFile file_{engine_};
  std::int32_t handle_ = 0;
  Bytes original_;
  std::unique_ptr<TSnapshotFileSet> set_;
  const TFileSnapshot* kept_ = nullptr;
};

TEST_F(CopyBeforeWriteTest, EveryWayOfWritingAKeptFileLeavesTheSnapshotsBytes) {
  const struct {
    const char* name;
    std::function<void()> change;
    std::uintmax_t side_bytes;  // each touched block below the size, once
  } cases[] = {
      {"a write across two blocks, twice",
       [this] {
         WriteAt(file_, handle_, 60000, 10000);
         WriteAt(file_, handle_, 60000, 1000);
       },
       2 * kBlock},
      {"a write at the handle's own position",
       [this] {
         file_.Close(handle_);
         handle_ = file_.Open();  // the position is the system's: the start
         ASSERT_EQ(file_.Write(handle_, "new", 3), 3);
       },
       kBlock},
      {"a gathered write",
       [this] {
         const Bytes piece(3000, 0xAB);
         const TWritePiece pieces[] = {{piece.data(), 3000}, {piece.data(), 3000}};
         file_.Seek(handle_, TBaseFile::kFromBeginning, 130000);
         ASSERT_EQ(file_.WriteGathered(handle_, pieces), 6000);
       },
       2 * kBlock},
      {"a cut, then growth",
       [this] {
         file_.Seek(handle_, TBaseFile::kFromBeginning, 100000);
         ASSERT_EQ(file_.Write(handle_, nullptr, 0), 0);
         WriteAt(file_, handle_, 150000, 60000);
       },
       2 * kBlock + 1000},
      {"a create that empties it",
       [this] {
         file_.Close(handle_);
         handle_ = file_.CreateFile();
         ASSERT_GT(handle_, 0);
         WriteAt(file_, handle_, 0, 5000);
       },
       kSize},
      {"another file object after a close",
       [this] {
         file_.Close(handle_);
         TPhysicalFile other(engine_);
         other.FileName = Path();
         const std::int32_t handle = other.Open();
         ASSERT_GT(handle, 0);
         WriteAt(other, handle, 3 * kBlock + 100, 100);
         other.Close(handle);
         handle_ = file_.Open();
       },
       1000},
      {"its name deleted and made anew",
       [this] {
         file_.Close(handle_);
         ASSERT_EQ(file_.Delete(), 0);
         handle_ = file_.CreateFile();
         WriteAt(file_, handle_, 0, 70000);
       },
       0},
      {"growth past its size",
       [this] { WriteAt(file_, handle_, kSize, 70000); }, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    set_.reset();
    file_.Close(handle_);
    SetUp();
    row.change();
    EXPECT_EQ(ReadSnapshot(), original_);
    EXPECT_EQ(SideBytes(), row.side_bytes);
  }
}

// The snapshot read on another thread, again and again, while this one overwrites every block:
// each read sees the moment's bytes (a block is never read between its preservation and the
// write that follows).
TEST_F(CopyBeforeWriteTest, AReaderOnAnotherThreadAlwaysSeesTheMoment) {
  std::atomic<bool> writing = true;
  std::atomic<int> mismatches = 0;
  std::atomic<int> reads = 0;
  std::thread reader([&] {
    while (writing || reads < 2) {
      if (ReadSnapshot() != original_) ++mismatches;
      ++reads;
    }
  });
  for (std::int64_t offset = kSize - 4000; offset >= 0; offset -= 9000) {
    WriteAt(file_, handle_, offset, 4000);
  }
  writing = false;
  reader.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(SideBytes(), static_cast<std::uintmax_t>(kSize));
}

TEST_F(CopyBeforeWriteTest, TheSetDetachesAndDeletesItsSideFileWhenItGoes) {
  const std::string side = set_->SideFilePath();
  EXPECT_TRUE(TCopyBeforeWrite::Instance().Active());
  set_.reset();
  EXPECT_FALSE(TCopyBeforeWrite::Instance().Active());
  EXPECT_FALSE(std::filesystem::exists(side));
  WriteAt(file_, handle_, 0, 100);  // nothing left to preserve into
  EXPECT_FALSE(std::filesystem::exists(side));
}

TEST_F(CopyBeforeWriteTest, ANameThatIsNotTheOpenFileIsNotKept) {
  TPhysicalFile other(engine_);
  other.FileName = dir_ / "other.dat";
  const std::int32_t handle = other.CreateFile();
  ASSERT_GT(handle, 0);
  EXPECT_EQ(set_->Keep(Path(), *other.OSFileIdentity(), 0), nullptr);
  EXPECT_EQ(set_->Keep(dir_ / "missing.dat", *other.OSFileIdentity(), 0), nullptr);
  other.Close(handle);
}

}  // namespace
}  // namespace dbe
