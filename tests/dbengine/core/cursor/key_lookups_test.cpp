// Lookups by key for the query language and the filter optimizer's marking walk, over a table
// of groups and names whose indexes span several leaves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page.h"
#include "cursor_record_values.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace key_lookups_test {

using Bytes = std::vector<std::uint8_t>;

// Fields and secondary indexes are numbered from 1 in the order the constructor lists them, and
// index 0 is the primary one. Reordering either list means changing these constants.
constexpr std::uint16_t kGroup = 1;
constexpr std::uint16_t kName = 2;
constexpr std::int32_t kByGroup = 1;  // Group, Name; not unique
constexpr std::int32_t kByName = 2;   // Name; unique
constexpr std::int32_t kRows = 300;

class KeyLookupsTest : public DiskDirectoryTest {
 protected:
  KeyLookupsTest() {
    TTableDefinition definition;
    // A small page makes 300 rows fill several leaves. With a single leaf the marking test would
    // have no link to follow.
    definition.IndexPageSize = 1024;
    definition.Fields = {table_fixtures::Field("Group", classlib::ftInteger, 0),
                         table_fixtures::Field("Name", classlib::ftString, 10)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
    definition.SecondaryIndexes = {Index("ByGroup", {kGroup, kName}, 0, false),
                                   Index("ByName", {kName}, 0, true)};
    TDataCursor creator(directory_);
    creator.SetTableName("Rows");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    // Row i has group (i % 10) * 2 and name n(100 + i), so i = 2 gives group 4 with n102 and i =
    // 12 gives group 4 with n112. The names all have three digits, so text order equals number
    // order, and none repeats, as the unique ByName index demands.
    cursor_.Open("Rows", true);
    // Groups 0, 2, 4, ... 18 (no odd group), 30 names each.
    for (std::int32_t i = 0; i < kRows; ++i) Append((i % 10) * 2, "n" + std::to_string(100 + i));
  }

  Bytes Values(std::int32_t group, const std::string& name) {
    return NameAndNumberRecord(cursor_, kName, name, kGroup, group);
  }
  void Append(std::int32_t group, const std::string& name) {
    Bytes record = Values(group, name);
    cursor_.AppendRecord(record, false, true, false, false, false);
  }
  std::string Name(const Bytes& record) { return GetText(cursor_, record, kName, 10); }
  std::int32_t Group(const Bytes& record) { return GetInt(cursor_, record, kGroup); }
  // Goes down from the root through reference 1, the lowest child, until a page has a leaf type,
  // and returns that page's number. A root that is itself a leaf is returned at once.
  std::int32_t LeftmostLeaf(std::int32_t index) {
    TIndexFile& file = cursor_.Table()->IndexFile();
    std::int32_t number = file.GetRootPage(index);
    for (;;) {
      TIndexPageHandle page(file, static_cast<std::uint8_t>(index), number);
      if (IsLeafPageType(page->PageType())) return number;
      number = page->GetReference(1);
    }
  }

  // The base class is built first and destroyed last, so directory_ outlives the cursor that
  // refers to it.
  TDataCursor cursor_{directory_};
};

TEST_F(KeyLookupsTest, FindRecordByKeyFindsByTheFieldValuesOfTheActiveIndex) {
  // n099 lies just below the lowest name, n100. The last case asks for an existing name under
  // group 5, which has no rows, because both fields of ByGroup must match.
  struct Case {
    const char* name;
    std::int32_t index;
    std::int32_t group;
    const char* key_name;
    bool found;
  } cases[] = {
      {"unique index, present", kByName, 0, "n250", true},
      {"unique index, absent", kByName, 0, "n099", false},
      {"not unique: found whatever its RecordID", kByGroup, 4, "n102", true},
      {"not unique, absent", kByGroup, 5, "n102", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    cursor_.SetIndexNumber(row.index);
    cursor_.SetToRecordNumber(7);
    const std::int32_t before = cursor_.GetRecordNumber();
    // 0xEE marks the buffer as untouched: a lookup that finds nothing must leave the first byte as
    // it is.
    Bytes output(static_cast<std::size_t>(cursor_.GetRecordSize()), 0xEE);
    EXPECT_EQ(cursor_.FindRecordByKey(Values(row.group, row.key_name), output), row.found);
    if (row.found) {
      EXPECT_EQ(Name(output), row.key_name);
      EXPECT_EQ(Name(cursor_.CurrentRecord()), row.key_name);
    } else {
      EXPECT_EQ(cursor_.GetRecordNumber(), before);  // left where it stood
      EXPECT_EQ(output[0], 0xEE);
    }
  }
}

TEST_F(KeyLookupsTest, FindKeyPartialStandsWhereTheValuesWouldFall) {
  cursor_.SetIndexNumber(kByGroup);
  struct Case {
    const char* name;
    std::int32_t group;
    const char* key_name;
    std::int32_t field_count;
    // Ranks count from 1 in ByGroup order. Groups 0 and 2 take 1 to 60, so group 4 begins at 61
    // and group 6 at 91. n1025 sorts after n102 and before n112, hence 62. Where field_count is 1
    // the name takes no part, so zzz does not push the position past the group.
    std::int32_t record_number;  // where the cursor then stands
    bool eof;
  } cases[] = {
      {"first of a group", 4, "zzz", 1, 61, false},
      {"a missing group: the next one's first", 5, "", 1, 91, false},
      {"past every group: the last record", 19, "", 1, kRows, false},
      {"full key between two: the larger", 4, "n1025", 2, 62, false},
      {"full key equal: on it", 4, "n112", 2, 62, false},
      {"full key below all", -1, "a", 2, 1, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    cursor_.FindKeyPartial(Values(row.group, row.key_name), row.field_count);
    EXPECT_EQ(cursor_.GetRecordNumber(), row.record_number);
    EXPECT_EQ(cursor_.Eof(), row.eof);
  }
  // Group 4 holds n102 (rank 61), n112, ... in name order.
  cursor_.SetToRecordNumber(62);
  EXPECT_EQ(Name(cursor_.CurrentRecord()), "n112");
}

TEST_F(KeyLookupsTest, MarkingFollowsTheLeafLinksUpToTheEndKey) {
  cursor_.SetIndexNumber(kByGroup);
  const std::int32_t first_leaf = LeftmostLeaf(kByGroup);
  // The end key: every record of the groups up to 6.
  Bytes end_key(static_cast<std::size_t>(cursor_.GetKeySize()), 0);
  cursor_.BuildKey(Values(6, ""), end_key);
  const std::int32_t group_bytes = 5;
  // Raises the bytes after the group's 5 to the highest value, so the key sorts after each name of
  // group 6 and still before group 8.
  cursor_.FillKeyHighest(end_key, group_bytes);

  TDataBitmap bitmap;
  // Bits are numbered by physical record number, so the bitmap is sized by slots.
  bitmap.SetBitCount(cursor_.GetRecordSlotCount());
  EXPECT_TRUE(cursor_.MarkRecordsUpToKey(first_leaf, 1, bitmap, end_key.data(),
                                         cursor_.GetKeySize()));
  std::set<std::int32_t> expected;
  // The expected set comes from a scan by another index and a plain test of the group, so it does
  // not depend on the leaf links under test.
  cursor_.SetIndexNumber(0);
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  while (cursor_.GetNextRecord(record) == 0) {
    if (Group(record) <= 6) expected.insert(cursor_.GetPhysicalRecordNumber());
  }
  std::set<std::int32_t> marked;
  for (std::int32_t n = 1; n <= bitmap.Count(); ++n) {
    if (bitmap.IsSet(n)) marked.insert(n);
  }
  EXPECT_EQ(marked, expected);
  // Groups 0, 2, 4 and 6 with 30 rows each.
  EXPECT_EQ(marked.size(), 120u);

  // Starting at the third entry leaves out the first two.
  TDataBitmap from_third;
  from_third.SetBitCount(cursor_.GetRecordSlotCount());
  // The scan above left index 0 active, and GetKeySize answers for the active index, so ByGroup
  // has to be selected again.
  cursor_.SetIndexNumber(kByGroup);
  EXPECT_TRUE(cursor_.MarkRecordsUpToKey(first_leaf, 3, from_third, end_key.data(),
                                         cursor_.GetKeySize()));
  EXPECT_EQ(from_third.CountSet(), 118);

  // A damaged link that leads back to the first leaf: a corruption error, not an endless walk.
  TIndexFile& file = cursor_.Table()->IndexFile();
  std::int32_t last_leaf = first_leaf;
  for (;;) {
    TIndexPageHandle page(file, kByGroup, last_leaf);
    if (page->NextPage() == 0) break;
    last_leaf = page->NextPage();
  }
  {
    TIndexPageHandle page(file, kByGroup, last_leaf);
    page->SetNextPage(first_leaf);
  }
  // Filled from byte 0, this key lies above every entry, so the walk cannot stop by key and must
  // reach the altered link. The earlier end key would stop it at group 8.
  Bytes highest(end_key.size(), 0);
  cursor_.FillKeyHighest(highest, 0);
  EXPECT_EQ(CodeOf([&] {
              cursor_.MarkRecordsUpToKey(first_leaf, 1, bitmap, highest.data(),
                                         cursor_.GetKeySize());
            }),
            LEDRA_INDEXCORRUPT);
  // Puts the end of the chain back before the fixture closes the table.
  TIndexPageHandle page(file, kByGroup, last_leaf);
  page->SetNextPage(0);
}

}  // namespace key_lookups_test
}  // namespace dbe
