// Another process during a backup and a restore, asked from the middle of the copies (the
// progress callback): a backup lets readers in and keeps writers out; a restore keeps every
// other process out; both let go of everything when they end.
#include <gtest/gtest.h>

#include "helper_process.h"
#include "maintenance_fixture.h"

namespace dbe {
namespace {

class BackupConcurrencyTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    CreateClipAndGroupTables();
    ASSERT_EQ(helper_.Ask("dir " + dir_.str() + "/"), "ok 0");
    ASSERT_EQ(helper_.Ask("retries 0"), "ok");
  }

  // The helper's answers to a read and a write of the table, each given up again.
  std::pair<std::string, std::string> ReadAndWrite(const std::string& table) {
    const std::string read = helper_.Ask("tread " + table + " 0");
    helper_.Ask("tunlock " + table + " 0");
    const std::string write = helper_.Ask("twrite " + table + " 1");
    helper_.Ask("tunlock " + table + " 0");
    return {read, write};
  }

  // Asks once, when the first progress report of the step text arrives.
  void ProbeDuring(const std::string& step, const std::string& table) {
    probe_step_ = step;
    probe_table_ = table;
    directory_.SetProgressCallback(this, [](void* self, const std::string& text, std::int32_t) {
      auto& test = *static_cast<BackupConcurrencyTest*>(self);
      if (text == test.probe_step_ && test.during_.first.empty()) {
        test.during_ = test.ReadAndWrite(test.probe_table_);
      }
    });
  }

  testing_support::HelperProcess helper_;
  std::string probe_step_;
  std::string probe_table_;
  std::pair<std::string, std::string> during_;
};

TEST_F(BackupConcurrencyTest, ABackupLetsReadersOnAndKeepsWritersWaiting) {
  ProbeDuring("ClipTable (data)", kClips);
  ASSERT_TRUE(directory_.Backup(BackupPath(), "", {kClips, kGroups}, 6, true, true));
  EXPECT_EQ(during_.first, "1");
  EXPECT_EQ(during_.second, "fail 10227");  // a writer waits for the transaction bytes
  EXPECT_EQ(ReadAndWrite(kClips), std::make_pair(std::string("1"), std::string("1")));
}

TEST_F(BackupConcurrencyTest, ARestoreKeepsEveryOtherProcessOut) {
  ASSERT_TRUE(directory_.Backup(BackupPath(), "", {kClips, kGroups}, 6, false, false));
  ProbeDuring("GroupTable (data)", kGroups);
  ASSERT_TRUE(directory_.Restore(BackupPath(), {kGroups}, true, true));
  EXPECT_EQ(during_.first, "fail 10225");   // cannot read lock
  EXPECT_EQ(during_.second, "fail 10227");  // cannot write lock
  EXPECT_EQ(ReadAndWrite(kGroups), std::make_pair(std::string("1"), std::string("1")));
}

}  // namespace
}  // namespace dbe
