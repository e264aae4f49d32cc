// The database component: names and folders, connecting, transactions with their messages,
// backup and restore of two tables.
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/engine_error.h"

namespace dbc {
namespace {

// Names the database and sets its folder but leaves it closed, because several tests check what
// happens before Open.
class DatabaseTest : public ComponentTest {
 protected:
  DatabaseTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
  }

  TLEDRADatabase database_;
};

TEST_F(DatabaseTest, ConnectsToTheFolderThroughTheDefaultSession) {
  EXPECT_EQ(database_.Session(), GetDefaultSession());
  EXPECT_EQ(database_.SessionName(), "Default");
  database_.Open();
  EXPECT_TRUE(database_.Connected());
  // Nobody activated the session; opening the database did.
  EXPECT_TRUE(GetDefaultSession()->Active());
  EXPECT_EQ(database_.Handle()->GetPath(), folder_.str());
  EXPECT_EQ(database_.Handle()->Name(), "Clips");
  database_.Close();
  EXPECT_FALSE(database_.Connected());
}

TEST_F(DatabaseTest, NamesAndFolders) {
  TLEDRADatabase other;
  EXPECT_EQ(ErrorOf([&] { other.SetDatabaseName("/home/u/Clips"); }),
            "Database name '/home/u/Clips' is not valid");
  // "clips" collides with the fixture's "Clips", so names are compared without regard to case.
  EXPECT_EQ(ErrorOf([&] { other.SetDatabaseName("clips"); }),
            "Database name 'clips' already exists");
  // Both refused names above left the database unnamed, which is why Open complains about a
  // missing name.
  EXPECT_EQ(ErrorOf([&] { other.Open(); }), "Database name is missing");
  // Backslashes become slashes and trailing separators go, even a doubled one as in "/tmp/x//".
  other.SetDirectory("C:\\Data\\Clips\\");
  EXPECT_EQ(other.Directory(), "C:/Data/Clips");
  other.SetDirectory("/tmp/x//");
  EXPECT_EQ(other.Directory(), "/tmp/x");
  // Once marked temporary, the database accepts the same path as a name that was refused above.
  other.MarkTemporary();
  other.SetDatabaseName("/home/u/Clips");
  EXPECT_EQ(other.DatabaseName(), "/home/u/Clips");
  database_.Open();
  // The folder and the session are fixed while the database is open, so both setters refuse.
  EXPECT_EQ(ErrorOf([&] { database_.SetDirectory("/elsewhere"); }),
            "Cannot perform this operation on an open database");
  EXPECT_EQ(ErrorOf([&] { database_.SetSessionName("Nope"); }),
            "Cannot perform this operation on an open database");
}

TEST_F(DatabaseTest, AMissingFolderIsAnEngineError) {
  database_.SetDirectory(folder_ / "missing");
  try {
    database_.Open();
    ADD_FAILURE() << "no error";
  } catch (const dbe::ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), 11010);
    // For this error the table name field carries the folder that could not be found.
    EXPECT_EQ(error.ErrorTableName(), folder_ / "missing");
  }
  EXPECT_FALSE(database_.Connected());
}

TEST_F(DatabaseTest, KeepConnectionOffClosesAnUnusedDatabase) {
  database_.Open();
  // No dataset is using the database, so switching the flag off closes it at once instead of
  // waiting for a last user to leave.
  database_.SetKeepConnection(false);
  EXPECT_FALSE(database_.Connected());
}

TEST_F(DatabaseTest, TransactionMessages) {
  // On a closed database the closed state is reported, not the missing transaction.
  EXPECT_EQ(ErrorOf([&] { database_.Commit(); }),
            "Cannot perform this operation on a closed database");
  database_.Open();
  CreateTitleTable(database_, "ClipTable", "clip", 1);
  EXPECT_EQ(ErrorOf([&] { database_.Commit(); }), "Database 'Clips' has no active transaction");
  EXPECT_EQ(ErrorOf([&] { database_.Rollback(); }), "Database 'Clips' has no active transaction");
  // The handlers are attached after the failed calls above. The second StartTransaction fails with
  // them in place, and the expected list shows a single "start" for that transaction, so a refused
  // start raises no event.
  std::vector<std::string> events;
  database_.OnStartTransaction = [&](classlib::TComponent&) { events.push_back("start"); };
  database_.OnCommit = [&](classlib::TComponent&) { events.push_back("commit"); };
  database_.OnRollback = [&](classlib::TComponent&) { events.push_back("rollback"); };
  database_.StartTransaction();
  EXPECT_TRUE(database_.InTransaction());
  EXPECT_EQ(ErrorOf([&] { database_.StartTransaction(); }),
            "Database 'Clips' already has an active transaction");
  database_.Commit();
  EXPECT_FALSE(database_.InTransaction());
  database_.StartTransaction({"ClipTable"});
  database_.Rollback();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "commit", "start", "rollback"}));
}

TEST_F(DatabaseTest, RolledBackRowsAreGone) {
  database_.Open();
  CreateTitleTable(database_, "ClipTable", "clip", 2);
  database_.StartTransaction();
  // The helper opens a cursor of its own on the same database handle, so its deletion belongs to
  // the running transaction and the rollback undoes it.
  DeleteTitle(database_, "ClipTable", "clip 1");
  EXPECT_EQ(ReadTitles(database_, "ClipTable"), std::vector<std::string>{"clip 2"});
  database_.Rollback();
  EXPECT_EQ(ReadTitles(database_, "ClipTable"), (std::vector<std::string>{"clip 1", "clip 2"}));
}

TEST_F(DatabaseTest, BackupThenRestoreOfTwoTablesGivesEqualRows) {
  database_.Open();
  CreateTitleTable(database_, "ClipTable", "clip", 30);
  CreateTitleTable(database_, "GroupTable", "group", 4);
  // Snapshots taken before the backup, to be compared with the rows after the restore.
  const std::vector<std::string> clips = ReadTitles(database_, "ClipTable");
  const std::vector<std::string> groups = ReadTitles(database_, "GroupTable");
  std::vector<std::string> log;
  int progress_reports = 0;
  database_.OnBackupLog = [&](classlib::TComponent&, const std::string& line) {
    log.push_back(line);
  };
  database_.OnBackupProgress = [&](classlib::TComponent&, const std::string&, std::uint16_t percent) {
    EXPECT_LE(percent, 100);
    ++progress_reports;
  };
  // A second temporary folder keeps the backup file apart from the database's own files.
  testing_support::TempDir backups;
  const std::string file = backups / "daily.bak";
  ASSERT_TRUE(database_.Backup(file, "Daily Backup for 2026-12-14", 6, {"ClipTable", "GroupTable"}));
  EXPECT_GT(progress_reports, 0);
  EXPECT_FALSE(log.empty());

  // Changes both tables after the backup, so that a restore which skipped one of them would be
  // noticed.
  DeleteTitle(database_, "ClipTable", "clip 7");
  DeleteTitle(database_, "GroupTable", "group 2");
  // Makes sure the deletion took effect; otherwise the equality checks below could pass without
  // any restoring.
  ASSERT_NE(ReadTitles(database_, "ClipTable"), clips);
  ASSERT_TRUE(database_.Restore(file, {"ClipTable", "GroupTable"}));
  EXPECT_EQ(ReadTitles(database_, "ClipTable"), clips);
  EXPECT_EQ(ReadTitles(database_, "GroupTable"), groups);
}

TEST_F(DatabaseTest, ABadBackupFileFailsTheRestore) {
  database_.Open();
  CreateTitleTable(database_, "ClipTable", "clip", 3);
  std::vector<std::string> log;
  database_.OnRestoreLog = [&](classlib::TComponent&, const std::string& line) {
    log.push_back(line);
  };
  // A missing file is reported by a false result and a log line, not by an exception, and the
  // three existing rows stay.
  EXPECT_FALSE(database_.Restore(folder_ / "missing.bak", {"ClipTable"}));
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(ReadTitles(database_, "ClipTable").size(), 3u);
  // Closing succeeds inside the call, so the captured message comes from Backup, which raises an
  // error on a closed database instead of returning false.
  EXPECT_EQ(ErrorOf([&] {
              database_.Close();
              database_.Backup(folder_ / "x.bak", "", 0, {"ClipTable"});
            }),
            "Cannot perform this operation on a closed database");
}

TEST_F(DatabaseTest, ADatabaseOfAnotherSessionFollowsIt) {
  // Held by pointer so that the session can be destroyed while the database still refers to it.
  auto session = std::make_unique<TLEDRASession>();
  session->SetSessionName("Work");
  // Finds the session named "Work", so session names are matched without regard to case as well.
  database_.SetSessionName("work");
  EXPECT_EQ(database_.Session(), session.get());
  database_.Open();
  EXPECT_TRUE(session->Active());
  // Destroying the session closes its database and hands it back to the default session, leaving
  // no dangling pointer.
  session.reset();
  EXPECT_FALSE(database_.Connected());
  EXPECT_EQ(database_.Session(), GetDefaultSession());
  // Both calls run in one lambda, so the first error ends it and gives the message.
  EXPECT_EQ(ErrorOf([&] { database_.SetSessionName("Nope"); database_.Open(); }),
            "Session name 'Nope' is not valid");
}

}  // namespace
}  // namespace dbc
