// Alter table by each of its ways: header only, changed indexes, a full copy; each data-lost
// cause reaches the callback, whose answers decide; a stopped or failed alteration leaves the
// table as it was.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/maintenance/alter_value_conversion.h"
#include "dbengine/core/values/value_bytes.h"
#include "data_lost_script.h"
#include "table_maintenance_fixture.h"

namespace dbe {
namespace {

// Alters the Items table and offers the means to tell what happened: raw file images show that
// nothing was touched, and the slot count tells an alteration in place from a copy.
class AlterTableTest : public TableMaintenanceTest {
 protected:
  // Alters Items through a closed exclusive cursor with the script as data-lost callback.
  TErrorCode Alter(const TTableDefinition& definition, TDataLostScript& script,
                   bool no_backup = false) {
    TDataCursor cursor(directory_);
    cursor.SetTableName(kTable);
    cursor.Exclusive = true;
    // The callback is taken over when the cursor opens the table.
    cursor.SetDataLostCallback(&script, ScriptedDataLost);
    return CodeOf([&] { cursor.AlterTable(definition, std::nullopt, no_backup); });
  }

  // The order is data, indexes, BLOBs; tests rely on element 0 being the data file.
  std::vector<Bytes> ItemFiles() const {
    return {ReadWholeFile(PathOf("Items.dat")), ReadWholeFile(PathOf("Items.idx")),
            ReadWholeFile(PathOf("Items.blb"))};
  }

  // Counts the slots of deleted records too, which is why a table altered in place keeps its
  // number while a copy need not.
  std::int32_t SlotCount() {
    TDataCursor cursor(directory_);
    OpenExclusive(cursor);
    return cursor.GetRecordSlotCount();
  }
};

// New names and a new description must not touch a record: the snapshot stays equal, the slot
// count stays at 10 and no backup files appear.
TEST_F(AlterTableTest, NamesAndDescriptionChangeTheHeaderOnly) {
  CreateItems(10, 3);
  const TSnapshot before = SnapshotOf();
  TTableDefinition definition = ItemsDefinition();
  definition.Description = "Renamed";
  definition.Fields[0].Name = "Title";
  // Renames an index without changing its fields, so there is nothing to rebuild.
  definition.SecondaryIndexes[1].Name = "RankOrder";
  TDataLostScript script;
  ASSERT_EQ(Alter(definition, script), 0);
  EXPECT_TRUE(script.calls.empty());
  EXPECT_EQ(SlotCount(), 10);  // no copy: the deleted slots are still there
  EXPECT_FALSE(Exists("Items.dbk"));
  EXPECT_FALSE(Exists("Items.ibk"));
  TDataCursor cursor(directory_);
  OpenExclusive(cursor);
  EXPECT_EQ(cursor.Table()->DataFile().State().Header().Description, "Renamed");
  EXPECT_TRUE(cursor.FieldExists("Title"));
  EXPECT_TRUE(cursor.IndexExists("RankOrder"));
  EXPECT_EQ(Snapshot(cursor), before);
  ExpectIndexesSound(cursor);
}

// Adding a unique index over ranks that occur twice makes the rebuild report the surplus records.
// Going on removes them; answering no on the second one must bring everything back, the first
// removed record included.
TEST_F(AlterTableTest, ANewUniqueIndexRebuildsOnlyIndexesAndRemovesDuplicatesWhenContinued) {
  struct Case {
    const char* name;
    std::vector<bool> keep_going;
    std::size_t expected_records;
  };
  // Six records plus two duplicates make 8. Without scripted answers the alteration goes on and 6
  // remain; with yes and then no it is undone and all 8 remain.
  const Case cases[] = {{"continued", {}, 6}, {"stopped", {true, false}, 8}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Both cases use the same directory, so the files of the previous one are cleared away before
    // the table is made again.
    for (const std::string& file : Files()) std::filesystem::remove(PathOf(file));
    CreateItems(6);  // ranks 6..1
    {
      TDataCursor cursor(directory_);
      OpenExclusive(cursor);
      // Ranks 1 and 2 are already taken by the records made above, so these two are the duplicates
      // that the new index will meet.
      for (const auto& [name, rank] : {std::pair{"dup1", 1}, std::pair{"dup2", 2}}) {
        Bytes record = NameAndNumberRecord(cursor, kName, name, kRank, rank);
        cursor.AppendRecord(record, false, true, false, false, false);
      }
    }
    const TSnapshot before = SnapshotOf();
    const std::set<std::string> files = Files();
    TTableDefinition definition = ItemsDefinition();
    definition.SecondaryIndexes.push_back(Index("UniqueRank", {kRank}, 0, true));
    TDataLostScript script;
    script.keep_going = row.keep_going;
    // A stop by the callback is not an error: the code is 0 in both cases, and the table's state
    // tells them apart.
    ASSERT_EQ(Alter(definition, script), 0);
    // Both cases end at two calls: one has just two duplicates to report, the other is stopped by
    // its second answer.
    ASSERT_EQ(script.calls.size(), 2u);
    for (const auto& [cause, context] : script.calls) {
      // Cause 1 is reported with the name of the unique index as its context, not that of a field.
      EXPECT_EQ(cause, 1);
      EXPECT_EQ(context, "UniqueRank");
    }
    const TSnapshot after = SnapshotOf();
    EXPECT_EQ(after.size(), row.expected_records);
    EXPECT_EQ(SlotCount(), 8);  // the records stayed in their slots: no copy
    TDataCursor cursor(directory_);
    OpenExclusive(cursor);
    const bool continued = row.keep_going.empty();
    EXPECT_EQ(cursor.IndexExists("UniqueRank"), continued);
    ExpectIndexesSound(cursor);
    // The list of files was made with no cursor open, so this one is closed before the lists are
    // compared.
    cursor.Close();
    if (continued) {
      // Rebuilding the indexes leaves a backup of the index file; the stopped case must leave no
      // file behind.
      EXPECT_TRUE(Exists("Items.ibk"));
    } else {
      EXPECT_EQ(after, before);
      EXPECT_EQ(Files(), files);
    }
  }
}

// Runs one altered definition under three kinds of answers and checks the calls, the backup, the
// converted values and the ids given out afterwards.
TEST_F(AlterTableTest, AFullCopyAddsDropsRetypesAndResizesFieldsAsTheCallbackDecides) {
  // Name shrinks to 2 characters ("n0".."n9" fit, "n10".. do not), Rank becomes a large
  // integer, Notes goes, Extra is new; the name index goes with the values it cannot keep.
  TTableDefinition definition = ItemsDefinition();
  definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 2),
                       table_fixtures::Field("Rank", classlib::ftLargeint, 0),
                       table_fixtures::Field("Extra", classlib::ftInteger, 0)};
  // The number ties a field to the old field whose values it takes over: 1 and 2 carry on Name and
  // Rank, while 99 belongs to no old field and so makes Extra a new one.
  definition.Fields[0].FieldNumber = 1;
  definition.Fields[1].FieldNumber = 2;
  definition.Fields[2].FieldNumber = 99;
  definition.SecondaryIndexes = {Index("ByRank", {kRank}, 0, false)};
  // With -1 here the ids carry on from the old table, which the end of the test checks by
  // appending one more record.
  definition.LastAutoInc = -1;
  struct Case {
    const char* name;
    std::vector<bool> keep_going;
    // The call at which the script asks not to be called again. With 3 the alteration still runs
    // to its end but makes no fourth call; 0 lets the calls go on throughout.
    std::int32_t stop_asking_at;
    bool no_backup;
    std::size_t expected_calls;
  };
  // 12 records: a dropped field each (12) and a name too long for 2 of them.
  const Case cases[] = {{"asked throughout", {}, 0, false, 14},
                        {"stops asking", {}, 3, true, 3},
                        {"stopped", {true, true, false}, 0, false, 3}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const std::string& file : Files()) std::filesystem::remove(PathOf(file));
    CreateItems(12);
    const TSnapshot before = SnapshotOf();
    const std::vector<Bytes> old_files = ItemFiles();
    TDataLostScript script;
    script.keep_going = row.keep_going;
    script.stop_asking_at = row.stop_asking_at;
    ASSERT_EQ(Alter(definition, script, row.no_backup), 0);
    EXPECT_EQ(script.calls.size(), row.expected_calls);
    // row.name is a plain character pointer, so one side is made a string to compare the text and
    // not the addresses.
    if (row.name == std::string("asked throughout")) {
      std::size_t dropped = 0;
      for (const auto& [cause, context] : script.calls) {
        // Cause 3 names a dropped field, cause 4 a value that its new field cannot hold. Of the 14
        // calls 12 must be of the first kind, which leaves two for the names of three characters.
        if (cause == 3) {
          EXPECT_EQ(context, "Notes");
          ++dropped;
        } else {
          EXPECT_EQ(cause, 4);
          EXPECT_EQ(context, "Name");
        }
      }
      EXPECT_EQ(dropped, 12u);
    }
    const bool continued = row.keep_going.empty();
    if (!continued) {
      // A stopped copy must leave the three files equal byte for byte, with neither a backup nor a
      // half-made _alter file beside them.
      EXPECT_EQ(ItemFiles(), old_files);
      EXPECT_FALSE(Exists("Items.dbk"));
      for (const std::string& file : Files()) EXPECT_EQ(file.find("_alter"), std::string::npos);
      continue;
    }
    EXPECT_EQ(Exists("Items.dbk"), !row.no_backup);
    if (!row.no_backup) {
      // The backup is the old data file itself, unchanged, and not a second copy in the new
      // layout.
      EXPECT_EQ(ReadWholeFile(PathOf("Items.dbk")), old_files[0]);
    }
    TDataCursor cursor(directory_);
    OpenExclusive(cursor);
    EXPECT_EQ(cursor.GetFieldCount(), 3);
    EXPECT_EQ(cursor.GetTableFieldDesc(3).Name, "Extra");
    EXPECT_FALSE(cursor.FieldExists("Notes"));
    EXPECT_EQ(cursor.GetIndexCount(), 1);
    ExpectIndexesSound(cursor);
    cursor.SetIndexNumber(0);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    Bytes rank(8);
    Bytes extra(4);
    std::size_t seen = 0;
    while (cursor.GetNextRecord(record) == 0) {
      // The record's id is read straight from its header, 4 bytes at offset 5, lowest byte first.
      // It is the key into the snapshot, so rows are matched whatever order the walk gives them.
      const std::int32_t id = ReadInt32LE(std::span<const std::uint8_t>(record).subspan(5, 4));
      ASSERT_TRUE(before.contains(id));
      const auto& [name, old_rank, hash, notes] = before.at(id);
      const std::string kept = GetText(cursor, record, 1, 2);
      // A name that does not fit is set to null, not cut: n5 stays n5, while n10 becomes null and
      // not n1.
      EXPECT_EQ(kept, name.size() <= 2 ? name : "<null>");
      // GetField returns true for a null value. Rank must therefore give false here, and the new
      // Extra field true further down.
      ASSERT_FALSE(cursor.GetField(2, record, rank));
      EXPECT_EQ(ReadInt64LE(rank), old_rank);
      EXPECT_TRUE(cursor.GetField(3, record, extra));
      ++seen;
    }
    EXPECT_EQ(seen, before.size());
    // RecordIDs go on where they were.
    Bytes added = NameAndNumberRecord(cursor, 1, "z", 3, 1);
    cursor.AppendRecord(added, false, true, false, false, false);
    // The highest id is searched for, so the result does not depend on where the walk meets the
    // new record. Twelve records used up 1 to 12, so the added one must get 13.
    std::int32_t last_id = 0;
    cursor.SetIndexNumber(0);
    while (cursor.GetNextRecord(record) == 0) {
      last_id = std::max(last_id, ReadInt32LE(std::span<const std::uint8_t>(record).subspan(5, 4)));
    }
    EXPECT_EQ(last_id, 13);
  }
}

// Makes a field required that one record leaves empty. The alteration goes on without that record,
// and the rest must come out equal to the snapshot.
TEST_F(AlterTableTest, ARecordThatBreaksANewConstraintIsReportedAndLeftOut) {
  CreateItems(4);
  {
    TDataCursor cursor(directory_);
    OpenExclusive(cursor);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    // Name is the one field filled in, so Rank stays null, which the old definition still allows.
    cursor.InitRecord(record);
    PutText(cursor, record, kName, "norank");
    cursor.AppendRecord(record, false, true, false, false, false);
  }
  // Taken with the faulty record inside. That is the fifth one appended, so id 5 is removed from
  // the snapshot before the comparison.
  TSnapshot before = SnapshotOf();
  TTableDefinition definition = ItemsDefinition();
  definition.Fields[1].Required = true;
  TDataLostScript script;
  ASSERT_EQ(Alter(definition, script, true), 0);
  ASSERT_EQ(script.calls.size(), 1u);
  // Cause 2 stands for a broken constraint and carries the name of the field that broke it.
  EXPECT_EQ(script.calls[0], std::make_pair(2, std::string("Rank")));
  // The others, BLOBs included, came through the copy unchanged.
  before.erase(5);
  EXPECT_EQ(SnapshotOf(), before);
  ExpectIndexesSound();
}

// Covers a copy that fails after it has begun and three refusals; after them the three files must
// still hold the same bytes.
TEST_F(AlterTableTest, AFailurePartWayAndRefusalsLeaveTheTableAsItWas) {
  CreateItems(200);
  const std::vector<Bytes> old_files = ItemFiles();
  const std::set<std::string> files = Files();
  TTableDefinition retyped = ItemsDefinition();
  // Retyping Rank calls for a full copy, the way that writes new files and can therefore run into
  // the size limit.
  retyped.Fields[1] = table_fixtures::Field("Rank", classlib::ftLargeint, 0);
  retyped.Fields[1].FieldNumber = 2;
  TDataLostScript script;
  const std::int64_t limit = engine_.MaxTableFileSize;
  // Half the size of the present data file: the copy of the 200 records can begin but not end, so
  // the failure falls in the middle of the work.
  engine_.MaxTableFileSize = static_cast<std::int64_t>(old_files[0].size()) / 2;
  EXPECT_EQ(Alter(retyped, script), LEDRA_TABLEFULL);
  // Put back at once, so that the refusals below are not mixed up with the size limit.
  engine_.MaxTableFileSize = limit;
  EXPECT_EQ(ItemFiles(), old_files);
  // The same set of names as before means that the failed copy took its own files away.
  EXPECT_EQ(Files(), files);

  struct Case {
    const char* name;
    bool open;
    bool exclusive;
    bool read_only;
    TErrorCode code;
  };
  // Each case breaks one condition: the cursor is already open, it is not exclusive, or it is
  // read-only. The code returned tells which one was met.
  const Case cases[] = {{"open", true, true, false, LEDRA_TABLEOPEN},
                        {"shared", false, false, false, LEDRA_NEEDEXCLACCESS},
                        {"read-only", false, true, true, LEDRA_OSEACCES}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TDataCursor cursor(directory_);
    if (row.open) OpenExclusive(cursor);
    if (!row.open) cursor.SetTableName(kTable);
    cursor.Exclusive = row.exclusive;
    cursor.ReadOnly = row.read_only;
    EXPECT_EQ(CodeOf([&] { cursor.AlterTable(retyped, std::nullopt, true); }), row.code);
  }
  EXPECT_EQ(ItemFiles(), old_files);
  ExpectIndexesSound();
}

// Applies the four kinds of change at once to a wide table with BLOBs, then checks the values of
// all 400 rows.
TEST_F(AlterTableTest, TheClipTableGetsFieldsAddedDroppedRetypedAndRenamed) {
  constexpr std::int32_t kRows = 400;
  std::vector<TFieldDescriptor> fields = table_fixtures::ClipTableFields();
  // The rows below fill just a few fields, so none may be required.
  for (TFieldDescriptor& field : fields) field.Required = false;
  {
    TTableDefinition definition;
    definition.Fields = fields;
    definition.PrimaryIndex = Index("", {1}, 0, true);
    definition.SecondaryIndexes = {Index("ByTitle", {10}, 0, false)};
    TDataCursor cursor(directory_);
    cursor.SetTableName("Clips");
    cursor.Exclusive = true;
    cursor.CreateTable(definition, false, true);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    for (std::int32_t row = 1; row <= kRows; ++row) {
      cursor.InitRecord(record);
      PutText(cursor, record, 10, "clip " + std::to_string(row));
      PutText(cursor, record, 23, "rated");
      PutInt(cursor, record, 27, row * 1000);
      // Length and letter both depend on the row, so a BLOB that ended up with the wrong record
      // would show. Row 27 holds 27 times the letter b, since 27 % 26 is 1; up to row 400 the %
      // 700 changes nothing.
      const std::string text(static_cast<std::size_t>(row % 700), 'a' + static_cast<char>(row % 26));
      cursor.OpenBlob(14, record, kBlobReadWrite, false, true);
      cursor.PutBlob(14, record, 0, text.data(), static_cast<std::int32_t>(text.size()), false);
      cursor.AppendRecord(record, false, true, false, false, false);
    }
  }
  // Title becomes Caption, UserRating (23) goes, DataSize (27) becomes a large integer and
  // Checksum is new; the title index follows its field.
  TTableDefinition altered;
  altered.Fields = fields;
  altered.Fields[9].Name = "Caption";
  // Done before the erase below, while position 26 still is field 27. The fresh descriptor has to
  // be given the number 27 again, or the old DataSize values would not be tied to it.
  altered.Fields[26] = table_fixtures::Field("DataSize", classlib::ftLargeint, 0);
  altered.Fields[26].FieldNumber = 27;
  // Position 22 is field 23, UserRating. The fields behind it move up by one place but keep their
  // old numbers, which still lead to the old values.
  altered.Fields.erase(altered.Fields.begin() + 22);
  altered.Fields.push_back(table_fixtures::Field("Checksum", classlib::ftInteger, 0));
  altered.Fields.back().FieldNumber = 999;
  altered.PrimaryIndex = Index("", {1}, 0, true);
  // The indexed field stands before the removed one, so its place is still 10 after the rename.
  altered.SecondaryIndexes = {Index("ByCaption", {10}, 0, false)};
  altered.LastAutoInc = -1;
  TDataLostScript script;
  // The script asks to be left alone at its first call, so a single call is expected although all
  // 400 rows lose their UserRating.
  script.stop_asking_at = 1;
  TDataCursor cursor(directory_);
  cursor.SetTableName("Clips");
  cursor.Exclusive = true;
  cursor.SetDataLostCallback(&script, ScriptedDataLost);
  // Called directly, since the fixture's Alter works on Items. An engine error would leave the
  // test body as an exception.
  cursor.AlterTable(altered, std::nullopt, true);
  ASSERT_EQ(script.calls.size(), 1u);
  EXPECT_EQ(script.calls[0], std::make_pair(3, std::string("UserRating")));

  OpenExclusive(cursor, "Clips");
  EXPECT_EQ(cursor.GetTableRecordCount(), kRows);
  // The counter comes through the copy: 400 rows were numbered 1 to 400, and it must still stand
  // at 400.
  EXPECT_EQ(cursor.GetLastAutoIncValue(), kRows);
  EXPECT_FALSE(cursor.FieldExists("UserRating"));
  // Looked up by name because the places have shifted: DataSize was field 27 and is now 26.
  const std::int32_t caption = cursor.GetTableFieldNumber("Caption");
  const std::int32_t data_size = cursor.GetTableFieldNumber("DataSize");
  const std::int32_t clip_text = cursor.GetTableFieldNumber("ClipText");
  const std::int32_t checksum = cursor.GetTableFieldNumber("Checksum");
  ExpectIndexesSound(cursor);
  // Index 0 is the primary one, over field 1, so the rows arrive as 1, 2, 3 and can be counted
  // along. In title order clip 10 would come before clip 2.
  cursor.SetIndexNumber(0);
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  Bytes large(8);
  Bytes unused(4);
  std::int32_t row = 0;
  while (cursor.GetNextRecord(record) == 0) {
    ++row;
    EXPECT_EQ(GetInt(cursor, record, 1), row);
    EXPECT_EQ(GetText(cursor, record, caption, 160), "clip " + std::to_string(row));
    ASSERT_FALSE(cursor.GetField(data_size, record, large));
    EXPECT_EQ(ReadInt64LE(large), row * 1000);
    EXPECT_TRUE(cursor.GetField(checksum, record, unused));
    // The size returned by the opening sets the length of the buffer that GetBlob fills next. The
    // BLOB is freed before the walk moves to the next record.
    const std::int32_t size = cursor.OpenBlob(clip_text, record, kBlobRead, false, false);
    std::string text(static_cast<std::size_t>(size), '\0');
    cursor.GetBlob(clip_text, record, 0, text.data(), size, false);
    cursor.FreeBlob(clip_text, record, false);
    EXPECT_EQ(text, std::string(static_cast<std::size_t>(row % 700), 'a' + static_cast<char>(row % 26)));
  }
  EXPECT_EQ(row, kRows);
}

// Float to text, date to date-time, boolean to text and date-time to text: every value goes
// through the engine's conversion and none is reported lost.
TEST_F(AlterTableTest, RetypedFieldsKeepEveryValueTheNewTypeCanHold) {
  constexpr std::int32_t kDay = 738950;  // 2024-03-05, day 1 being 0001-01-01
  // A date-time counts milliseconds, 86,400,000 to the day. The time part is 36,000,000 for ten
  // hours, 1,200,000 for twenty minutes and 30,000 for thirty seconds.
  constexpr double kStamp = kDay * 86400000.0 + 37230000.0;  // and 10:20:30
  TTableDefinition definition;
  definition.Fields = {table_fixtures::Field("Price", classlib::ftFloat, 0),
                       table_fixtures::Field("Day", classlib::ftDate, 0),
                       table_fixtures::Field("Flag", classlib::ftBoolean, 0),
                       table_fixtures::Field("Stamp", classlib::ftDateTime, 0)};
  table_fixtures::Number(definition.Fields);
  definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
  {
    TDataCursor creator(directory_);
    creator.SetTableName(kTable);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, true);
    Bytes record(static_cast<std::size_t>(creator.GetRecordSize()));
    // One 8-byte buffer serves all four fields; a narrower field is given just its leading bytes,
    // 4 for the date and 2 for the boolean.
    Bytes value(8);
    for (std::int32_t row = 0; row < 3; ++row) {
      creator.InitRecord(record);
      WriteDoubleLE(2.5 + row, value);
      creator.PutField(1, record, std::span<const std::uint8_t>(value));
      WriteInt32LE(kDay + row, value);
      creator.PutField(2, record, std::span<const std::uint8_t>(value).first(4));
      WriteUInt16LE(row % 2 == 0 ? 1 : 0, value);
      creator.PutField(3, record, std::span<const std::uint8_t>(value).first(2));
      WriteDoubleLE(kStamp + row * 86400000.0, value);
      creator.PutField(4, record, std::span<const std::uint8_t>(value));
      creator.AppendRecord(record, false, true, false, false, false);
    }
  }
  TTableDefinition retyped = definition;
  retyped.Fields = {table_fixtures::Field("Price", classlib::ftString, 40),
                    table_fixtures::Field("Day", classlib::ftDateTime, 0),
                    table_fixtures::Field("Flag", classlib::ftString, 10),
                    table_fixtures::Field("Stamp", classlib::ftString, 40)};
  // Numbered in the same order as the old fields, so each retyped field takes the values of the
  // one it replaces.
  table_fixtures::Number(retyped.Fields);
  retyped.LastAutoInc = -1;
  TDataLostScript script;
  ASSERT_EQ(Alter(retyped, script, true), 0);
  // The message is built when the expectation fails, and then there is a first call to read from.
  EXPECT_TRUE(script.calls.empty()) << script.calls.front().second;

  TDataCursor cursor(directory_);
  OpenExclusive(cursor);
  cursor.SetIndexNumber(0);
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  Bytes day(8);
  std::int32_t row = 0;
  while (cursor.GetNextRecord(record) == 0) {
    SCOPED_TRACE(row);
    EXPECT_EQ(GetText(cursor, record, 1, 40), row == 0 ? "2.5" : row == 1 ? "3.5" : "4.5");
    ASSERT_FALSE(cursor.GetField(2, record, day));
    // A date turns into the first moment of its day, so there is no time part to add.
    EXPECT_EQ(ReadDoubleLE(day), (kDay + row) * 86400000.0);
    EXPECT_EQ(GetText(cursor, record, 3, 10), row % 2 == 0 ? "True" : "False");
    EXPECT_EQ(GetText(cursor, record, 4, 40),
              "2024-03-0" + std::to_string(5 + row) + " 10:20:30");
    ++row;
  }
  EXPECT_EQ(row, 3);
}

// Calls the conversion directly, without a table, with pairs of types and values on both sides of
// what the new type can hold.
TEST(AlterValueConversionTest, ValuesConvertWhileTheNewFieldCanHoldThem) {
  using classlib::TFieldType;
  // The numbering helper works on a list of fields, so the single descriptor is put into one and
  // copied back out.
  const auto field = [](TFieldType type, std::uint16_t size) {
    std::vector<TFieldDescriptor> fields = {table_fixtures::Field("F", type, size)};
    table_fixtures::Number(fields);
    return fields[0];
  };
  // Writes the lowest byte first and keeps as many bytes as asked for, so negative numbers come
  // out in two's complement: -300 in 2 bytes is D4 FE.
  const auto int_bytes = [](std::int64_t value, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  // Fills up with zero bytes. The string cases pass one byte more than the field's size, such as
  // 11 for a string of 10, which leaves room for the closing zero.
  const auto text = [](const std::string& value, std::size_t size) {
    Bytes bytes(size, 0);
    std::copy(value.begin(), value.end(), bytes.begin());
    return bytes;
  };
  const auto double_bytes = [](double value) {
    Bytes bytes(8);
    WriteDoubleLE(value, bytes);
    return bytes;
  };
  constexpr std::int32_t kMarch5th2024 = 738950;      // day 1 is 0001-01-01
  constexpr double kTenTwentyThirty = 37230000.0;     // 10:20:30 in milliseconds
  struct Case {
    const char* name;
    TFieldDescriptor from;
    Bytes value;
    TFieldDescriptor to;
    bool converts;
    Bytes expected;
  };
  // The limits are met from both sides. 40000 is above a small integer's 32767 and 3e9 above an
  // integer's 2147483647, so both are refused, while -7.75 loses its fraction and becomes -7. A
  // date-time takes 19 characters as text and so does not fit into 10.
  const Case cases[] = {
      {"text fits", field(classlib::ftString, 10), text("abc", 11), field(classlib::ftString, 3),
       true, text("abc", 4)},
      {"text too long", field(classlib::ftString, 10), text("abcd", 11),
       field(classlib::ftString, 3), false, {}},
      {"int to small int", field(classlib::ftInteger, 0), int_bytes(-300, 4),
       field(classlib::ftSmallint, 0), true, int_bytes(-300, 2)},
      {"int beyond small int", field(classlib::ftInteger, 0), int_bytes(40000, 4),
       field(classlib::ftSmallint, 0), false, {}},
      {"negative to word", field(classlib::ftInteger, 0), int_bytes(-1, 4),
       field(classlib::ftWord, 0), false, {}},
      {"int to text", field(classlib::ftInteger, 0), int_bytes(-42, 4),
       field(classlib::ftString, 3), true, text("-42", 4)},
      {"text to int", field(classlib::ftString, 10), text("123", 11),
       field(classlib::ftInteger, 0), true, int_bytes(123, 4)},
      {"text not a number", field(classlib::ftString, 10), text("12x", 11),
       field(classlib::ftInteger, 0), false, {}},
      {"boolean to date", field(classlib::ftBoolean, 0), int_bytes(1, 2),
       field(classlib::ftDate, 0), false, {}},
      {"float to text", field(classlib::ftFloat, 0), double_bytes(2.5),
       field(classlib::ftString, 40), true, text("2.5", 41)},
      {"float beyond integer", field(classlib::ftFloat, 0), double_bytes(3e9),
       field(classlib::ftInteger, 0), false, {}},
      {"float to integer", field(classlib::ftFloat, 0), double_bytes(-7.75),
       field(classlib::ftInteger, 0), true, int_bytes(-7, 4)},
      {"text beyond small int", field(classlib::ftString, 10), text("40000", 11),
       field(classlib::ftSmallint, 0), false, {}},
      {"date to date-time", field(classlib::ftDate, 0), int_bytes(kMarch5th2024, 4),
       field(classlib::ftDateTime, 0), true, double_bytes(kMarch5th2024 * 86400000.0)},
      {"boolean to text", field(classlib::ftBoolean, 0), int_bytes(1, 2),
       field(classlib::ftString, 10), true, text("True", 11)},
      {"date-time to text", field(classlib::ftDateTime, 0),
       double_bytes(kMarch5th2024 * 86400000.0 + kTenTwentyThirty),
       field(classlib::ftString, 40), true, text("2024-03-05 10:20:30", 41)},
      {"date-time to a text too short", field(classlib::ftDateTime, 0),
       double_bytes(kMarch5th2024 * 86400000.0 + kTenTwentyThirty),
       field(classlib::ftString, 10), false, {}},
      {"bytes to fewer bytes", field(classlib::ftBytes, 4), text("abc", 4),
       field(classlib::ftBytes, 2), false, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes out;
    ASSERT_EQ(ConvertFieldValue(row.from, row.value, row.to, out), row.converts);
    // After a refusal the output is left unchecked; the test asks nothing of its contents.
    if (row.converts) {
      EXPECT_EQ(out, row.expected);
    }
  }
}

}  // namespace
}  // namespace dbe
