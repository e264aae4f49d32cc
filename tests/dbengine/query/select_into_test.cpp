// SELECT ... INTO: the result rows become a permanent table, in the statement's database or in
// the folder the name gives, which outlives the statement.
#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace dbe::testing
