// A sound backup of the clip and group tables, mutated and cut short, fed to the backup
// information and to a restore: none may crash, read out of bounds or allocate without limit
// (the sanitizers watch), and no file may appear but the tables' own.
#include <gtest/gtest.h>

#include <random>

#include "backup_fuzz_entry.h"
#include "maintenance_fixture.h"

namespace dbe {
namespace {

class BackupFuzzTest : public MaintenanceTest {};

TEST_F(BackupFuzzTest, MutatedBackupsNeverEscapeTheFolder) {
  CreateTable(kClips, table_fixtures::ClipTableFields());
  CreateTable(kGroups, table_fixtures::GroupTableFields(), "Groups");
  AppendRows(kClips, "clip", 3);
  ASSERT_TRUE(directory_.Backup(BackupPath(), "Daily", {kClips, kGroups}, 1, false, false));
  const Bytes backup = ReadWholeFile(BackupPath());
  const Bytes seed(backup.begin() + 16, backup.end());  // the harness writes the digest

  testing::TBackupFuzzHarness harness(engine_);
  const testing::TBackupFuzzResult sound = harness.RunOnce(seed.data(), seed.size());
  EXPECT_TRUE(sound.Restored);
  EXPECT_TRUE(sound.Contained);

  std::mt19937 random(20261213);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    Bytes input = seed;
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
      // Favour the header and the first section's names, counts and sizes.
      const std::size_t at = random() % 2 ? random() % input.size() : random() % 96;
      input[at] = static_cast<std::uint8_t>(random());
    }
    if (random() % 3 == 0) input.resize(random() % input.size());
    EXPECT_TRUE(harness.RunOnce(input.data(), input.size()).Contained);
  }
}

}  // namespace
}  // namespace dbe
