// A damaged backup leaves every table as it was: a section whose BLOB field count or a copy
// whose stated size was changed is refused before any table's files are replaced, so no table
// is left with new files beside old ones or with a file cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/engine/file_copy.h"
#include "dbengine/core/values/value_bytes.h"
#include "maintenance_fixture.h"

namespace dbe {
namespace restore_damage_test {

// Where one table section's counts and sizes lie in a backup file.
struct TSectionOffsets {
  std::size_t BlobFieldCountAt = 0;
  std::vector<std::size_t> SizeAt;  // data, index and (with BLOB fields) BLOB file
};

// Walks a sound backup by its layout (backup_file_layout.h, file_copy.h).
class TBackupWalker {
 public:
  explicit TBackupWalker(const Bytes& bytes) : bytes_(bytes) {}

  std::vector<TSectionOffsets> Sections() {
    at_ = 16 + 8 + 8;
    SkipString();  // description
    const std::int32_t tables = Int32();
    for (std::int32_t i = 0; i < tables; ++i) SkipString();
    std::vector<TSectionOffsets> sections(static_cast<std::size_t>(tables));
    for (TSectionOffsets& section : sections) {
      SkipString();
      section.BlobFieldCountAt = at_;
      const std::int32_t blob_fields = Int32();
      for (int file = 0; file < (blob_fields > 0 ? 3 : 2); ++file) {
        if (file > 0) SkipString();
        section.SizeAt.push_back(at_);
        SkipCopy(Int64());
      }
    }
    EXPECT_EQ(at_, bytes_.size());
    return sections;
  }

 private:
  void SkipString() { at_ += 1u + bytes_.at(at_); }
  std::int32_t Int32() {
    at_ += 4;
    return ReadInt32LE(std::span<const std::uint8_t>(bytes_).subspan(at_ - 4, 4));
  }
  std::int64_t Int64() {
    at_ += 8;
    return ReadInt64LE(std::span<const std::uint8_t>(bytes_).subspan(at_ - 8, 8));
  }
  void SkipCopy(std::int64_t size) {
    const TMD5Digest& marker = CompressedCopyMarker();
    if (!std::equal(marker.begin(), marker.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at_))) {
      at_ += static_cast<std::size_t>(size);
      return;
    }
    at_ += kCompressedCopyHeaderBytes;
    for (std::int64_t left = size; left > 0; left -= kCopyChunkBytes) {
      const std::int32_t stored = Int32();  // moves past the length
      at_ += static_cast<std::size_t>(stored);
    }
  }

  const Bytes& bytes_;
  std::size_t at_ = 0;
};

std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class RestoreDamageTest : public MaintenanceTest {};

TEST_F(RestoreDamageTest, ADamagedBackupReplacesNoTableAtAll) {
  CreateClipAndGroupTables();
  for (const std::uint8_t level : {std::uint8_t{6}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(level));
    ASSERT_TRUE(directory_.Backup(BackupPath(), "Daily", {kClips, kGroups}, level, false, false));
    const Bytes sound = ReadWholeFile(BackupPath());
    const std::vector<TSectionOffsets> sections = TBackupWalker(sound).Sections();
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[1].SizeAt.size(), 3u);
    // The tables move on from the backup, so that a restore would show.
    AppendRows(kClips, "later clip", 3);
    AppendRows(kGroups, "later group", 2);
    const std::vector<Bytes> clips = TableFiles(kClips);
    const std::vector<Bytes> groups = TableFiles(kGroups);
    const std::set<std::string> folder = FolderNames(dir_.path());

    const auto with_int = [&](std::size_t at, std::int64_t value, std::size_t width) {
      Bytes bad = sound;
      for (std::size_t i = 0; i < width; ++i) bad[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
      return bad;
    };
    const auto size_at = [&](std::size_t at) {
      return ReadInt64LE(std::span<const std::uint8_t>(sound).subspan(at, 8));
    };
    const struct {
      const char* name;
      Bytes backup;
    } cases[] = {
        {"first section without BLOB fields", with_int(sections[0].BlobFieldCountAt, 0, 4)},
        {"last section without BLOB fields", with_int(sections[1].BlobFieldCountAt, 0, 4)},
        {"last BLOB copy stated 5 bytes short",
         with_int(sections[1].SizeAt[2], size_at(sections[1].SizeAt[2]) - 5, 8)},
        {"first data copy stated 100 bytes short",
         with_int(sections[0].SizeAt[0], size_at(sections[0].SizeAt[0]) - 100, 8)},
    };
    for (const auto& row : cases) {
      SCOPED_TRACE(row.name);
      WriteWholeFile(BackupPath(), row.backup);
      EXPECT_FALSE(directory_.Restore(BackupPath(), {kClips, kGroups}, false, false));
      EXPECT_EQ(TableFiles(kClips), clips);
      EXPECT_EQ(TableFiles(kGroups), groups);
      EXPECT_EQ(FolderNames(dir_.path()), folder);
    }
    WriteWholeFile(BackupPath(), sound);
    ASSERT_TRUE(directory_.Restore(BackupPath(), {kClips, kGroups}, false, false));
  }
}

}  // namespace restore_damage_test
}  // namespace dbe
