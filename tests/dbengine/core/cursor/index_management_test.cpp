// Adding, deleting and rebuilding indexes over tables that already hold records: every index
// verifies whole and holds one key per live record afterwards and after reopening, duplicates
// of a unique index go as the data-lost callback decides, and refusals change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "cursor_record_values.h"
#include "data_lost_script.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace index_management_test {

using Bytes = std::vector<std::uint8_t>;

// Field numbers count from 1 in the order CreateTable lists the fields. A field inserted there
// shifts these, and with them the index definitions and the record helpers that use them.
constexpr std::uint16_t kName = 1;
constexpr std::uint16_t kRank = 2;
constexpr std::uint16_t kNotes = 3;
constexpr std::uint16_t kWide = 4;

// user_data must point to a std::vector<std::int32_t>: the cast is unchecked, and each reported
// percentage is appended in the order of the calls.
void RecordPercent(void* user_data, std::int32_t percent) {
  static_cast<std::vector<std::int32_t>*>(user_data)->push_back(percent);
}

// Runs each test through one cursor, held exclusively because index changes are refused without
// that. Index number 0 is the primary index and the secondary ones count from 1. The checking
// helpers select indexes themselves, so a test that depends on the active index must select it
// again after calling them.
class IndexManagementTest : public DiskDirectoryTest {
 protected:
  // Name VARCHAR(10), Rank INTEGER, Notes MEMO, Wide VARCHAR(400); index pages of 1024 bytes,
  // so that few records make trees of several levels and the wide field cannot be a key.
  // with_text_index: the words of Notes are indexed.
  void CreateTable(const std::string& name, bool with_text_index = false) {
    TTableDefinition definition;
    definition.IndexPageSize = 1024;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 10),
                         table_fixtures::Field("Rank", classlib::ftInteger, 0),
                         table_fixtures::Field("Notes", classlib::ftMemo, 0),
                         table_fixtures::Field("Wide", classlib::ftString, 400)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
    if (with_text_index) {
      definition.TextIndex.FieldCount = 1;
      definition.TextIndex.FieldNumbers[0] = kNotes;
    }
    TDataCursor creator(directory_);
    creator.SetTableName(name);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    // Set before Reopen, which opens whatever table is named here. A test that calls CreateTable
    // again therefore moves cursor_ on to the new table.
    table_name_ = name;
    Reopen();
  }

  void Reopen() {
    // The first call comes from CreateTable, before cursor_ has opened anything, so this relies on
    // Close accepting a closed cursor.
    cursor_.Close();
    cursor_.Exclusive = true;
    cursor_.Open(table_name_, true);
  }

  void Append(const std::string& name, std::int32_t rank) {
    Bytes record = NameAndNumberRecord(cursor_, kName, name, kRank, rank);
    cursor_.AppendRecord(record, false, true, false, false, false);
  }
  void Append(const std::string& name, std::int32_t rank, const std::string& notes) {
    Bytes record = NameAndNumberRecord(cursor_, kName, name, kRank, rank);
    // The notes are stored through the record buffer before the append, so the record that goes in
    // already carries its blob and the text index can take its words.
    cursor_.OpenBlob(kNotes, record, kBlobReadWrite, true, true);
    cursor_.PutBlob(kNotes, record, 0, notes.data(), static_cast<std::int32_t>(notes.size()), true);
    cursor_.AppendRecord(record, false, true, false, false, false);
  }
  std::string Name(const Bytes& record) { return GetText(cursor_, record, kName, 10); }

  // The live records by physical number, read along the primary index.
  std::vector<std::pair<std::int32_t, Bytes>> LiveRecords() {
    // Tests call this several times in a row, so it relies on the selection going back to the
    // start even when index 0 is already active and its walk has reached the end.
    cursor_.SetIndexNumber(0);
    std::vector<std::pair<std::int32_t, Bytes>> records;
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    while (cursor_.GetNextRecord(record) == 0) {
      records.emplace_back(cursor_.GetPhysicalRecordNumber(), record);
    }
    return records;
  }

  // Every index verifies whole with one key per live record, and finds each record's key.
  void ExpectIndexesSound() {
    // Read once along the primary index, then used as the reference for every index. The
    // comparison with the table's own count catches a record that the primary index itself has
    // lost.
    const auto records = LiveRecords();
    EXPECT_EQ(static_cast<std::int32_t>(records.size()), cursor_.GetTableRecordCount());
    TIndexFile& index_file = cursor_.Table()->IndexFile();
    // The upper bound is included because GetIndexCount leaves out the primary index: with two
    // secondary indexes the loop checks 0, 1 and 2.
    for (std::int32_t index = 0; index <= cursor_.GetIndexCount(); ++index) {
      SCOPED_TRACE("index " + std::to_string(index));
      cursor_.SetIndexNumber(index);
      const std::int32_t root = index_file.GetRootPage(index);
      if (records.empty()) {
        // An index without keys has no root page, so there is no tree to verify.
        EXPECT_EQ(root, 0);
        continue;
      }
      const auto count = static_cast<std::int32_t>(records.size());
      EXPECT_TRUE(cursor_.VerifyIndexPage(root, nullptr, count));
      EXPECT_EQ(cursor_.GetRecordCount(), count);
      // Sized anew for each index, as both the key size and BuildKey follow the index selected
      // above.
      Bytes key(static_cast<std::size_t>(cursor_.GetKeySize()));
      for (const auto& [slot, record] : records) {
        cursor_.BuildKey(record, key);
        // Looks for the key together with its slot. A count alone would not show a key that points
        // to the wrong record.
        EXPECT_TRUE(cursor_.VerifyKeyEntry(key.data(), slot)) << Name(record);
      }
    }
  }

  void ExpectSoundNowAndAfterReopen() {
    {
      // The inner braces end this trace before the second check, so a failure there is reported as
      // "reopened" alone.
      SCOPED_TRACE("open");
      ExpectIndexesSound();
    }
    Reopen();
    SCOPED_TRACE("reopened");
    ExpectIndexesSound();
  }

  std::vector<std::string> NamesBy(std::int32_t index) {
    cursor_.SetIndexNumber(index);
    std::vector<std::string> names;
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    while (cursor_.GetNextRecord(record) == 0) names.push_back(Name(record));
    return names;
  }

  // Compared before and after an operation to show that no working copy stays behind and no file
  // is lost.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Names a1 b2 c1 d3 e2 (name, rank) in slot order: c and e repeat an earlier rank.
  void AppendWithRepeatedRanks() {
    const std::pair<const char*, std::int32_t> rows[] = {
        {"a", 1}, {"b", 2}, {"c", 1}, {"d", 3}, {"e", 2}};
    for (const auto& [name, rank] : rows) Append(name, rank);
  }

  std::string table_name_;
  TDataCursor cursor_{directory_};
};

TEST_F(IndexManagementTest, SecondaryIndexesGetTheKeysOfExistingLiveRecords) {
  CreateTable("Items");
  std::vector<std::pair<std::int32_t, std::string>> expected;  // rank, name of the live rows
  // 7919 and 400 share no factor, so the 400 names are all different, n1000 to n1399, but arrive
  // out of order: i = 1 gives 319 and n1319, i = 2 gives 238 and n1238. The ranks run from 0 to 22
  // only and so repeat often.
  for (std::int32_t i = 0; i < 400; ++i) {
    const std::string name = "n" + std::to_string(1000 + (i * 7919) % 400);
    Append(name, (i * 37) % 23);
  }
  // Some deleted slots: the build must skip them.
  cursor_.SetIndexNumber(0);
  // The highest number asked for is 1 + 39 * 5 = 196, when 361 records are still live, so each
  // move finds one. 400 - 40 leaves the 360 records checked below.
  for (std::int32_t i = 0; i < 40; ++i) {
    cursor_.SetToRecordNumber(1 + i * 5);
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    ASSERT_EQ(cursor_.GetCurrentRecord(record, false), 0);
    cursor_.DeleteRecord(record, false);
  }
  for (const auto& [slot, record] : LiveRecords()) {
    expected.emplace_back(GetInt(cursor_, record, kRank), Name(record));
  }
  // Sorting the pairs gives rank first and then name, the field order of ByRank. As names do not
  // repeat, this fixes the place of every record even though the index is not unique.
  std::sort(expected.begin(), expected.end());

  cursor_.AddSecondaryIndex(Index("ByRank", {kRank, kName}, 0, false), false);
  // The spaces around the name are dropped and the lookup below ignores case.
  cursor_.AddSecondaryIndex(Index(" ByName ", {kName}, 0, true), false);
  EXPECT_EQ(cursor_.GetIndexCount(), 2);
  EXPECT_TRUE(cursor_.IndexExists("byname"));
  EXPECT_FALSE(cursor_.IsIndexUnique(1));
  EXPECT_TRUE(cursor_.IsIndexUnique(2));
  // Rank takes 5 bytes and Name 12. The 4 of the RecordID are there because the index is not
  // unique, so records with equal values still have different keys.
  EXPECT_EQ(cursor_.GetIndexDesc(1).KeySize, 5 + 12 + 4);  // two fields and the RecordID
  EXPECT_EQ(cursor_.GetTableRecordCount(), 360);
  ExpectSoundNowAndAfterReopen();

  std::vector<std::string> by_rank;
  for (const auto& row : expected) by_rank.push_back(row.second);
  EXPECT_EQ(NamesBy(1), by_rank);
  std::vector<std::string> by_name = by_rank;
  std::sort(by_name.begin(), by_name.end());
  EXPECT_EQ(NamesBy(2), by_name);
}

TEST_F(IndexManagementTest, DuplicatesOfAUniqueIndexGoAsTheDataLostCallbackDecides) {
  struct Case {
    const char* name;
    bool primary;
    bool with_callback;
    bool drop_duplicates;
    // Holds the answers, a number of calls and the recorded calls. In the rows below an answer of
    // false stops the build, an empty list goes on, and a number of 1 ends the asking after the
    // first call, where 0 sets no such end.
    TDataLostScript script;
    // The build meets c, which repeats rank 1 of a, and then e, which repeats rank 2 of b, so a
    // full run leaves a, b and d. Stopping undoes the index but not the deletions already made:
    // with the answers true and false, c is gone and e stays.
    std::vector<std::string> remaining;  // in slot order
    bool index_added;
    std::size_t calls;
  } cases[] = {
      {"no callback: each later duplicate is deleted", false, false, false, {}, {"a", "b", "d"},
       true, 0},
      {"drop duplicates: deleted without asking", false, true, true, {}, {"a", "b", "d"}, true, 0},
      {"callback goes on: asked for each", false, true, false, {}, {"a", "b", "d"}, true, 2},
      {"stop asking after the first", false, true, false, {{}, 1, {}}, {"a", "b", "d"}, true, 1},
      {"stopped at the first: nothing changes", false, true, false, {{false}, 0, {}},
       {"a", "b", "c", "d", "e"}, false, 1},
      {"stopped at the second: the first stays deleted", false, true, false,
       {{true, false}, 0, {}}, {"a", "b", "d", "e"}, false, 2},
      {"primary index: duplicates leave the secondary index too", true, false, false, {},
       {"a", "b", "d"}, true, 0},
      {"primary index stopped at the second", true, true, false, {{true, false}, 0, {}},
       {"a", "b", "d", "e"}, false, 2},
  };
  std::int32_t table = 0;
  for (Case& row : cases) {
    SCOPED_TRACE(row.name);
    CreateTable("Dup" + std::to_string(++table));
    AppendWithRepeatedRanks();
    // An index that exists before the build, so each dropped duplicate must lose its key here too.
    // The soundness check at the end of the row would find one left over.
    cursor_.AddSecondaryIndex(Index("ByName", {kName}, 0, true), false);
    const std::set<std::string> files = Files();
    if (row.with_callback) cursor_.SetDataLostCallback(&row.script, ScriptedDataLost);
    if (row.primary) {
      cursor_.AddPrimaryIndex(Index("", {kRank}, 0, true), row.drop_duplicates);
      // A build that was stopped must leave the RecordID index in place as the primary index.
      EXPECT_EQ(cursor_.HasDefaultPrimaryIndex(), !row.index_added);
    } else {
      cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, true), row.drop_duplicates);
      EXPECT_EQ(cursor_.IndexExists("ByRank"), row.index_added);
      EXPECT_EQ(cursor_.GetIndexCount(), row.index_added ? 2 : 1);
    }
    EXPECT_EQ(Files(), files);  // the index file's copy is gone
    ASSERT_EQ(row.script.calls.size(), row.calls);
    for (const auto& [cause, context] : row.script.calls) {
      EXPECT_EQ(cause, 1);
      // A primary index has no name of its own to pass, so the callback gets the word Primary in
      // its place.
      EXPECT_EQ(context, row.primary ? "Primary" : "ByRank");
    }
    std::vector<std::string> names;
    // Once Rank is the primary index this walk is in rank order. For a, b and d that is 1, 2, 3,
    // the same as slot order, so one expected list serves both kinds of row.
    for (const auto& [slot, record] : LiveRecords()) names.push_back(Name(record));
    EXPECT_EQ(names, row.remaining);
    ExpectSoundNowAndAfterReopen();
  }
}

TEST_F(IndexManagementTest, ADuplicateDroppedByABuildTakesItsWordsAndEmptiesItsBlobs) {
  CreateTable("Words", true);
  Append("a", 1, "apple pie");
  Append("b", 2, "banana split");
  Append("c", 1, "cherry tart and apple");
  // Copies the bytes of c, the third record, before the build deletes it. They keep its blob
  // reference, which is needed below to try reading the value after it has gone.
  const Bytes dropped = LiveRecords().at(2).second;
  EXPECT_EQ(cursor_.EstimateTextSearchCount(kNotes, "cherry"), 1);
  EXPECT_EQ(cursor_.EstimateTextSearchCount(kNotes, "apple"), 2);
  // The rank of c repeats that of a, so c is dropped. "cherry" stood only in c and falls from 1 to
  // 0, while "apple" is also in a and falls from 2 to 1.
  cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, true), true);
  ASSERT_EQ(LiveRecords().size(), 2u);
  EXPECT_EQ(cursor_.EstimateTextSearchCount(kNotes, "cherry"), 0);
  EXPECT_EQ(cursor_.EstimateTextSearchCount(kNotes, "apple"), 1);
  // The dropped record's chain no longer holds its value under the tag it had.
  EXPECT_EQ(CodeOf([&] { cursor_.ReadBlobValue(kNotes, dropped); }), LEDRA_KEYORRECDELETED);
  for (const auto& [slot, record] : LiveRecords()) {
    EXPECT_TRUE(cursor_.CheckRecordTextWords(record, slot));
  }
  ExpectSoundNowAndAfterReopen();
}

TEST_F(IndexManagementTest, APrimaryIndexReplacesTheRecordIDIndexAndDeletingItBringsThatBack) {
  CreateTable("Items");
  // Names run down from k500 to k381, so name order is the reverse of the order of appending. A
  // walk still in RecordID order would fail the sorted check below.
  for (std::int32_t i = 0; i < 120; ++i) Append("k" + std::to_string(500 - i), i % 7);
  EXPECT_TRUE(cursor_.HasDefaultPrimaryIndex());
  cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, false), false);

  // The descriptor carries a name and is not unique, yet the primary index ends up nameless and
  // unique, as the next checks show.
  cursor_.AddPrimaryIndex(Index("ignored", {kName}, 0, false), false);
  EXPECT_FALSE(cursor_.HasDefaultPrimaryIndex());
  EXPECT_EQ(cursor_.GetIndexDesc(0).Name, "");
  EXPECT_TRUE(cursor_.IsIndexUnique(0));
  // Only the 12 bytes of Name: a unique index adds no RecordID to its key.
  EXPECT_EQ(cursor_.GetIndexDesc(0).KeySize, 12);
  ExpectSoundNowAndAfterReopen();
  std::vector<std::string> sorted = NamesBy(0);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  EXPECT_EQ(sorted.size(), 120u);
  // Taken while both the Name primary index and ByRank exist, the same set as after the rebuild at
  // the end, so the two page counts can be compared.
  const std::int32_t pages = cursor_.GetIndexPageCount();

  // An existing primary index is not replaced by another. It has to be deleted first, which the
  // next step does.
  EXPECT_EQ(CodeOf([&] { cursor_.AddPrimaryIndex(Index("", {kRank}, 0, true), false); }),
            LEDRA_PRIMARYKEYREDEFINE);
  cursor_.DeleteIndex("");
  EXPECT_TRUE(cursor_.HasDefaultPrimaryIndex());
  EXPECT_EQ(cursor_.GetIndexCount(), 1);
  EXPECT_EQ(cursor_.GetTableRecordCount(), 120);
  // The deletion leaves the cursor on the primary index, before the first record.
  EXPECT_EQ(cursor_.ActiveIndex(), 0);
  EXPECT_TRUE(cursor_.Bof());
  ExpectSoundNowAndAfterReopen();

  // The freed trees' pages serve the next build: the file does not grow.
  cursor_.AddPrimaryIndex(Index("", {kName}, 0, true), false);
  EXPECT_EQ(cursor_.GetIndexPageCount(), pages);
  ExpectSoundNowAndAfterReopen();
}

TEST_F(IndexManagementTest, DeletingIndexesRenumbersTheRestAndKeepsThemSound) {
  CreateTable("Items");
  // Ranks fall from 150 to 1 as the slots rise, so rank order and RecordID order are opposite and
  // cannot be mistaken for each other.
  for (std::int32_t i = 0; i < 150; ++i) Append("r" + std::to_string(i), 150 - i);
  cursor_.AddSecondaryIndex(Index("ByName", {kName}, 0, true), false);
  cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, false), false);
  cursor_.AddPrimaryIndex(Index("", {kRank, kName}, 0, true), false);
  cursor_.SetIndexName("byrank");
  cursor_.SetToRecordNumber(3);
  cursor_.SetIndexName("BYRANK");  // the active index already: the position stays
  EXPECT_EQ(cursor_.GetRecordNumber(), 3);

  // Dropping an index below the active one keeps that one active under its new number.
  cursor_.AddSecondaryIndex(Index("Spare", {kName}, 0, false), false);
  // ByName is 1, ByRank 2 and Spare 3. Dropping number 2 moves Spare down to 2, and the active
  // number has to move with it.
  cursor_.SetIndexName("Spare");
  cursor_.DropIndex(2, true);
  EXPECT_EQ(cursor_.ActiveIndex(), 2);
  EXPECT_EQ(cursor_.ActiveIndexName(), "Spare");
  cursor_.SetIndexName("ByName");
  cursor_.DropIndex(2, true);  // Spare, above the active one
  EXPECT_EQ(cursor_.ActiveIndexName(), "ByName");
  // ByRank comes back as number 2, since only ByName is left before it.
  cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, false), false);
  ExpectIndexesSound();

  cursor_.DeleteIndex(" BYNAME ");
  EXPECT_EQ(cursor_.GetIndexCount(), 1);
  EXPECT_FALSE(cursor_.IndexExists("ByName"));
  EXPECT_EQ(cursor_.GetIndexDesc(1).Name, "ByRank");
  // The soundness check had left index 2 active. DeleteIndex goes back to the primary index,
  // whereas DropIndex above kept the active one.
  EXPECT_EQ(cursor_.ActiveIndex(), 0);
  ExpectSoundNowAndAfterReopen();

  // Caught by hand because the index name in the error is checked as well as the code. The code
  // starts at 0, so a call that does not throw fails the check below.
  TErrorCode code = 0;
  std::string index_name;
  try {
    cursor_.DeleteIndex("ByName");
  } catch (const ELEDRAEngineError& error) {
    code = error.ErrorCode();
    index_name = error.ErrorIndexName();
  }
  EXPECT_EQ(code, LEDRA_INVALIDINDEXNAME);
  EXPECT_EQ(index_name, "ByName");

  const std::int32_t pages = cursor_.GetIndexPageCount();
  // Takes the primary index on Rank and Name away too, and the RecordID index returns in its
  // place.
  cursor_.DeleteAllIndexes();
  EXPECT_EQ(cursor_.GetIndexCount(), 0);
  EXPECT_TRUE(cursor_.HasDefaultPrimaryIndex());
  EXPECT_EQ(cursor_.GetIndexPageCount(), pages);  // the new tree lives on freed pages
  ExpectSoundNowAndAfterReopen();
  // Under the dropped primary index r0, with rank 150, came last.
  EXPECT_EQ(NamesBy(0).front(), "r0");  // RecordID order again
}

TEST_F(IndexManagementTest, RefusedDefinitionsAndCursorsChangeNothing) {
  CreateTable("Items");
  AppendWithRepeatedRanks();
  cursor_.AddSecondaryIndex(Index("ByName", {kName}, 0, true), false);
  // A row gives the definition, how the cursor is opened and the expected code. Wide can hold 400
  // characters, while a third of a 1024-byte page is 341 bytes, so a key on it is refused for both
  // kinds of index.
  struct Case {
    const char* name;
    TIndexDescriptor definition;
    bool primary;
    bool shared;
    bool read_only;
    TErrorCode code;
  } cases[] = {
      {"not exclusive", Index("X", {kRank}, 0, false), false, true, false, LEDRA_NEEDEXCLACCESS},
      {"read-only", Index("X", {kRank}, 0, false), false, false, true, LEDRA_OSEACCES},
      {"key above a third of the page", Index("X", {kWide}, 0, false), false, false, false,
       LEDRA_INVALIDKEY},
      {"primary key above a third of the page", Index("", {kWide}, 0, true), true, false, false,
       LEDRA_INVALIDKEY},
      {"no name", Index("  ", {kRank}, 0, false), false, false, false, LEDRA_INDEXNAMEREQUIRED},
      {"name starts with a digit", Index("1st", {kRank}, 0, false), false, false, false,
       LEDRA_INVALIDINDEXNAME},
      {"name taken", Index("byname", {kRank}, 0, false), false, false, false, LEDRA_INDEXEXISTS},
      {"BLOB field", Index("X", {kNotes}, 0, false), false, false, false, LEDRA_SEARCHCOLREQD},
  };
  const std::set<std::string> files = Files();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    cursor_.Close();
    // Set between Close and Open so that the mode holds from the opening on. Each row reopens the
    // table, and no row inherits the mode of the one before.
    cursor_.ReadOnly = row.read_only;
    cursor_.Open(table_name_, !row.shared);
    const auto add = [&] {
      if (row.primary) {
        cursor_.AddPrimaryIndex(row.definition, false);
      } else {
        cursor_.AddSecondaryIndex(row.definition, false);
      }
    };
    EXPECT_EQ(CodeOf(add), row.code);
    EXPECT_EQ(cursor_.GetIndexCount(), 1);
    EXPECT_TRUE(cursor_.HasDefaultPrimaryIndex());
    EXPECT_EQ(Files(), files);
    if (!row.read_only) ExpectIndexesSound();
  }
  cursor_.Close();
  // Reopen sets only Exclusive, so a read-only setting would otherwise stay on the cursor.
  cursor_.ReadOnly = false;
  Reopen();
  ExpectIndexesSound();
  EXPECT_EQ(CodeOf([&] { cursor_.SetIndexName("nosuch"); }), LEDRA_INVALIDINDEXNAME);
}

TEST_F(IndexManagementTest, AFailureInTheMiddleOfABuildPutsTheIndexFileBackAndIsPassedOn) {
  CreateTable("Items");
  for (std::int32_t i = 0; i < 300; ++i) Append("f" + std::to_string(i), i);
  cursor_.AddSecondaryIndex(Index("ByName", {kName}, 0, true), false);
  const std::set<std::string> files = Files();
  TDataLostScript script;  // would go on: a failure that is not a duplicate is not asked about
  cursor_.SetDataLostCallback(&script, ScriptedDataLost);
  // Room for two more index pages: the new tree runs out in the middle of its splits.
  const std::int64_t limit = engine_.MaxTableFileSize;
  // A ByRank key takes 5 + 4 = 9 bytes, so 300 of them make 2700 bytes, more than the 2048 of the
  // two pages allowed. The limit is set after ByName is built, so that only the new index runs
  // into it.
  engine_.MaxTableFileSize = cursor_.Table()->IndexFile().GetSize() + 2 * 1024;
  const TErrorCode code =
      CodeOf([&] { cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, false), false); });
  // CodeOf has caught the error by now, so the limit is restored on failure too, before the checks
  // reopen the table.
  engine_.MaxTableFileSize = limit;
  EXPECT_EQ(code, LEDRA_TABLEFULL);
  EXPECT_TRUE(script.calls.empty());
  EXPECT_EQ(cursor_.GetIndexCount(), 1);
  EXPECT_FALSE(cursor_.IndexExists("ByRank"));
  // Duplicates are the only reason for a build to delete records; this failure must cost none.
  EXPECT_EQ(cursor_.GetTableRecordCount(), 300);
  EXPECT_EQ(Files(), files);
  ExpectSoundNowAndAfterReopen();
}

TEST_F(IndexManagementTest, TheBuildReportsProgressInStepsEndingWith100) {
  CreateTable("Items");
  for (std::int32_t i = 0; i < 200; ++i) Append("p" + std::to_string(i), i);
  std::vector<std::int32_t> percents;
  cursor_.SetProgressCallback(&percents, RecordPercent);
  // A copy left behind by a build that never ended is replaced.
  const std::set<std::string> files = Files();
  // Planted after the file list was taken, so the equal lists below show that the leftover is gone
  // as well as the build's own copy.
  std::FILE* stale = std::fopen(PathOf("Items" + engine_.IndexUpgradeExtension).c_str(), "wb");
  ASSERT_NE(stale, nullptr);
  std::fputs("stale", stale);
  std::fclose(stale);
  cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, false), false);
  EXPECT_EQ(Files(), files);
  std::vector<std::int32_t> expected;
  // With 200 records each step of 5 percent stands for 10 of them, and the values 5 to 100 make 20
  // reports.
  for (std::int32_t p = 5; p <= 100; p += 5) expected.push_back(p);
  EXPECT_EQ(percents, expected);  // 20 progress steps: every 5 percent

  percents.clear();
  cursor_.Close();
  CreateTable("Empty");
  cursor_.SetProgressCallback(&percents, RecordPercent);
  cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, false), false);
  // With no records there are no steps in between, but the final 100 is still reported, once.
  EXPECT_EQ(percents, std::vector<std::int32_t>{100});
  ExpectSoundNowAndAfterReopen();
}

// The open cursor's writes after an index change follow the new definitions: keys go into an
// added index and no longer into a dropped one, and a new unique key refuses a duplicate.
TEST_F(IndexManagementTest, WritesAfterAnIndexChangeThroughTheCursorFollowTheNewDefinitions) {
  struct Case {
    const char* name;
    // Runs through the cursor that goes on to write, without a reopening in between, so its key
    // layouts have to be brought up to date by the change itself.
    std::function<void()> change;
    const char* next_name;  // "a" repeats the first record's name
    // 0 stands for an append that is accepted. Over Name alone a second "a" is a violation, but
    // over Name and Rank the keys are ("a", 1) and ("a", 3), which differ.
    TErrorCode code;
  };
  const auto by_name = [](bool unique) { return Index("ByName", {kName}, 0, unique); };
  const Case cases[] = {
      {"secondary added", [&] { cursor_.AddSecondaryIndex(by_name(false), false); }, "a", 0},
      {"unique secondary added", [&] { cursor_.AddSecondaryIndex(by_name(true), false); }, "a",
       LEDRA_KEYVIOL},
      {"secondary dropped", [&] { cursor_.DeleteIndex("ByRank"); }, "a", 0},
      {"primary added", [&] { cursor_.AddPrimaryIndex(Index("", {kName}, 0, true), false); },
       "a", LEDRA_KEYVIOL},
      {"primary over two fields added",
       [&] { cursor_.AddPrimaryIndex(Index("", {kName, kRank}, 0, true), false); }, "a", 0},
      {"primary added and dropped",
       [&] {
         cursor_.AddPrimaryIndex(Index("", {kName}, 0, true), false);
         cursor_.DeleteIndex("");
       },
       "a", 0},
  };
  int table = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    CreateTable("Changed" + std::to_string(++table));
    // Present before each change, so that one row can drop it and the others show that it goes on
    // receiving keys.
    cursor_.AddSecondaryIndex(Index("ByRank", {kRank}, 0, false), false);
    Append("a", 1);
    Append("b", 2);
    row.change();
    // A refused append must leave no key in any index, including those handled before the
    // violation was found. The soundness check at the end of the row compares each index with the
    // live records.
    EXPECT_EQ(CodeOf([&] { Append(row.next_name, 3); }), row.code);
    Append("d", 4);  // on the layouts the write before kept
    // The records a, b and d are there in each row, and the repeated name makes a fourth only
    // where it was accepted.
    EXPECT_EQ(cursor_.GetTableRecordCount(), row.code == 0 ? 4 : 3);
    ExpectSoundNowAndAfterReopen();
  }
}

}  // namespace index_management_test
}  // namespace dbe
