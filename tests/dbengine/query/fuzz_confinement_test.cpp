// The fuzz steps keep to their database's folder: a statement that names a table in another
// folder, by a path, by folder\table or through LASTAUTOINC, is not run, and a statement whose
// file names come from its text is prepared only.
#include "fuzz_confinement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "definition_fuzz.h"
#include "query_fixture.h"
#include "statement_fuzz.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace dbe::testing {
namespace {

TEST(FuzzConfinementTest, NamesAndTextsWithAPathDelimiterLeaveTheFolder) {
  const struct {
    const char* text;
    bool stays;
  } cases[] = {
      {"SELECT a / 2, c/b FROM t /* a/b */ -- c\\d", true},
      {"SELECT a FROM t WHERE b = 'x' + #47", true},
      {"SELECT * FROM t WHERE b = 'unclosed/", true},
      {"SELECT * FROM \"/tmp/made\"", false},
      {"SELECT * FROM [../made]", false},
      {"DROP TABLE \"sub\\made\"", false},
      {"DROP TABLE sub\\made", false},
      {"SELECT a INTO \"/tmp\"\\made FROM t", false},
      {"SELECT LASTAUTOINC('/tmp/made') FROM t", false},
      {"SELECT a FROM t WHERE b LIKE 'x/%'", false},
      {"EXPORT TABLE t TO 't.txt'", true},
      {"", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(StaysInDatabaseFolder(row.text), row.stays);
  }
}

using FolderBytes = std::map<std::string, std::string>;

// Every file below the folder, by its path inside it, with its bytes.
FolderBytes FolderContents(const std::filesystem::path& folder) {
  FolderBytes contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    contents[name] = entry.is_regular_file()
                         ? testing_support::ReadFileBytes(entry.path().string())
                         : std::string("(folder)");
  }
  return contents;
}

using FuzzStep = std::function<bool(std::unique_ptr<QueryDatabase>&, const std::string&)>;

struct StepCase {
  const char* name;
  std::function<std::unique_ptr<QueryDatabase>()> make;
  FuzzStep step;
};

// Both fuzz steps, each with its own database; the statements reach for a table "made" in
// another folder that holds one, with the lock file its engine left there.
TEST(FuzzConfinementTest, TheFuzzStepsLeaveAnotherFolderUntouched) {
  const auto bytes = [](const std::string& text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
  };
  const StepCase steps[] = {
      {"statement", MakeFuzzDatabase,
       [&](std::unique_ptr<QueryDatabase>& database, const std::string& text) {
         return FuzzStatementOnce(database, bytes(text), text.size());
       }},
      {"definition", MakeDefinitionFuzzDatabase,
       [&](std::unique_ptr<QueryDatabase>& database, const std::string& text) {
         return FuzzDefinitionOnce(database, bytes(text), text.size());
       }},
  };
  for (const StepCase& step : steps) {
    SCOPED_TRACE(step.name);
    testing_support::TempDir outside;
    const std::string folder = outside.str();
    std::unique_ptr<QueryDatabase> database = step.make();
    database->Select("CREATE TABLE \"" + folder + "/made\" (a INTEGER, b VARCHAR(5))");
    database->Select("INSERT INTO \"" + folder + "/made\" (a, b) VALUES (1, 'x')");
    database.reset();  // the session lets go of the other folder
    database = step.make();
    const FolderBytes before = FolderContents(outside.path());
    ASSERT_TRUE(before.contains("made.dat"));
    const std::string made = "\"" + folder + "/made\"";
    const std::vector<std::string> statements = {
        "DROP TABLE " + made,
        "CREATE TABLE \"" + folder + "/new\" (a INTEGER)",
        "CREATE TABLE \"" + folder + "\"\\new (a INTEGER)",
        "SELECT a INTO \"" + folder + "/into\" FROM t",
        "SELECT * FROM " + made,
        "SELECT LASTAUTOINC('" + folder + "/made') FROM t",
        "INSERT INTO " + made + " (a) VALUES (2)",
        "DELETE FROM " + made,
        "EMPTY TABLE " + made,
        "ALTER TABLE " + made + " ADD c INTEGER",
        "CREATE INDEX i ON " + made + " (b)",
        "RENAME TABLE t TO \"" + folder + "/moved\"",
        "EXPORT TABLE t TO '" + folder + "/t.txt'",
    };
    for (const std::string& statement : statements) {
      SCOPED_TRACE(statement);
      EXPECT_TRUE(step.step(database, statement));
      EXPECT_EQ(FolderContents(outside.path()), before);
    }
    // A file name without a folder is the current folder's.
    EXPECT_TRUE(step.step(database, "EXPORT TABLE t TO 'qvn-exported.txt'"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "qvn-exported.txt"));
  }
}

}  // namespace
}  // namespace dbe::testing
