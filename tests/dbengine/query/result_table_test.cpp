// The result table of a canned SELECT: the hidden fields after the result columns (each AVG's
// count, each STDDEV's count and sum, an INTERSECT mark), the grouping's own index, and the
// BLOB block size of its source tables.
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

}  // namespace
}  // namespace dbe::testing
