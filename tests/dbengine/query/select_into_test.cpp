// SELECT ... INTO: the result rows become a permanent table, in the statement's database or in
// the folder the name gives, which outlives the statement.
#include <filesystem>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/error_code_of.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

class SelectIntoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.CreateTable("t", {{"id", classlib::ftInteger}, {"sm", classlib::ftSmallint}},
                    {{"", {1}, true}}, {{"1", "5"}, {"2", "7"}, {"3", "9"}});
  }
  QueryDatabase db_;
};

TEST_F(SelectIntoTest, ResultBecomesATableOfTheDatabase) {
  EXPECT_EQ(db_.Select("SELECT id, sm INTO kept FROM t WHERE sm > 5"),
            (Rows{{"2", "7"}, {"3", "9"}}));
  // However small, the INTO table has its files on disk while the statement holds it.
  EXPECT_TRUE(std::filesystem::exists(db_.dir.path() / "kept.dat"));
  EXPECT_TRUE(std::filesystem::exists(db_.dir.path() / "kept.idx"));
  db_.statement.reset();
  EXPECT_TRUE(std::filesystem::exists(db_.dir.path() / "kept.dat"));
  EXPECT_EQ(db_.Select("SELECT sm, id FROM kept"), (Rows{{"7", "2"}, {"9", "3"}}));
}

TEST_F(SelectIntoTest, NameWithAFolderPutsTheTableThere) {
  testing_support::TempDir other;
  const std::string name = "\"" + other.str() + "/copy\"";
  db_.Select("SELECT id INTO " + name + " FROM t WHERE id <> 2");
  db_.statement.reset();
  EXPECT_TRUE(std::filesystem::exists(other.path() / "copy.dat"));
  EXPECT_FALSE(std::filesystem::exists(db_.dir.path() / "copy.dat"));
  EXPECT_EQ(db_.Select("SELECT id FROM " + name), (Rows{{"1"}, {"3"}}));
  db_.statement.reset();
}

// An INTO table that is there already stays as it was: the statement fails with the engine's
// table-exists error.
TEST_F(SelectIntoTest, ExistingTableIsNeitherReplacedNorChanged) {
  db_.CreateTable("keep", {{"note", classlib::ftString, 20}}, {}, {{"precious"}});
  const QueryDatabase::Files before = db_.TableFiles("keep");
  EXPECT_EQ(CodeOf([&] { db_.Select("SELECT id INTO keep FROM t"); }), LEDRA_TABLEEXISTS);
  db_.statement.reset();
  EXPECT_EQ(db_.TableFiles("keep"), before);
  EXPECT_EQ(db_.Select("SELECT note FROM keep"), (Rows{{"precious"}}));
}

// An encrypted result needs no password in the session beforehand: the statement's own is in
// force while the table is made, and the session is as it was afterwards. The INTO table then
// opens only with that password.
TEST_F(SelectIntoTest, EncryptedResultsTakeTheStatementsPassword) {
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "asked live" : "canned");
    db_.request_live = live;
    EXPECT_EQ(db_.Select("SELECT id FROM t WHERE sm > 5 ENCRYPTED WITH 'pw'"),
              (Rows{{"2"}, {"3"}}));
    EXPECT_FALSE(db_.session.PasswordExists("pw"));
  }
  EXPECT_EQ(db_.Select("SELECT id, sm INTO secret FROM t WHERE sm < 9 ENCRYPTED WITH 'pw'"),
            (Rows{{"1", "5"}, {"2", "7"}}));
  EXPECT_FALSE(db_.session.PasswordExists("pw"));
  db_.statement.reset();
  EXPECT_NE(CodeOf([&] { db_.Select("SELECT id FROM secret"); }), 0);
  db_.session.AddPassword("pw");
  EXPECT_EQ(db_.Select("SELECT id FROM secret"), (Rows{{"1"}, {"2"}}));
  db_.statement.reset();
  db_.session.RemovePassword("pw");
}

}  // namespace
}  // namespace dbe::testing
