// In a database server's session a statement names databases, never folders: the server says
// where each database lives and what its user may do there, and each statement kind is checked
// for the right it needs on the database it reads or writes (SELECT ... INTO the right to create
// a table there); a refusal leaves nothing made or changed.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/error_code_of.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr std::uint32_t kAllRights = 0x7FF;
constexpr std::uint32_t kReadInsertCreate = 0x13;
constexpr std::uint32_t kReadOnly = 0x1;

class ServerRightsTest : public ::testing::Test {
 protected:
  ServerRightsTest() {
    db_.CreateTable("t", {{"id", classlib::ftInteger}}, {{"", {1}, true}}, {{"1"}, {"2"}});
    folders_["db"] = db_.dir.str() + "/";
    folders_["Archive"] = archive_.str() + "/";
    folders_["Vault"] = vault_.str() + "/";
    db_.engine.IsServer = true;
    db_.session.SetDatabaseDirectoryCallback(this, &Folder);
    db_.session.SetDatabaseRightsCallback(this, &Rights);
    db_.session.SetRightCheckCallback(this, &Check);
  }
  ~ServerRightsTest() override {
    db_.statement.reset();
    db_.engine.IsServer = false;
  }

  static void Folder(void* self, const std::string& name, std::string& folder) {
    const auto& folders = static_cast<ServerRightsTest*>(self)->folders_;
    if (const auto it = folders.find(name); it != folders.end()) folder = it->second;
  }
  // The user may do anything in its own database, read, insert and create in the archive, and
  // only read in the vault.
  static void Rights(void*, const std::string& name, std::uint32_t& rights) {
    rights = name == "Archive" ? kReadInsertCreate : name == "Vault" ? kReadOnly : kAllRights;
  }
  static void Check(void* self, TDataDirectory& directory, std::uint8_t kind) {
    auto& test = *static_cast<ServerRightsTest*>(self);
    test.checks_.push_back(directory.Name() + " " + std::to_string(kind));
    if ((directory.Rights & (1u << kind)) == 0) {
      test.db_.engine.RaiseError(LEDRA_NOTSUFFTABLERIGHTS, {.DatabaseName = directory.Name()});
    }
  }

  QueryDatabase db_;
  testing_support::TempDir archive_;
  testing_support::TempDir vault_;
  std::map<std::string, std::string> folders_;
  std::vector<std::string> checks_;
};

TEST_F(ServerRightsTest, EachStatementKindIsCheckedForItsRightOnTheNamedDatabase) {
  EXPECT_EQ(db_.Select("SELECT id INTO \"Archive/copy\" FROM t"), (Rows{{"1"}, {"2"}}));
  db_.statement.reset();
  EXPECT_TRUE(std::filesystem::exists(archive_.path() / "copy.dat"));
  EXPECT_FALSE(std::filesystem::exists(db_.dir.path() / "copy.dat"));
  EXPECT_EQ(checks_, (std::vector<std::string>{"db 0", "Archive 4"}));
  struct Case {
    const char* sql;
    const char* check;  // the last right asked for
    bool allowed;
  } const cases[] = {
      {"SELECT id FROM \"Archive/copy\"", "Archive 0", true},
      {"INSERT INTO \"Archive/copy\" (id) VALUES (3)", "Archive 1", true},
      {"UPDATE \"Archive/copy\" SET id = 4 WHERE id = 3", "Archive 2", false},
      {"DELETE FROM \"Archive/copy\"", "Archive 3", false},
      {"EMPTY TABLE \"Archive/copy\"", "Archive 3", false},
      {"CREATE TABLE \"Vault/made\" (id INTEGER)", "Vault 4", false},
      {"SELECT id INTO \"Vault/copy\" FROM t", "Vault 4", false},
      {"CREATE INDEX ById ON \"Archive/copy\" (id)", "Archive 4", true},
      {"ALTER TABLE \"Archive/copy\" ADD COLUMN x INTEGER", "Archive 5", false},
      {"DROP TABLE \"Archive/copy\"", "Archive 6", false},
      {"RENAME TABLE \"Archive/copy\" TO other", "Archive 7", false},
      {"OPTIMIZE TABLE \"Archive/copy\"", "Archive 8", false},
      {"UPDATE t SET id = id + 10 WHERE id = 2", "db 2", true},
      {"CREATE TABLE made (id INTEGER)", "db 4", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    checks_.clear();
    const TErrorCode code = CodeOf([&] { db_.Change(row.sql); });
    db_.statement.reset();
    EXPECT_EQ(code, row.allowed ? TErrorCode{0} : LEDRA_NOTSUFFTABLERIGHTS);
    ASSERT_FALSE(checks_.empty());
    EXPECT_EQ(checks_.back(), row.check);
  }
  // Only what was allowed happened.
  EXPECT_EQ(db_.Select("SELECT id FROM \"Archive/copy\""), (Rows{{"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(db_.Select("SELECT id FROM t"), (Rows{{"1"}, {"12"}}));
  db_.statement.reset();
  EXPECT_FALSE(std::filesystem::exists(vault_.path() / "made.dat"));
  EXPECT_FALSE(std::filesystem::exists(vault_.path() / "copy.dat"));
  EXPECT_TRUE(std::filesystem::exists(db_.dir.path() / "made.dat"));
}

// The rights the server gave are kept with the database's directory.
TEST_F(ServerRightsTest, TheDirectoryKeepsTheUsersRights) {
  db_.Select("SELECT id INTO \"Archive/copy\" FROM t");
  const auto& directories = db_.session.Directories();
  const auto archive = std::ranges::find_if(
      directories, [](const auto& directory) { return directory->Name() == "Archive"; });
  ASSERT_NE(archive, directories.end());
  EXPECT_EQ((*archive)->Rights, kReadInsertCreate);
}

}  // namespace
}  // namespace dbe::testing
