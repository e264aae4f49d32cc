// Folders and tables whose names differ only in letter case are different files to the file
// system, and so different databases and tables to the engine: a statement reaches the one it
// names, whatever else is open.
#include <filesystem>
#include <memory>
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Runs the statement on the directory; the rows of its result.
Rows RunOn(TDataDirectory& directory, const std::string& sql,
           std::unique_ptr<TQueryStatement>& statement) {
  statement = std::make_unique<TQueryStatement>(directory);
  statement->RequestLive = false;
  statement->Prepare(sql);
  TDataCursor* result = nullptr;
  statement->Execute(result);
  return result != nullptr ? ReadRows(*result) : Rows{};
}

TEST(NameCaseTest, FoldersDifferingInCaseAreTwoDatabases) {
  QueryDatabase db;
  const std::filesystem::path upper = db.dir.path() / "Db";
  const std::filesystem::path lower = db.dir.path() / "db";
  std::filesystem::create_directory(upper);
  std::filesystem::create_directory(lower);
  TDataDirectory* first = db.session.OpenDirectory("", upper.string(), 0, false, false);
  TDataDirectory* second = db.session.OpenDirectory("", lower.string(), 0, false, false);
  ASSERT_NE(first, second);
  std::unique_ptr<TQueryStatement> statement;
  RunOn(*second, "CREATE TABLE zz (a INTEGER)", statement);
  RunOn(*second, "INSERT INTO zz (a) VALUES (7)", statement);
  statement.reset();
  EXPECT_TRUE(std::filesystem::exists(lower / "zz.dat"));
  EXPECT_FALSE(std::filesystem::exists(upper / "zz.dat"));
  EXPECT_EQ(RunOn(*second, "SELECT a FROM zz", statement), Rows({{"7"}}));
  statement.reset();
  db.session.CloseDirectory(first, false);
  db.session.CloseDirectory(second, false);
}

TEST(NameCaseTest, TablesDifferingInCaseAreTwoTables) {
  QueryDatabase db;
  db.CreateTable("U", {{"v", classlib::ftString, 10}}, {}, {{"upper"}});
  db.CreateTable("u", {{"v", classlib::ftString, 10}}, {}, {{"lower"}, {"second"}});
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "canned");
    db.request_live = live;
    // The first result keeps its table open while the second statement opens the other.
    std::unique_ptr<TQueryStatement> holder;
    EXPECT_EQ(RunOn(db.directory, "SELECT v FROM U", holder), Rows({{"upper"}}));
    EXPECT_EQ(db.Select("SELECT v FROM u"), Rows({{"lower"}, {"second"}}));
    EXPECT_EQ(db.Change("UPDATE u SET v = 'changed' WHERE v = 'lower'"), 1);
    EXPECT_EQ(db.Change("UPDATE u SET v = 'lower' WHERE v = 'changed'"), 1);
    db.statement.reset();
  }
  EXPECT_EQ(db.Select("SELECT v FROM U"), Rows({{"upper"}}));
}

}  // namespace
}  // namespace dbe::testing
