// A cursor keeping in step with what changes under it: a stored index definition, fields
// renumbered after some were removed, and the table's caches dropped and read again.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page.h"
#include "cursor_record_values.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace table_state_upkeep_test {

using Bytes = std::vector<std::uint8_t>;

// Field numbers count from 1 and index numbers from 0: index 0 is the primary one, so kByRank is
// the first secondary index.
constexpr std::uint16_t kName = 1;
constexpr std::uint16_t kRank = 2;
constexpr std::int32_t kByRank = 1;

class TableStateUpkeepTest : public DiskDirectoryTest {
 protected:
  // The creating cursor makes the table, then cursor_ opens it and appends 200 rows. Their names,
  // i1000 to i1199, have equal length, so they sort in append order. The ranks run 0 to 8 and
  // repeat: 0 and 1 occur 23 times, the others 22 times.
  TableStateUpkeepTest() {
    TTableDefinition definition;
    definition.IndexPageSize = 1024;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 10),
                         table_fixtures::Field("Rank", classlib::ftInteger, 0)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = Index("", {kName}, 0, true);
    definition.SecondaryIndexes = {Index("ByRank", {kRank}, 0, false)};
    definition.TextIndex = Index(kTextIndexName, {kName}, 0, false);
    TDataCursor creator(directory_);
    creator.SetTableName("Items");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    Reopen();
    for (std::int32_t i = 0; i < 200; ++i) Append("i" + std::to_string(1000 + i), i % 9);
  }

  void Reopen() {
    cursor_.Close();
    cursor_.Open("Items", true);
  }
  void Append(const std::string& name, std::int32_t rank) {
    Bytes record = NameAndNumberRecord(cursor_, kName, name, kRank, rank);
    cursor_.AppendRecord(record, false, true, false, false, false);
  }
  std::string Name(const Bytes& record) { return GetText(cursor_, record, kName, 10); }
  // Asked of the cursor at each call, so no reference to the index file is kept across Reopen.
  TIndexFile& IndexFile() { return cursor_.Table()->IndexFile(); }

  // Checks the tree from its root page, then walks the index and rebuilds each record's key to
  // look up its entry. It makes the index the active one and leaves the cursor at the walk's end,
  // so a test that needs a position must set it again.
  void ExpectIndexSound(std::int32_t index) {
    cursor_.SetIndexNumber(index);
    const std::int32_t count = cursor_.GetTableRecordCount();
    EXPECT_TRUE(cursor_.VerifyIndexPage(IndexFile().GetRootPage(index), nullptr, count));
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    // Sized after SetIndexNumber, since the key's length depends on the active index.
    Bytes key(static_cast<std::size_t>(cursor_.GetKeySize()));
    std::int32_t seen = 0;
    while (cursor_.GetNextRecord(record) == 0) {
      cursor_.BuildKey(record, key);
      EXPECT_TRUE(cursor_.VerifyKeyEntry(key.data(), cursor_.GetPhysicalRecordNumber()));
      ++seen;
    }
    // A walk that skips rows or meets some twice shows up here even if each key it met was found.
    EXPECT_EQ(seen, count);
  }

  TDataCursor cursor_{directory_};
};

TEST_F(TableStateUpkeepTest, ReloadingDropsCachedChangesAndKeepsThePosition) {
  // The appended rows must be in the files first, because the reload below drops the caches and
  // reads the files again.
  cursor_.FlushBuffers(true, false, true, true, false);
  cursor_.SetIndexNumber(kByRank);
  // Ranks 0 and 1 fill numbers 1 to 46, so 57 falls among the 22 rows of rank 2. The rank can't
  // tell which of them it is, so the name is kept for the comparison.
  cursor_.SetToRecordNumber(57);
  const std::string name = Name(cursor_.CurrentRecord());
  // Changes only in the cache: a leaf entry's reference and a definition's name.
  {
    TIndexPageHandle root(IndexFile(), 0, IndexFile().GetRootPage(0));
    std::int32_t number = root.Number();
    // One step down reaches a leaf in a tree of at most two levels; a root that is itself a leaf
    // is used directly.
    if (IsInnerPageType(root->PageType())) number = root->GetReference(1);
    TIndexPageHandle leaf(IndexFile(), 0, number);
    // With 200 rows no record has number 9999, so the check of index 0 after the reload would fail
    // if this entry survived.
    leaf->SetReference(1, 9999);
  }
  TIndexDescriptor renamed = IndexFile().GetIndexDescriptor(kByRank);
  renamed.Name = "Changed";
  IndexFile().UpdateIndexDescriptor(kByRank, renamed);

  cursor_.ReloadTableState(true, true, true);
  EXPECT_EQ(IndexFile().GetIndexDescriptor(kByRank).Name, "ByRank");
  EXPECT_EQ(cursor_.ActiveIndex(), kByRank);
  EXPECT_EQ(cursor_.GetRecordNumber(), 57);
  EXPECT_EQ(Name(cursor_.CurrentRecord()), name);
  ExpectIndexSound(0);

  // Without the definitions the position is kept as well.
  cursor_.SetToRecordNumber(12);
  // The check above left index 0 active, so number 12 now counts in name order.
  cursor_.ReloadTableState(false, true, false);
  EXPECT_EQ(cursor_.GetRecordNumber(), 12);
}

TEST_F(TableStateUpkeepTest, AStoredDefinitionStartsAnEmptyTreeOnTheFreedPages) {
  cursor_.SetIndexNumber(kByRank);
  TIndexDescriptor descending = IndexFile().GetIndexDescriptor(kByRank);
  descending.DescendingFields[0] = true;
  descending.Name = "ByRankDown";
  // Taken while the tree is still full, to compare with the count after the rebuild.
  const std::int32_t pages = cursor_.GetIndexPageCount();
  cursor_.StoreIndexDefinition(kByRank, descending);
  EXPECT_EQ(IndexFile().GetRootPage(kByRank), 0);
  EXPECT_EQ(cursor_.ActiveIndexName(), "ByRankDown");
  EXPECT_EQ(cursor_.GetRecordCount(), 0);  // the cursor's copy follows the empty tree
  EXPECT_NE(IndexFile().Header().FirstFreePage, 0);

  // The stored image form takes the same definition; rebuilding fills the tree again without
  // new pages.
  std::array<std::uint8_t, kIndexDescriptorBytes> image{};
  EncodeIndexDescriptor(descending, image);
  // This second store meets an index whose root is already 0, so it also covers replacing the
  // definition of an empty tree.
  cursor_.StoreIndexDefinition(kByRank,
                               std::span<const std::uint8_t, kIndexDescriptorBytes>(image));
  EXPECT_EQ(IndexFile().GetIndexDescriptor(kByRank).Name, "ByRankDown");
  EXPECT_TRUE(IndexFile().GetIndexDescriptor(kByRank).DescendingFields[0]);
  std::vector<std::pair<std::int32_t, Bytes>> records;
  // ByRank holds no keys at this point, so the rows are gathered through the primary index, each
  // with the physical number its new key must refer to.
  cursor_.SetIndexNumber(0);
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  while (cursor_.GetNextRecord(record) == 0) {
    records.emplace_back(cursor_.GetPhysicalRecordNumber(), record);
  }
  // Must come before the key buffer is sized and filled: GetKeySize, BuildKey and InsertKey work
  // on the active index.
  cursor_.SelectIndex(kByRank);
  Bytes key(static_cast<std::size_t>(cursor_.GetKeySize()));
  for (const auto& [slot, stored] : records) {
    cursor_.BuildKey(stored, key);
    cursor_.InsertKey(key.data(), slot);
  }
  // An equal count means the rebuilt tree took its pages from the free list and did not lengthen
  // the file.
  EXPECT_EQ(cursor_.GetIndexPageCount(), pages);
  ExpectIndexSound(kByRank);
  cursor_.SetToRecordNumber(1);
  EXPECT_EQ(GetInt(cursor_, cursor_.CurrentRecord(), kRank), 8);  // the highest rank first

  // The table has indexes 0 and 1, so 2 is the first number out of range.
  EXPECT_EQ(CodeOf([&] { cursor_.StoreIndexDefinition(2, descending); }), LEDRA_OUTOFRANGE);
}

TEST_F(TableStateUpkeepTest, RenumberingMakesFieldNumbersPositionsInEveryDefinition) {
  // As alter table leaves them after removing fields: numbers 4 and 7 at positions 1 and 2.
  TDataFileHeader& state = cursor_.Table()->DataFile().State();
  const std::uint16_t old_numbers[] = {4, 7};
  // Positions count from 1 while the arrays count from 0, hence the subtraction.
  for (std::int32_t position = 1; position <= 2; ++position) {
    TFieldDescriptor field = state.Fields()[static_cast<std::size_t>(position - 1)];
    field.FieldNumber = old_numbers[position - 1];
    state.UpdateFieldDescriptor(position, field);
  }
  for (const std::int32_t index : {0, kByRank, static_cast<std::int32_t>(kTextIndexEntry)}) {
    TIndexDescriptor definition = IndexFile().GetIndexDescriptor(index);
    // The index definitions must name the same old numbers as the fields: the name's 1 becomes
    // old_numbers[0], which is 4, and the rank's 2 becomes 7.
    definition.FieldNumbers[0] = old_numbers[definition.FieldNumbers[0] - 1];
    IndexFile().UpdateIndexDescriptor(index, definition);
  }

  // Turns 4 back into 1 and 7 into 2, in the field list and in the primary, secondary and text
  // index definitions alike.
  cursor_.RenumberFields();
  EXPECT_EQ(state.Fields()[0].FieldNumber, 1);
  EXPECT_EQ(state.Fields()[1].FieldNumber, 2);
  EXPECT_EQ(IndexFile().GetIndexDescriptor(0).FieldNumbers[0], kName);
  EXPECT_EQ(IndexFile().GetIndexDescriptor(kByRank).FieldNumbers[0], kRank);
  EXPECT_EQ(IndexFile().GetIndexDescriptor(kTextIndexEntry).FieldNumbers[0], kName);
  EXPECT_EQ(cursor_.GetFieldDesc(kRank).Name, "Rank");

  // Flushing and reopening shows that the new numbers reached the files and not just the
  // definitions in memory.
  cursor_.FlushBuffers(true, false, true, true, false);
  Reopen();
  EXPECT_EQ(cursor_.Table()->DataFile().State().Fields()[1].FieldNumber, 2);
  EXPECT_EQ(IndexFile().GetIndexDescriptor(kByRank).FieldNumbers[0], kRank);
  // Keys are built from the fields the definitions name, so a wrong number would make the rebuilt
  // keys miss their stored entries.
  ExpectIndexSound(0);
  ExpectIndexSound(kByRank);
}

}  // namespace table_state_upkeep_test
}  // namespace dbe
