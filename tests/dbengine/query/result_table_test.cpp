// The result table of a canned SELECT: the hidden fields after the result columns (each AVG's
// count, each STDDEV's count and sum, an INTERSECT mark), the grouping's own index, the BLOB
// block size of its source tables, and where its files lie: in memory while small, on disk in
// the private folder once they outgrow the engine's threshold, gone with the statement.
#include <set>
#include <string>
#include <vector>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

class ResultTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.request_live = false;
    db_.CreateTable("t", {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger},
                          {"amount", classlib::ftInteger}},
                    {{"", {1}, true}}, {{"1", "1", "10"}, {"2", "1", "20"}, {"3", "2", "30"}});
  }
  // The result's hidden fields as "name type".
  std::vector<std::string> HiddenFields() {
    std::vector<std::string> fields;
    for (std::int32_t i = 1; i <= db_.result->GetFieldCount(); ++i) {
      const TFieldDescriptor& field = db_.result->GetFieldDescByIndex(i);
      if (field.Hidden) fields.push_back(field.Name + " " + std::to_string(field.DataType));
    }
    return fields;
  }
  // The names of the files in the folder (the database's and the session's private one).
  std::set<std::string> FileNames() const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : db_.TableFiles("")) names.insert(name);
    return names;
  }
  QueryDatabase db_;
};

TEST_F(ResultTableTest, AggregatesAndIntersectKeepTheirPartsInHiddenFields) {
  EXPECT_EQ(db_.Select("SELECT grp, AVG(amount), STDDEV(amount), COUNT(*) FROM t GROUP BY grp"),
            Rows({{"1", "15", "7.07106781186548", "2"}, {"2", "30", "0", "1"}}));
  EXPECT_EQ(HiddenFields(), (std::vector<std::string>{"Sys__Avg__Count5 6",
                                                      "Sys__StdDev__Count6 6",
                                                      "Sys__StdDev__Sum7 7"}));
  EXPECT_EQ(db_.Select("SELECT id FROM t INTERSECT SELECT id FROM t WHERE grp = 1"),
            Rows({{"1"}, {"2"}}));
  EXPECT_EQ(HiddenFields(), (std::vector<std::string>{"Sys__Intersect__Mark2 4"}));
  EXPECT_EQ(db_.Select("SELECT id FROM t UNION SELECT id FROM t"), Rows({{"1"}, {"2"}, {"3"}}));
  EXPECT_TRUE(HiddenFields().empty());
}

TEST_F(ResultTableTest, GroupingHasItsOwnIndex) {
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(*) FROM t GROUP BY grp"), Rows({{"1", "2"}, {"2", "1"}}));
  ASSERT_EQ(db_.result->GetIndexCount(), 1);
  const TIndexDescriptor& group_by = db_.result->GetIndexDesc(1);
  EXPECT_EQ(group_by.Name, "GroupBy");
  EXPECT_FALSE(group_by.Unique);
  EXPECT_EQ(group_by.FieldCount, 1);
  EXPECT_EQ(group_by.FieldNumbers[0], 1);
}

TEST_F(ResultTableTest, BlobBlockSizeIsTheLargestOfItsSources) {
  db_.Change("CREATE TABLE notes (id INTEGER, memo MEMO, PRIMARY KEY (id) BLOB BLOCK SIZE 2048)");
  db_.Change("INSERT INTO notes (id, memo) VALUES (1, 'text')");
  EXPECT_EQ(db_.Select("SELECT t.id, n.memo FROM t, notes n WHERE t.id = n.id"),
            Rows({{"1", "text"}}));
  EXPECT_EQ(db_.result->GetBlobBlockSize(), 2048);
  db_.Select("SELECT id FROM t");
  EXPECT_EQ(db_.result->GetBlobBlockSize(), 512);
}

TEST_F(ResultTableTest, SmallResultLeavesNoFileInThePrivateFolder) {
  const std::set<std::string> before = FileNames();
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(*) FROM t GROUP BY grp"), Rows({{"1", "2"}, {"2", "1"}}));
  EXPECT_EQ(db_.Select("SELECT id, amount FROM t ORDER BY amount DESC"),
            Rows({{"3", "30"}, {"2", "20"}, {"1", "10"}}));
  EXPECT_EQ(FileNames(), before);
}

TEST_F(ResultTableTest, LargeResultMovesToDiskAndKeepsEveryRow) {
  constexpr int kRows = 3000;
  const auto title_of = [](int id) {
    return "title " + std::string(60, static_cast<char>('a' + id % 26)) + std::to_string(id);
  };
  Rows rows;
  Rows newest_first;
  for (int id = 1; id <= kRows; ++id) {
    rows.push_back({std::to_string(id), title_of(id)});
    newest_first.push_back({title_of(kRows + 1 - id), std::to_string(kRows + 1 - id)});
  }
  db_.CreateTable("big", {{"id", classlib::ftInteger}, {"title", classlib::ftString, 80}},
                  {{"", {1}, true}}, rows);
  const std::set<std::string> before = FileNames();
  // Small caches write the result's pages out as it fills, past a small threshold.
  db_.engine.TemporaryFileMemoryBytes = 64 * 1024;
  db_.engine.MaxDataBufferCount = 4;
  db_.engine.MaxIndexBufferCount = 4;
  EXPECT_TRUE(db_.Select("SELECT title, id FROM big ORDER BY id DESC") == newest_first);
  EXPECT_GT(FileNames().size(), before.size()) << "the result stayed in memory";
  db_.statement.reset();
  EXPECT_EQ(FileNames(), before);
}

}  // namespace
}  // namespace dbe::testing
