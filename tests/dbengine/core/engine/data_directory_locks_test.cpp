// The lock file of a database directory and the table locks on it, between the sessions of this
// process and with a second process (the lock helper).
#include "dbengine/core/engine/data_directory_locks.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/files/engine_file.h"
#include "error_code_of.h"
#include "helper_process.h"
#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace dbe {
namespace data_directory_locks_test {

using Bytes = std::vector<std::uint8_t>;
using testing_support::HelperProcess;
using testing_support::TempDir;

std::int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Entries of the folder, hidden ones (a creator's temporary file) included.
std::size_t FileCount(const std::string& folder) {
  const auto entries = std::filesystem::directory_iterator(folder);
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

std::string Range(const char* command, const TLockRange& range) {
  return std::string(command) + " " + std::to_string(range.Offset) + " " +
         std::to_string(range.Length);
}

class DataDirectoryLocksTest : public ::testing::Test {
 protected:
  DataDirectoryLocksTest() {
    // Tests wait a few retries, not the default 32768 x 3 ms.
    engine_.ReadLockRetryCount = engine_.WriteLockRetryCount = engine_.TransLockRetryCount = 3;
    engine_.ReadLockWaitTime = engine_.WriteLockWaitTime = engine_.TransLockWaitTime = 0;
  }

  // A directory of a new session, as the folder's next opener sees it.
  std::unique_ptr<TDataDirectory> OpenDirectory() {
    return std::make_unique<TDataDirectory>(*engine_.CreateSession(), folder_, "db");
  }
  Bytes LockFileBytes() const {
    return testing_support::ReadFileBytesAs<Bytes>(lock_path_);
  }
  void Touch(const std::string& name) const { std::ofstream(dir_ / name).put('x'); }

  TempDir dir_;
  std::string folder_ = dir_ / "";
  std::string lock_path_ = dir_ / "ledra.lck";
  TEngineInstance instance_;
  TDataEngine& engine_ = instance_.DataEngine();
  TLockLayout layout_{engine_.LockFileLockTop};
};

TEST_F(DataDirectoryLocksTest, ANewFolderGetsAnEmptyListThatGrowsAsTablesGetIds) {
  auto directory = OpenDirectory();
  TDataDirectoryLocks& locks = *directory->Locks();
  EXPECT_FALSE(locks.NoLocking);
  EXPECT_FALSE(directory->ReadOnly);
  EXPECT_EQ(LockFileBytes(), (Bytes{1, 0, 0, 0, 4, 0, 0, 0}));

  EXPECT_EQ(locks.GetTableLocks("Clips").TableId(), 1);
  EXPECT_EQ(LockFileBytes(), EncodeLockFile(2, {"Clips"}));
  EXPECT_EQ(locks.GetTableLocks("Notes").TableId(), 2);
  EXPECT_EQ(locks.GetTableLocks("cLIPS").TableId(), 1);
  EXPECT_EQ(LockFileBytes(), EncodeLockFile(3, {"Clips", "Notes"}));
}

TEST_F(DataDirectoryLocksTest, TheTablesPresentAreListedAtCreationAndIdsOutliveTheirTables) {
  Touch("Notes.dat");
  Touch("Clips.dat");
  Touch("Clips.idx");
  auto first = OpenDirectory();
  EXPECT_EQ(LockFileBytes(), EncodeLockFile(1, {"Clips", "Notes"}));

  ASSERT_TRUE(os::DeleteFile(dir_ / "Clips.dat"));
  auto second = OpenDirectory();
  EXPECT_EQ(second->Locks()->Tables().size(), 2u);
  EXPECT_EQ(second->Locks()->GetTableLocks("Extra").TableId(), 3);
  // The first session learns of the new name through the change count.
  EXPECT_EQ(first->Locks()->GetTableLocks("extra").TableId(), 3);
  EXPECT_EQ(first->Locks()->GetTableLocks("Clips").TableId(), 1);
  EXPECT_EQ(LockFileBytes(), EncodeLockFile(2, {"Clips", "Notes", "Extra"}));
}

TEST_F(DataDirectoryLocksTest, TheDirectoryHoldsAtMost4096Tables) {
  std::vector<std::string> names;
  for (int i = 1; i <= 4096; ++i) names.push_back('t' + std::to_string(i));
  const Bytes full = EncodeLockFile(5, names);
  std::ofstream(lock_path_, std::ios::binary)
      .write(reinterpret_cast<const char*>(full.data()), static_cast<std::streamsize>(full.size()));
  auto directory = OpenDirectory();
  EXPECT_EQ(directory->Locks()->GetTableLocks("T4096").TableId(), 4096);
  EXPECT_EQ(CodeOf([&] { directory->Locks()->GetTableLocks("one more"); }), LEDRA_DATABASEFULL);
  EXPECT_EQ(LockFileBytes(), full);
  // The contents' write lock was given back despite the error.
  EXPECT_EQ(OpenDirectory()->Locks()->GetTableLocks("t1").TableId(), 1);
}

TEST_F(DataDirectoryLocksTest, ADamagedListIsAReadError) {
  auto directory = OpenDirectory();
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"a name runs past the list", {2, 0, 0, 0, 7, 0, 0, 0, 7, 'a', 'b'}},
      {"the list is longer than the file", {3, 0, 0, 0, 40, 0, 0, 0, 1, 'a'}},
      {"a negative length", {4, 0, 0, 0, 0, 0, 0, 0x80}},
      {"a cut header", {5, 0, 0, 0, 4}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::ofstream(lock_path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(row.file.data()),
               static_cast<std::streamsize>(row.file.size()));
    EXPECT_EQ(CodeOf([&] { directory->Locks()->GetTableLocks("Clips"); }), LEDRA_READERR);
    EXPECT_TRUE(directory->Locks()->Tables().empty());
  }
}

// A lock file damaged from outside is written anew from the tables present once the opener's
// attempts to read it are spent, unless another process holds a lock on it: that one still
// works by the old list, and the opener goes without locking.
TEST_F(DataDirectoryLocksTest, ADamagedLockFileIsRebuiltWhenNoOtherProcessHoldsIt) {
  Touch("Clips.dat");
  Touch("Notes.dat");
  const auto damage = [&](const Bytes& file) {
    std::ofstream(lock_path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  };
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"a cut header", {5, 0, 0, 0, 4}},
      {"a list longer than the file", {3, 0, 0, 0, 40, 0, 0, 0, 5, 'C', 'l'}},
  };
  const Bytes rebuilt = EncodeLockFile(1, {"Clips", "Notes"});
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    damage(row.file);
    auto directory = OpenDirectory();
    EXPECT_FALSE(directory->Locks()->NoLocking);
    const Bytes after = LockFileBytes();
    ASSERT_GE(after.size(), rebuilt.size());
    EXPECT_EQ(Bytes(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(rebuilt.size())),
              rebuilt);
    EXPECT_EQ(directory->Locks()->GetTableLocks("Notes").TableId(), 2);
    EXPECT_TRUE(directory->Locks()->GetTableLocks("Clips").WriteLock(true));
  }

  damage(EncodeLockFile(1, {"Clips"}));
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + folder_), "ok 0");
  ASSERT_EQ(helper.Ask("tread Clips"), "1");
  damage({5, 0, 0, 0, 4});
  auto directory = OpenDirectory();
  EXPECT_TRUE(directory->Locks()->NoLocking);
  EXPECT_EQ(LockFileBytes(), (Bytes{5, 0, 0, 0, 4}));
}

TEST_F(DataDirectoryLocksTest, SessionsOfOneProcessShareReadersAndRefuseWriters) {
  auto first = OpenDirectory();
  auto second = OpenDirectory();
  TDataTableLocks& mine = first->Locks()->GetTableLocks("Clips");
  TDataTableLocks& theirs = second->Locks()->GetTableLocks("Clips");
  EXPECT_TRUE(mine.ReadLock());
  EXPECT_FALSE(mine.ReadLock()) << "not nested";
  EXPECT_TRUE(theirs.ReadLock());
  theirs.ReadUnlock();
  EXPECT_EQ(CodeOf([&] { theirs.WriteLock(true); }), LEDRA_WRITELOCK);
  EXPECT_EQ(theirs.Flags, 0) << "a failed write lock gives back the byte it took";
  EXPECT_TRUE(mine.TransLock()) << "and so it is free";
  mine.TransUnlock();

  mine.ReadUnlock();
  EXPECT_TRUE(theirs.WriteLock(true));
  EXPECT_EQ(theirs.Flags, TDataTableLocks::kWriteLocked | TDataTableLocks::kTransLocked);
  EXPECT_FALSE(theirs.WriteLock(true));
  EXPECT_EQ(CodeOf([&] { mine.ReadLock(); }), LEDRA_READLOCK);
  EXPECT_EQ(mine.Flags, 0);
  theirs.WriteUnlock(true);
  EXPECT_EQ(theirs.Flags, 0);
  EXPECT_TRUE(mine.ReadLock());
}

// A batch of reads keeps its read lock between reads; a write of the same session, to one table
// or to all, gives it up instead of waiting on its own read slot.
TEST_F(DataDirectoryLocksTest, AWriteLockGivesUpTheSessionsOwnReadLock) {
  auto directory = OpenDirectory();
  auto other = OpenDirectory();
  TDataTableLocks& mine = directory->Locks()->GetTableLocks("Clips");
  TDataTableLocks& theirs = other->Locks()->GetTableLocks("Clips");
  ASSERT_TRUE(mine.ReadLock());
  EXPECT_TRUE(mine.WriteLock(true));
  EXPECT_EQ(mine.Flags, TDataTableLocks::kWriteLocked | TDataTableLocks::kTransLocked);
  EXPECT_EQ(CodeOf([&] { theirs.ReadLock(); }), LEDRA_READLOCK) << "the write lock holds";
  mine.WriteUnlock(true);
  EXPECT_TRUE(theirs.ReadLock()) << "and the read slot went with it";
  theirs.ReadUnlock();

  ASSERT_TRUE(mine.ReadLock());
  directory->Locks()->WriteLockAll();
  EXPECT_EQ(mine.Flags, TDataTableLocks::kWriteLocked);
  directory->Locks()->WriteUnlockAll();
  EXPECT_EQ(mine.Flags, 0);
}

TEST_F(DataDirectoryLocksTest, AWriterOutsideATransactionWaitsForTheTransactionByte) {
  auto first = OpenDirectory();
  auto second = OpenDirectory();
  TDataTableLocks& theirs = second->Locks()->GetTableLocks("Clips");
  first->Locks()->GetTableLocks("Clips");
  first->Locks()->TransLockAll();
  EXPECT_EQ(first->Locks()->Tables()[0]->Flags, TDataTableLocks::kTransLocked);
  EXPECT_EQ(CodeOf([&] { theirs.TransLock(); }), LEDRA_TRANSLOCK);
  EXPECT_EQ(CodeOf([&] { theirs.WriteLock(true); }), LEDRA_WRITELOCK);
  EXPECT_FALSE(theirs.WriteLock(false)) << "the write range alone is free";
  theirs.WriteUnlock(false);

  first->Locks()->WriteLockAll();
  EXPECT_EQ(CodeOf([&] { theirs.ReadLock(); }), LEDRA_READLOCK);
  first->Locks()->WriteUnlockAll();
  first->Locks()->TransUnlockAll();
  EXPECT_EQ(first->Locks()->Tables()[0]->Flags, 0);
  EXPECT_TRUE(theirs.WriteLock(true));
  EXPECT_EQ(CodeOf([&] { first->Locks()->TransLockAll(); }), LEDRA_TRANSLOCK);
}

TEST_F(DataDirectoryLocksTest, TwoProcessesShareReadLocksAndRefuseAWriter) {
  auto directory = OpenDirectory();
  TDataTableLocks& mine = directory->Locks()->GetTableLocks("Clips");
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + folder_), "ok 0");
  ASSERT_EQ(helper.Ask("retries 2"), "ok");
  ASSERT_EQ(helper.Ask("tread Clips"), "1");
  EXPECT_TRUE(mine.ReadLock());
  mine.ReadUnlock();
  EXPECT_EQ(CodeOf([&] { mine.WriteLock(true); }), LEDRA_WRITELOCK);
  EXPECT_EQ(helper.Ask("ttrans Clips"), "1") << "the failed writer gave its byte back";
  ASSERT_EQ(helper.Ask("tunlock Clips"), "ok");

  EXPECT_TRUE(mine.WriteLock(true));
  EXPECT_EQ(helper.Ask("tread Clips"), "fail 10225");
  EXPECT_EQ(helper.Ask("twrite Clips 1"), "fail 10227");
  mine.WriteUnlock(true);
  EXPECT_EQ(helper.Ask("twrite Clips 1"), "1");
}

// The helper's engine lives in static storage, so its files close during exit, after the
// process's table of held ranges would have gone with the other statics.
TEST_F(DataDirectoryLocksTest, AProcessExitsCleanlyWhileHoldingTableLocks) {
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + folder_), "ok 0");
  for (const char* command : {"twrite Clips 1", "tread Notes"}) {
    ASSERT_EQ(helper.Ask(command), "1") << command;
  }
  helper.Quit();  // fails the test on a sanitizer report or an unclean exit status
  EXPECT_TRUE(OpenDirectory()->Locks()->GetTableLocks("Clips").WriteLock(true))
      << "the helper's locks went with it";
}

// Eight processes open each of many new folders at the same moment: whoever creates the lock
// file, every opener finds it whole and locks through it, and nothing else is left behind.
TEST_F(DataDirectoryLocksTest, OpenersRacingToCreateTheLockFileAllFindItWhole) {
  constexpr int kProcesses = 8;
  constexpr int kRounds = 200;
  std::vector<std::unique_ptr<HelperProcess>> helpers;
  for (int i = 0; i < kProcesses; ++i) helpers.push_back(std::make_unique<HelperProcess>());
  int unlocked_opens = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string folder = dir_ / ('r' + std::to_string(round));
    ASSERT_TRUE(os::CreateDirectory(folder));
    const std::string start = "at " + std::to_string(MonotonicNs() + 1'000'000) + " ";
    for (auto& helper : helpers) helper->Send(start + "dir " + folder + "/");
    for (auto& helper : helpers) unlocked_opens += helper->Receive() != "ok 0";
    ASSERT_EQ(testing_support::ReadFileBytesAs<Bytes>(folder + "/ledra.lck"),
              (Bytes{1, 0, 0, 0, 4, 0, 0, 0}))
        << "round " << round;
    ASSERT_EQ(FileCount(folder), 1u) << "round " << round;
  }
  EXPECT_EQ(unlocked_opens, 0);
  for (auto& helper : helpers) helper->EndInput();  // they exit side by side
}

// A creator whose first write fails (here: a file size limit) leaves no lock file, so the next
// opener creates a sound one instead of finding a short one for good.
TEST_F(DataDirectoryLocksTest, AFailedFirstWriteLeavesNoLockFileBehind) {
  HelperProcess helper;
  EXPECT_EQ(helper.Ask("fsize 6 dir " + folder_), "ok 1");
  EXPECT_EQ(FileCount(dir_.str()), 0u);
  auto directory = OpenDirectory();
  EXPECT_FALSE(directory->Locks()->NoLocking);
  EXPECT_EQ(LockFileBytes(), (Bytes{1, 0, 0, 0, 4, 0, 0, 0}));
}

// An append that fails part-way leaves the previous list, which the next opener reads and
// extends.
TEST_F(DataDirectoryLocksTest, AFailedAppendLeavesThePreviousListValid) {
  OpenDirectory()->Locks()->GetTableLocks("Clips");
  const std::size_t size = LockFileBytes().size();
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + folder_), "ok 0");
  EXPECT_EQ(helper.Ask("fsize " + std::to_string(size + 3) + " twrite Notes 0"),
            "fail " + std::to_string(LEDRA_WRITEERR));
  EXPECT_EQ(helper.Ask("twrite Clips 1"), "1") << "the helper's list stayed as it was";

  auto directory = OpenDirectory();
  EXPECT_FALSE(directory->Locks()->NoLocking);
  EXPECT_EQ(directory->Locks()->GetTableLocks("Notes").TableId(), 2);
  const Bytes expected = EncodeLockFile(3, {"Clips", "Notes"});
  const Bytes after = LockFileBytes();
  ASSERT_GE(after.size(), expected.size());
  EXPECT_EQ(Bytes(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
}

// Permission bits bind every user but root, so the opener runs as another user.
TEST_F(DataDirectoryLocksTest, ALockFileThisUserCannotWriteMeansNoLocking) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a helper as another user";
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
  OpenDirectory()->Locks()->GetTableLocks("Clips");
  const Bytes before = LockFileBytes();
  ASSERT_EQ(::chmod(dir_.str().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(lock_path_.c_str(), 0644), 0);  // not the read-only attribute: owner writes
  HelperProcess first;
  HelperProcess second;
  for (HelperProcess* helper : {&first, &second}) {
    ASSERT_EQ(helper->Ask("user " + std::to_string(uid) + " " + std::to_string(gid)), "ok");
    EXPECT_EQ(helper->Ask("dir " + folder_), "ok 1");
    EXPECT_EQ(helper->Ask("tread Clips"), "1");
  }
  EXPECT_EQ(LockFileBytes(), before);
  auto directory = OpenDirectory();
  EXPECT_TRUE(directory->Locks()->GetTableLocks("Clips").WriteLock(true))
      << "the readers took no range";
}

TEST_F(DataDirectoryLocksTest, RecordRangesTakenInOneProcessAreRefusedInTheOther) {
  Touch("Clips.dat");
  const TLockLayout data_layout(engine_.DataFileLockTop);
  HelperProcess helper;
  ASSERT_EQ(helper.Ask("open 0 0 " + (dir_ / "Clips.dat")), "ok");
  ASSERT_EQ(helper.Ask(Range("lock", data_layout.RecordLock(5))), "1");

  TEngineFile data(engine_);
  data.FileName = dir_ / "Clips.dat";
  data.Open();
  const std::int64_t max_records = engine_.MaxRecords64;
  EXPECT_FALSE(data.SetRegionLock(true, data_layout.RecordLock(5).Offset, 1));
  EXPECT_TRUE(data.SetRegionLock(true, data_layout.RecordLock(6).Offset, 1));
  const TLockRange all = data_layout.AllRecords(max_records);
  EXPECT_FALSE(data.SetRegionLock(true, all.Offset, all.Length));
  EXPECT_TRUE(data.SetRegionLock(true, data_layout.Semaphore(max_records, 1).Offset, 1));
  EXPECT_EQ(helper.Ask(Range("lock", data_layout.RecordLock(6))), "0");
  EXPECT_TRUE(data.SetRegionLock(false, data_layout.RecordLock(6).Offset, 1));
  EXPECT_EQ(helper.Ask(Range("lock", data_layout.RecordLock(6))), "1");
}

// Permission bits do not stop root, so the file is marked read-only the way the platform reads
// the attribute (no owner write bit): that check holds for every user.
TEST_F(DataDirectoryLocksTest, AReadOnlyLockFileMeansNoLocking) {
  OpenDirectory()->Locks()->GetTableLocks("Clips");
  ASSERT_TRUE(os::SetReadOnly(lock_path_, true));
  const Bytes before = LockFileBytes();
  auto directory = OpenDirectory();
  TDataDirectoryLocks& locks = *directory->Locks();
  EXPECT_TRUE(locks.NoLocking);
  EXPECT_TRUE(directory->ReadOnly);
  TDataTableLocks& entry = locks.GetTableLocks("Notes");
  EXPECT_TRUE(entry.WriteLock(true));
  locks.TransLockAll();
  locks.WriteLockAll();
  EXPECT_EQ(LockFileBytes(), before);

  // No range is held: this process's table of held ranges grants the same ones again.
  TEngineFile probe(engine_);
  probe.FileName = lock_path_;
  probe.Open();
  EXPECT_TRUE(probe.ReadOnlyByAttribute);
  const TLockRange write_all = layout_.WriteAll();
  EXPECT_TRUE(probe.SetRegionLock(true, write_all.Offset, write_all.Length));
  EXPECT_TRUE(probe.SetRegionLock(true, layout_.TransAll().Offset, layout_.TransAll().Length));
  EXPECT_TRUE(probe.SetRegionLock(true, layout_.ContentsWriteRange().Offset, 1));
}

TEST_F(DataDirectoryLocksTest, AFolderWithoutALockFileWorksWithoutLocking) {
  auto directory = std::make_unique<TDataDirectory>(*engine_.CreateSession(),
                                                    dir_ / "missing/", "db");
  EXPECT_TRUE(directory->Locks()->NoLocking);
  EXPECT_TRUE(directory->ReadOnly);
  EXPECT_TRUE(directory->Locks()->GetTableLocks("Clips").ReadLock());
}

TEST_F(DataDirectoryLocksTest, TheInMemoryDatabaseLocksBetweenItsSessions) {
  auto first = std::make_unique<TDataDirectory>(*engine_.CreateSession(), "", "Memory");
  auto second = std::make_unique<TDataDirectory>(*engine_.CreateSession(), "", "Memory");
  EXPECT_FALSE(first->Locks()->NoLocking);
  EXPECT_EQ(second->Locks()->GetTableLocks("Clips").TableId(), 1);
  EXPECT_EQ(first->Locks()->GetTableLocks("Clips").TableId(), 1);
  EXPECT_TRUE(first->Locks()->GetTableLocks("Clips").WriteLock(true));
  EXPECT_EQ(CodeOf([&] { second->Locks()->GetTableLocks("Clips").ReadLock(); }),
            LEDRA_READLOCK);
}

}  // namespace data_directory_locks_test
}  // namespace dbe
