// Optimize, copy, empty, delete, rename and the index file's backup copy: records keep their
// RecordIDs and RecordHashes, every index verifies afterwards, refusals give their codes and
// change nothing, and a failed optimize leaves the table as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/maintenance/table_record_copy.h"
#include "dbengine/core/textindex/text_index_params.h"
#include "table_maintenance_fixture.h"

namespace dbe {
namespace {

// Runs maintenance methods on tables on disk and compares what is there before and after. A test
// builds the Items table through the fixture, keeps a snapshot, the set of file names or whole
// file contents, calls the method on a TDataCursor, then looks at the records or raw bytes again.
// Optimizing, renaming and deleting want a closed cursor that has its table name set, while
// emptying, copying and the index backup work on an open one. Refusals come back as codes through
// CodeOf, so a test can go on and compare the files afterwards.
TEST_F(TableMaintenanceTest, OptimizeDropsDeletedSlotsKeepsRecordsAndFollowsTheIndex) {
  struct Case {
    const char* name;
    const char* index;
    bool no_backup;
  };
  const Case cases[] = {{"primary, backups kept", "", false},
                        {"by rank, no backups", "ByRank", true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The second case needs an empty folder: the first one's backups would otherwise still lie
    // there and break the check that no_backup makes none.
    for (const std::string& file : Files()) std::filesystem::remove(PathOf(file));
    CreateItems(30, 3);
    const TSnapshot before = SnapshotOf();
    // There must be deleted slots to drop. With none, the slot count further down would equal the
    // record count even if optimizing did nothing.
    const auto live = static_cast<std::int32_t>(before.size());
    ASSERT_LT(live, 30);
    // Data, index, BLOB is also the order of the backup names below, so old_files[i] is what
    // backups[i] has to hold.
    const std::vector<Bytes> old_files = {ReadWholeFile(PathOf("Items.dat")),
                                          ReadWholeFile(PathOf("Items.idx")),
                                          ReadWholeFile(PathOf("Items.blb"))};
    TDataCursor cursor(directory_);
    cursor.Exclusive = true;
    cursor.SetTableName(kTable);
    cursor.OptimizeTable(row.index, row.no_backup);
    EXPECT_FALSE(cursor.Active());

    EXPECT_EQ(SnapshotOf(), before);
    OpenExclusive(cursor);
    EXPECT_EQ(cursor.GetTableRecordCount(), live);
    EXPECT_EQ(cursor.GetRecordSlotCount(), live);
    // Read along the chosen index, the records lie in slot order.
    cursor.SetIndexName(row.index);
    // The counter is raised before it is compared, so the first record must lie in slot 1 and the
    // next in slot 2. Its final value shows that the walk reached every live record.
    std::int32_t expected_slot = 0;
    while (cursor.GetNextRecord() == 0) EXPECT_EQ(cursor.GetPhysicalRecordNumber(), ++expected_slot);
    EXPECT_EQ(expected_slot, live);
    ExpectIndexesSound(cursor);
    // Deleted records' BLOBs stay behind: the new BLOB file is smaller.
    EXPECT_LT(ReadWholeFile(PathOf("Items.blb")).size(), old_files[2].size());
    // RecordIDs go on after the last one the table ever gave out.
    Bytes record = NameAndNumberRecord(cursor, kName, "new", kRank, 99);
    cursor.AppendRecord(record, false, true, false, false, false);
    cursor.Close();
    // RecordIDs up to 30 were given out before the optimize, so the appended record gets 31
    // although fewer than 30 records are left. Counting on from the live records would give a
    // number already used.
    EXPECT_EQ(SnapshotOf().rbegin()->first, 31);

    const std::vector<std::string> backups = {"Items.dbk", "Items.ibk", "Items.bbk"};
    for (std::size_t i = 0; i < backups.size(); ++i) {
      // Backups exist exactly when they were asked for, and then byte for byte as the files were
      // before optimizing.
      EXPECT_EQ(Exists(backups[i]), !row.no_backup) << backups[i];
      if (!row.no_backup) {
        EXPECT_EQ(ReadWholeFile(PathOf(backups[i])), old_files[i]);
      }
    }
    for (const std::string& file : Files()) EXPECT_EQ(file.find("_optimize"), std::string::npos);
  }
}

// The backups of the first run are in the way when the second one starts. The data file is read
// between the two runs and Items.dbk must equal it, so the second run has to overwrite a backup
// that still held the deleted slots.
TEST_F(TableMaintenanceTest, ASecondOptimizeReplacesTheBackups) {
  CreateItems(12, 4);
  TDataCursor cursor(directory_);
  cursor.Exclusive = true;
  cursor.SetTableName(kTable);
  cursor.OptimizeTable("", false);
  const Bytes optimized = ReadWholeFile(PathOf("Items.dat"));
  // The same cursor can go again at once, because optimizing leaves it closed.
  cursor.OptimizeTable("ByName", false);
  EXPECT_EQ(ReadWholeFile(PathOf("Items.dbk")), optimized);
  ExpectIndexesSound();
}

// Lets each row break one condition and meet the others, so that the code can be tied to that
// condition. The "open" row, for example, is exclusive, writable and names no unknown index, which
// leaves the open table as the cause of LEDRA_TABLEOPEN.
TEST_F(TableMaintenanceTest, OptimizeRefusalsChangeNothing) {
  CreateItems(5);
  const std::set<std::string> files = Files();
  const Bytes data = ReadWholeFile(PathOf("Items.dat"));
  struct Case {
    const char* name;
    bool open;
    bool exclusive;
    bool read_only;
    const char* index;
    TErrorCode code;
  };
  const Case cases[] = {{"open", true, true, false, "", LEDRA_TABLEOPEN},
                        {"shared", false, false, false, "", LEDRA_NEEDEXCLACCESS},
                        {"read-only", false, true, true, "", LEDRA_OSEACCES},
                        {"unknown index", false, true, false, "NoSuch", LEDRA_INVALIDINDEXNAME}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TDataCursor cursor(directory_);
    if (row.open) OpenExclusive(cursor);
    cursor.SetDisplayName(kTable);
    if (!row.open) cursor.SetTableName(kTable);
    cursor.Exclusive = row.exclusive;
    cursor.ReadOnly = row.read_only;
    EXPECT_EQ(CodeOf([&] { cursor.OptimizeTable(row.index, true); }), row.code);
    cursor.Close();
    // The set of names catches a stray new file, which comparing Items.dat alone would miss.
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(ReadWholeFile(PathOf("Items.dat")), data);
  }
}

// Makes the copy fail by lowering the engine's size limit to half of the old data file, which is
// too little for the live records. The run asks for no backups, so the old files themselves have
// to survive until the new table is complete.
TEST_F(TableMaintenanceTest, AnOptimizeThatFailsPartWayLeavesTheTableAsItWas) {
  CreateItems(200, 5);
  const std::set<std::string> files = Files();
  const std::vector<Bytes> old_files = {ReadWholeFile(PathOf("Items.dat")),
                                        ReadWholeFile(PathOf("Items.idx"))};
  TDataCursor cursor(directory_);
  cursor.Exclusive = true;
  cursor.SetTableName(kTable);
  // The new table runs out of room in the middle of the copy.
  const std::int64_t limit = engine_.MaxTableFileSize;
  engine_.MaxTableFileSize = static_cast<std::int64_t>(old_files[0].size()) / 2;
  // CodeOf turns the failure into a code, so the next line is reached and the limit is back before
  // the table is opened again.
  const TErrorCode code = CodeOf([&] { cursor.OptimizeTable("", true); });
  engine_.MaxTableFileSize = limit;
  EXPECT_EQ(code, LEDRA_TABLEFULL);
  EXPECT_FALSE(cursor.Active());
  // Equal sets of names mean that the half-written new table is gone as well.
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(ReadWholeFile(PathOf("Items.dat")), old_files[0]);
  EXPECT_EQ(ReadWholeFile(PathOf("Items.idx")), old_files[1]);
  ExpectIndexesSound();
}

TEST_F(TableMaintenanceTest, CopyTableWithAndWithoutIndexesIntoEachDestination) {
  CreateItems(25, 4);
  const TSnapshot before = SnapshotOf();
  testing_support::TempDir other;
  struct Case {
    const char* name;
    std::string destination;
    bool copy_indexes;
  };
  const Case cases[] = {{"own directory, indexes", "", true},
                        {"own directory, no indexes", "", false},
                        {"folder", other.str() + "\\", true},
                        {"memory", "\\Memory\\", true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TDataCursor source(directory_);
    // Copying does without exclusive access; EmptyTable refuses a cursor opened this way.
    source.Open(kTable, false);
    source.CopyTable(row.destination, "Copy", row.copy_indexes);
    source.Close();
    // An empty destination stands for the source's own directory. For the others the session has
    // to open a directory before a cursor can reach the copy.
    TDataDirectory* target = &directory_;
    if (!row.destination.empty()) {
      const bool memory = row.destination == "\\Memory\\";
      target = memory ? session_.OpenDirectory("Memory", "", 0, false, true)
                      : session_.OpenDirectory("", other.str() + "/", 0, false, false);
    }
    {
      // The cursor has a block of its own so that it is gone before its directory is closed.
      TDataCursor copy(*target);
      OpenExclusive(copy, "Copy");
      EXPECT_EQ(Snapshot(copy), before);
      // Without copy_indexes both secondary indexes are missing, yet the copy has a default
      // primary index in either case.
      EXPECT_EQ(copy.GetIndexCount(), row.copy_indexes ? 2 : 0);
      EXPECT_TRUE(copy.HasDefaultPrimaryIndex());
      ExpectIndexesSound(copy);
      // DeleteTable refuses an open table, so the close comes first. Deleting frees the name: the
      // first two cases both make "Copy" in the same directory.
      copy.Close();
      copy.SetTableName("Copy");
      copy.DeleteTable();
    }
    // The fixture's directory is used by the later cases and must stay open.
    if (target != &directory_) session_.CloseDirectory(target, false);
  }
}

// A cursor with fields of its own (a live query result's) is copied as it shows its records:
// its fields in its order under its names, and the indexes over the table fields it holds.
TEST_F(TableMaintenanceTest, CopyOfACursorWithItsOwnFieldsHoldsThoseFields) {
  CreateItems(25, 4);
  const TSnapshot before = SnapshotOf();
  TDataCursor source(directory_);
  OpenExclusive(source);
  std::vector<TFieldDescriptor> fields = {source.GetTableFieldDesc(kRank),
                                          source.GetTableFieldDesc(kNotes)};
  fields[0].Name = "Position";
  fields[1].Name = "Text";
  // Field numbers count from 1 in the cursor's own order: Position becomes 1 and Text 2, whatever
  // their numbers in the table.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
  }
  // SourceFieldNumber ties a renamed field to the table field that its values come from.
  fields[0].SourceFieldNumber = kRank;
  fields[1].SourceFieldNumber = kNotes;
  source.SetFieldDefs(fields);
  source.CopyTable("", "Copy", true);
  source.Close();

  TDataCursor copy(directory_);
  OpenExclusive(copy, "Copy");
  ASSERT_EQ(copy.GetFieldCount(), 2);
  EXPECT_EQ(copy.GetFieldDescByIndex(1).Name, "Position");
  EXPECT_EQ(copy.GetFieldDescByIndex(2).Name, "Text");
  EXPECT_EQ(copy.GetFieldDescByIndex(2).DataType, kDataTypeBlob);
  ASSERT_EQ(copy.GetIndexCount(), 1);  // ByName's field stays behind, and the index with it
  EXPECT_EQ(copy.GetIndexDesc(1).Name, "ByRank");
  // The index names its field by the copy's numbering, where Position is 1, and not by the
  // source's kRank.
  EXPECT_EQ(copy.GetIndexDesc(1).FieldNumbers[0], 1);
  Bytes record(static_cast<std::size_t>(copy.GetRecordSize()));
  std::size_t rows = 0;
  while (copy.GetNextRecord(record) == 0) {
    ++rows;
    // The RecordID is the four bytes at offset 5 of the record and serves as key into the old
    // snapshot. The snapshot's tuple has the rank at 1 and the notes at 3, while the copy has them
    // as fields 1 and 2.
    const std::int32_t id = ReadInt32LE(std::span<const std::uint8_t>(record).subspan(5, 4));
    const auto found = before.find(id);
    ASSERT_NE(found, before.end());
    EXPECT_EQ(GetInt(copy, record, 1), std::get<1>(found->second));
    EXPECT_EQ(ReadNotes(copy, record, 2), std::get<3>(found->second));
  }
  // The loop shows that copied rows existed before; the count shows that none was lost.
  EXPECT_EQ(rows, before.size());
  ExpectIndexesSound(copy);
}

// Traces the filter with a field count of 3. Primary on field 4 goes, and First takes its place
// and leaves the secondary list. Beyond goes because its field 5 is too high, though its field 1
// would fit. ById stays, as 0xFFFF is not held to the limit, and so does the text index on field
// 2.
TEST_F(TableMaintenanceTest, KeptIndexesLieWithinTheFieldCount) {
  TTableDefinition definition;
  definition.PrimaryIndex = Index("Primary", {4}, 0, true);
  definition.SecondaryIndexes = {Index("First", {1}, 0, false), Index("Beyond", {1, 5}, 0, false),
                                 Index("ById", {0xFFFF}, 0, true)};
  definition.TextIndex = Index("", {2}, 0, false);
  // KeepIndexesWithin changes its argument, and the second call below needs the full definition
  // again.
  TTableDefinition kept = definition;
  KeepIndexesWithin(kept, 3, true);
  EXPECT_EQ(kept.PrimaryIndex.Name, "First");
  ASSERT_EQ(kept.SecondaryIndexes.size(), 1u);
  EXPECT_EQ(kept.SecondaryIndexes[0].Name, "ById");
  EXPECT_EQ(kept.TextIndex.FieldCount, 1);
  // With false as the last argument even the indexes that would fit are dropped. A FieldCount of 0
  // marks an index as absent.
  KeepIndexesWithin(definition, 3, false);
  EXPECT_EQ(definition.PrimaryIndex.FieldCount, 0);
  EXPECT_TRUE(definition.SecondaryIndexes.empty());
  EXPECT_EQ(definition.TextIndex.FieldCount, 0);
}

TEST_F(TableMaintenanceTest, EmptyTableRemovesEveryRecordAndKeepsTheIndexes) {
  CreateItems(40);
  TDataCursor cursor(directory_);
  cursor.Open(kTable, false);
  EXPECT_EQ(CodeOf([&] { cursor.EmptyTable(); }), LEDRA_NEEDEXCLACCESS);
  cursor.Close();
  OpenExclusive(cursor);
  // The cursor stays open after emptying, so the counts and indexes below are read without opening
  // the table again.
  cursor.EmptyTable();
  EXPECT_EQ(cursor.GetTableRecordCount(), 0);
  EXPECT_EQ(cursor.GetRecordCount(), 0);
  EXPECT_EQ(cursor.GetIndexCount(), 2);
  ExpectIndexesSound(cursor);
  // Two records of equal rank show that the emptied indexes take new entries and that ByRank still
  // accepts duplicates.
  for (const char* name : {"x", "y"}) {
    Bytes record = NameAndNumberRecord(cursor, kName, name, kRank, 1);
    cursor.AppendRecord(record, false, true, false, false, false);
  }
  cursor.Close();
  EXPECT_EQ(SnapshotOf().size(), 2u);
  ExpectIndexesSound();
}

// The text index's settings outlive the emptying, in the cursor and in the file.
TEST_F(TableMaintenanceTest, EmptyTableKeepsTheTextIndexSettings) {
  CreateItems(40);
  TDataCursor cursor(directory_);
  OpenExclusive(cursor);
  TTextIndexParams params = cursor.GetTextIndexParams();
  // A list unlike the defaults, so that kept settings can be told from newly made ones.
  params.StopWords = {"HEN"};
  cursor.SetTextIndexParams(params);
  // Opening again before the emptying makes the settings come from the file, not from the cursor
  // that set them.
  cursor.Close();
  OpenExclusive(cursor);
  cursor.EmptyTable();
  EXPECT_EQ(cursor.GetTextIndexParams().StopWords, std::vector<std::string>{"HEN"});
  cursor.Close();
  OpenExclusive(cursor);
  EXPECT_EQ(cursor.GetTableRecordCount(), 0);
  EXPECT_EQ(cursor.GetTextIndexParams().StopWords, std::vector<std::string>{"HEN"});
}

// A new table's defaults, made only when asked for, reach its file however it is closed.
TEST_F(TableMaintenanceTest, ANewTableStoresTheDefaultTextIndexSettings) {
  const struct {
    const char* name;
    bool emptied;
    bool asked;
  } cases[] = {{"closed at once", false, false},
               {"emptied", true, false},
               {"asked, then emptied", true, true}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    for (const std::string& file : Files()) std::filesystem::remove(PathOf(file));
    TDataCursor creator(directory_);
    creator.SetTableName(kTable);
    creator.Exclusive = true;
    creator.CreateTable(ItemsDefinition(), false, true);
    // Two of the three cases never ask, so the settings in their files must come from creating,
    // emptying or closing alone.
    if (row.asked) {
      EXPECT_EQ(creator.GetTextIndexParams(), DefaultTextIndexParams(creator.Locale()));
    }
    if (row.emptied) creator.EmptyTable();
    creator.Close();
    TDataCursor cursor(directory_);
    OpenExclusive(cursor);
    // Read straight from the index file, because the cursor's GetTextIndexParams could answer with
    // defaults made on the spot and hide that nothing was stored.
    const std::optional<TTextIndexParams> stored = ReadTextIndexParams(cursor.Table()->IndexFile());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, DefaultTextIndexParams(cursor.Locale()));
  }
}

// Emptying keeps the cache's buffers for the records and pages that come next: each refill,
// larger or smaller than the one before, leaves just its own records with sound indexes.
TEST_F(TableMaintenanceTest, ATableEmptiedAndFilledAgainHoldsOnlyItsNewRecords) {
  CreateItems(40);
  TDataCursor cursor(directory_);
  OpenExclusive(cursor);
  std::set<std::pair<std::string, std::int32_t>> expected;
  // The sizes rise, fall, drop to none and rise again, so buffers kept from a larger fill meet a
  // smaller one and the other way round.
  for (const std::int32_t rows : {25, 300, 3, 0, 60}) {
    SCOPED_TRACE(rows);
    cursor.EmptyTable();
    expected.clear();
    for (std::int32_t row = 0; row < rows; ++row) {
      // Names carry the size of the fill, and ranks run against the order of appending: with 3
      // rows, r3_0 gets rank 3, r3_1 gets 2 and r3_2 gets 1. A record left from an earlier fill
      // would show by its name.
      const std::string name = "r" + std::to_string(rows) + "_" + std::to_string(row);
      Bytes record = NameAndNumberRecord(cursor, kName, name, kRank, rows - row);
      cursor.AppendRecord(record, false, true, false, false, false);
      expected.emplace(name, rows - row);
    }
    std::set<std::pair<std::string, std::int32_t>> held;
    for (const auto& [id, item] : Snapshot(cursor)) {
      held.emplace(std::get<0>(item), std::get<1>(item));
    }
    EXPECT_EQ(held, expected);
    ExpectIndexesSound(cursor);
  }
  cursor.Close();
  // The set still holds the last fill, 60 rows.
  EXPECT_EQ(SnapshotOf().size(), expected.size());
  ExpectIndexesSound();
}

TEST_F(TableMaintenanceTest, DeleteRenameAndMoveWorkOnClosedTablesOnly) {
  CreateItems(3);
  TDataCursor cursor(directory_);
  OpenExclusive(cursor);
  EXPECT_EQ(CodeOf([&] { cursor.DeleteTable(); }), LEDRA_TABLEOPEN);
  EXPECT_EQ(CodeOf([&] { cursor.RenameTable("Other"); }), LEDRA_TABLEOPEN);
  cursor.Close();
  // Only a name counts: the files stay in the table's folder.
  cursor.RenameTable("../Other.dat");
  // Both the folder part and the extension of "../Other.dat" were dropped, and the three table
  // files took the new name together.
  EXPECT_EQ(Files(), (std::set<std::string>{"Other.blb", "Other.dat", "Other.idx", "ledra.lck"}));
  EXPECT_EQ(SnapshotOf("Other").size(), 3u);
  cursor.SetTableName("Other");
  cursor.RenameToBackup();
  EXPECT_EQ(Files(), (std::set<std::string>{"Other.bbk", "Other.dbk", "Other.ibk", "ledra.lck"}));
  // A new Items beside the backups of Other shows that deleting takes the files of the named table
  // and no others.
  CreateItems(2);
  cursor.SetTableName(kTable);
  cursor.DeleteTable();
  EXPECT_EQ(Files(), (std::set<std::string>{"Other.bbk", "Other.dbk", "Other.ibk", "ledra.lck"}));
  cursor.SetTableName("Missing");
  EXPECT_NE(CodeOf([&] { cursor.DeleteTable(); }), 0);
}

// Takes the password from the session between creating and deleting. The same cursor then succeeds
// once the password is back, so the refusal hung on the password alone.
TEST_F(TableMaintenanceTest, DeletingAnEncryptedTableWithoutItsPasswordDeletesNothing) {
  session_.AddPassword("secret");
  TTableDefinition definition;
  definition.Encrypted = true;
  definition.Password = "secret";
  definition.Fields = table_fixtures::OneFieldTableFields();
  TDataCursor cursor(directory_);
  cursor.SetTableName("Locked");
  cursor.Exclusive = true;
  cursor.CreateTable(definition, false, false);
  session_.RemoveAllPasswords();
  const std::set<std::string> files = Files();
  EXPECT_EQ(CodeOf([&] { cursor.DeleteTable(); }), LEDRA_NOTSUFFTABLERIGHTS);
  EXPECT_EQ(Files(), files);
  session_.AddPassword("secret");
  cursor.DeleteTable();
  EXPECT_EQ(Files(), std::set<std::string>{"ledra.lck"});
}

// Adds an index between the begin and the end of the backup, so that the index file differs from
// its saved copy. Without skip_restore the saved file returns and Extra is gone; with it, Extra
// stays.
TEST_F(TableMaintenanceTest, AnIndexBackupPutsTheIndexFileBackUnlessSkipped) {
  CreateItems(30);
  testing_support::TempDir work;
  TDataDirectory saved(session_, work.str() + "/", "work");
  for (const bool skip_restore : {false, true}) {
    SCOPED_TRACE(skip_restore ? "skip restore" : "restore");
    TDataCursor cursor(directory_);
    OpenExclusive(cursor);
    cursor.BeginIndexBackup(saved);
    cursor.AddSecondaryIndex(Index("Extra", {kRank, kName}, 0, false), false);
    cursor.EndIndexBackup(saved, skip_restore, true);
    EXPECT_EQ(cursor.IndexExists("Extra"), skip_restore);
    ExpectIndexesSound(cursor);
    if (skip_restore) cursor.DeleteIndex("Extra");
    cursor.Close();
    // The saved copy must be gone from the work folder in both cases; other files there are
    // tolerated.
    EXPECT_TRUE(std::filesystem::is_empty(work.path()) ||
                !std::filesystem::exists(work.str() + "/Items" + engine_.IndexUpgradeExtension));
    ExpectIndexesSound();
  }
}

}  // namespace
}  // namespace dbe
