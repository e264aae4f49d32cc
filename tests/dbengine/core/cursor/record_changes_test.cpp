// Appending, modifying and deleting records through a cursor on a table with a unique primary
// index on a name and two secondary indexes: every index verifies and walks in the expected
// order afterwards, refused writes change nothing, and the system values follow their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/abort_exception.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "helper_process.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace record_changes_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kId = 1;
constexpr std::int32_t kName = 2;
constexpr std::int32_t kRank = 3;
constexpr std::int32_t kNote = 4;
constexpr std::int32_t kPrice = 5;
constexpr std::int32_t kByRank = 1;
constexpr std::int32_t kById = 2;

// One key field; the table's creation completes the key size.
TIndexDescriptor KeyOn(const std::string& name, std::uint16_t field, bool unique) {
  return Index(name, {field}, 0, unique);
}

class RecordChangesTest : public DiskDirectoryTest {
 protected:
  RecordChangesTest() {
    TTableDefinition definition;
    definition.LastAutoInc = -1;
    definition.Fields = {table_fixtures::Field("Id", classlib::ftAutoInc, 0),
                         table_fixtures::Field("Name", classlib::ftString, 10),
                         table_fixtures::Field("Rank", classlib::ftInteger, 0),
                         table_fixtures::Field("Note", classlib::ftString, 10),
                         table_fixtures::Field("Price", classlib::ftBCD, 0)};
    definition.Fields[4].Scale = 2;
    definition.Fields[4].DefaultValue = "12.5";
    definition.Fields[2].DefaultValue = "7";
    definition.Fields[3].DefaultValue = "none";
    definition.Fields[1].Required = true;
    definition.Fields[2].MinValue = "0";
    definition.Fields[2].MaxValue = "100";
    definition.Fields[3].MinValue = "b";  // also refuses an empty note
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = KeyOn("", kName, true);
    definition.SecondaryIndexes = {KeyOn("ByRank", kRank, false), KeyOn("ById", kId, true)};
    TDataCursor creator(directory_);
    creator.SetTableName("Clips");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    cursor_.Open("Clips", false);
  }

  // Another process with the table open and no lock retries: the other party of the lock tests.
  void OpenInHelper(testing_support::HelperProcess& helper) {
    ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
    ASSERT_EQ(helper.Ask("tretries 0"), "ok");
    ASSERT_EQ(helper.Ask("topen Clips"), "ok");
  }
  // The helper's answer to locking the record; a lock it got is let go again at once.
  static std::string HelperLocks(testing_support::HelperProcess& helper, std::int32_t slot) {
    const std::string answer = helper.Ask("tlockrec " + std::to_string(slot));
    if (answer == "ok") {
      EXPECT_EQ(helper.Ask("tunlockrec " + std::to_string(slot)), "ok");
    }
    return answer;
  }

  Bytes NewRecord(const std::string& name, std::int32_t rank) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0xAA);
    cursor_.InitRecord(record);
    SetName(record, name);
    SetInt(record, kRank, rank);
    return record;
  }
  void SetName(Bytes& record, const std::string& name) {
    cursor_.PutField(kName, record,
                     std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1));
  }
  void SetInt(Bytes& record, std::int32_t field, std::int32_t value) {
    Bytes bytes(4);
    WriteInt32LE(value, bytes);
    cursor_.PutField(field, record, std::span<const std::uint8_t>(bytes));
  }
  std::string Name(const Bytes& record) {
    Bytes value(11, 0);
    if (cursor_.GetField(kName, record, value)) return "<null>";
    return reinterpret_cast<const char*>(value.data());
  }
  std::int32_t Int(const Bytes& record, std::int32_t field) {
    Bytes value(4, 0);
    return cursor_.GetField(field, record, value) ? -1 : ReadInt32LE(value);  // -1: NULL
  }
  void Append(Bytes record) { cursor_.AppendRecord(record, true, true, false, false, false); }

  // Stands on the record with the name (primary index active afterwards).
  void GoTo(const std::string& name) {
    cursor_.SetIndexNumber(0);
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    while (cursor_.GetNextRecord(record) == 0) {
      if (Name(record) == name) return;
    }
    FAIL() << "no record " << name;
  }

  // The names in the order of the index, after the index verified whole.
  std::vector<std::string> NamesBy(std::int32_t index) {
    cursor_.SetIndexNumber(index);
    TIndexFile& index_file = cursor_.Table()->IndexFile();
    const std::int32_t count = cursor_.GetTableRecordCount();
    if (count > 0) {
      EXPECT_TRUE(cursor_.VerifyIndexPage(index_file.GetRootPage(index), nullptr, count));
    }
    std::vector<std::string> names;
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    Bytes key(static_cast<std::size_t>(cursor_.GetKeySize()));
    while (cursor_.GetNextRecord(record) == 0) {
      cursor_.BuildKey(record, key);
      EXPECT_TRUE(cursor_.VerifyKeyEntry(key.data(), cursor_.GetPhysicalRecordNumber()));
      names.push_back(Name(record));
    }
    return names;
  }

  void ExpectOrders(const std::vector<std::string>& by_name,
                    const std::vector<std::string>& by_rank,
                    const std::vector<std::string>& by_id) {
    EXPECT_EQ(NamesBy(0), by_name);
    EXPECT_EQ(NamesBy(kByRank), by_rank);
    EXPECT_EQ(NamesBy(kById), by_id);
    EXPECT_EQ(cursor_.GetTableRecordCount(), static_cast<std::int32_t>(by_name.size()));
  }

  // Names and ranks e3 b1 d3 a2 c5 get the ids 1 to 5.
  void AppendFive() {
    const std::pair<const char*, std::int32_t> rows[] = {
        {"e", 3}, {"b", 1}, {"d", 3}, {"a", 2}, {"c", 5}};
    for (const auto& [name, rank] : rows) Append(NewRecord(name, rank));
  }

  TDataCursor cursor_{directory_};
};

TEST_F(RecordChangesTest, AppendModifyAndDeleteKeepEveryIndexInStep) {
  AppendFive();
  ExpectOrders({"a", "b", "c", "d", "e"}, {"b", "a", "e", "d", "c"}, {"e", "b", "d", "a", "c"});

  GoTo("d");
  Bytes record = cursor_.CurrentRecord();
  ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
  const std::int32_t record_id = ReadInt32LE(std::span(record).subspan(5, 4));
  SetName(record, "f");
  SetInt(record, kRank, 0);
  cursor_.ModifyRecord(record, true, true, false);
  EXPECT_EQ(Name(cursor_.CurrentRecord()), "f");
  EXPECT_EQ(ReadInt32LE(std::span(cursor_.CurrentRecord()).subspan(5, 4)), record_id);

  GoTo("b");
  ASSERT_EQ(cursor_.GetCurrentRecord(record, false), 0);
  cursor_.DeleteRecord(record, true);
  EXPECT_EQ(Name(cursor_.CurrentRecord()), "c");  // the neighbour after the deleted key
  ExpectOrders({"a", "c", "e", "f"}, {"f", "a", "e", "c"}, {"e", "f", "a", "c"});

  // The freed slot serves the next append; everything is on disk for a new cursor.
  const std::int32_t slots = cursor_.GetRecordSlotCount();
  Append(NewRecord("g", 4));
  EXPECT_EQ(cursor_.GetRecordSlotCount(), slots);
  EXPECT_EQ(Int(cursor_.CurrentRecord(), kId), 6);
  cursor_.Close();
  cursor_.Open("Clips", false);
  ExpectOrders({"a", "c", "e", "f", "g"}, {"f", "a", "e", "g", "c"}, {"e", "f", "a", "c", "g"});
}

// Each modify moves the keys of exactly the indexes whose fields it changed: after every row
// each index verifies whole and walks in its new order, the indexes left alone included.
TEST_F(RecordChangesTest, ModifiesMoveOnlyTheKeysWhoseFieldsChanged) {
  AppendFive();
  constexpr std::int32_t kNull = -1;
  constexpr std::int32_t kKeep = -2;
  struct Row {
    const char* name;
    const char* record;    // the name of the record modified
    const char* new_name;  // nullptr: kept
    std::int32_t rank;     // kNull, kKeep or the new rank
    const char* note;      // nullptr: kept
    std::vector<std::string> by_name, by_rank, by_id;
  } rows[] = {
      {"no indexed field", "a", nullptr, kKeep, "zzz",
       {"a", "b", "c", "d", "e"}, {"b", "a", "e", "d", "c"}, {"e", "b", "d", "a", "c"}},
      {"the secondary key's field only", "a", nullptr, 9, nullptr,
       {"a", "b", "c", "d", "e"}, {"b", "e", "d", "c", "a"}, {"e", "b", "d", "a", "c"}},
      {"the primary key's field only", "a", "h", kKeep, nullptr,
       {"b", "c", "d", "e", "h"}, {"b", "e", "d", "c", "h"}, {"e", "b", "d", "h", "c"}},
      {"both keys' fields", "d", "a", 0, "yyy",
       {"a", "b", "c", "e", "h"}, {"a", "b", "e", "c", "h"}, {"e", "b", "a", "h", "c"}},
      {"a value to NULL", "e", nullptr, kNull, nullptr,
       {"a", "b", "c", "e", "h"}, {"e", "a", "b", "c", "h"}, {"e", "b", "a", "h", "c"}},
      {"NULL to a value", "e", nullptr, 4, nullptr,
       {"a", "b", "c", "e", "h"}, {"a", "b", "e", "c", "h"}, {"e", "b", "a", "h", "c"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GoTo(row.record);
    Bytes record = cursor_.CurrentRecord();
    ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
    if (row.new_name != nullptr) SetName(record, row.new_name);
    if (row.rank == kNull) cursor_.PutField(kRank, record, std::nullopt);
    if (row.rank >= 0) SetInt(record, kRank, row.rank);
    if (row.note != nullptr) {
      cursor_.PutField(kNote, record,
                       std::span(reinterpret_cast<const std::uint8_t*>(row.note),
                                 std::strlen(row.note) + 1));
    }
    cursor_.ModifyRecord(record, true, true, false);
    ExpectOrders(row.by_name, row.by_rank, row.by_id);
  }
}

// A modify that does not reposition leaves the cursor on the record it wrote, whether or not it
// changed the walked index's key: a walk that changes another index's key as it goes meets every
// record once, in order.
TEST_F(RecordChangesTest, AWalkThatModifiesInPlaceMeetsEveryRecordOnce) {
  AppendFive();
  GoTo("a");
  Bytes record = cursor_.CurrentRecord();
  std::vector<std::string> walked;
  for (auto code = decltype(cursor_.GetNextRecord(record)){0}; code == 0;
       code = cursor_.GetNextRecord(record)) {
    walked.push_back(Name(record));
    const std::int32_t rank = Int(record, kRank) + 10;
    SetInt(record, kRank, rank);
    cursor_.ModifyRecord(record, true, false, false);
    EXPECT_EQ(Name(cursor_.CurrentRecord()), walked.back());
    EXPECT_EQ(Int(cursor_.CurrentRecord(), kRank), rank);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  ExpectOrders({"a", "b", "c", "d", "e"}, {"b", "a", "e", "d", "c"}, {"e", "b", "d", "a", "c"});

  GoTo("c");
  record = cursor_.CurrentRecord();
  SetName(record, "cc");  // the walked key itself: the cursor follows its record
  cursor_.ModifyRecord(record, true, false, false);
  ASSERT_EQ(cursor_.GetNextRecord(record), 0);
  EXPECT_EQ(Name(record), "d");
}

// The record a modify leaves the cursor on reads back exactly as the cursor holds it, its prefix
// carrying the record number whatever the caller's buffer held there.
TEST_F(RecordChangesTest, TheRecordAModifyStandsOnIsTheOneStored) {
  struct TCase {
    const char* Name;
    const char* Record;
    std::int32_t Rank;     // -1: as it was
    const char* Note;      // nullptr: as it was
    bool ForeignPrefix;    // the buffer's prefix holds another number
  };
  const TCase kCases[] = {
      {"a field outside every index", "a", -1, "changed", false},
      {"another index's key", "b", 60, nullptr, false},
      {"both, with a foreign prefix", "c", 70, "more", true},
      {"nothing but the prefix", "d", -1, nullptr, true},
  };
  AppendFive();
  for (const TCase& row : kCases) {
    SCOPED_TRACE(row.Name);
    GoTo(row.Record);
    Bytes record = cursor_.CurrentRecord();
    ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
    if (row.Rank >= 0) SetInt(record, kRank, row.Rank);
    if (row.Note != nullptr) {
      cursor_.PutField(kNote, record,
                       std::span(reinterpret_cast<const std::uint8_t*>(row.Note),
                                 std::strlen(row.Note) + 1));
    }
    const std::int32_t slot = cursor_.GetPhysicalRecordNumber();
    if (row.ForeignPrefix) WriteInt32LE(slot + 1000, std::span(record).subspan(1, 4));
    cursor_.ModifyRecord(record, true, false, false);
    const Bytes held = cursor_.CurrentRecord();
    EXPECT_EQ(ReadInt32LE(std::span(held).subspan(1, 4)), slot);
    GoTo(row.Record);
    EXPECT_EQ(cursor_.CurrentRecord(), held);
  }
  ExpectOrders({"a", "b", "c", "d", "e"}, {"a", "e", "d", "b", "c"}, {"e", "b", "d", "a", "c"});
}

TEST_F(RecordChangesTest, ADuplicateKeyNamesItsIndexAndChangesNothing) {
  AppendFive();
  TDataFileHeader& state = cursor_.Table()->DataFile().State();
  const std::int32_t last_id = state.LastRecordID();
  const std::int32_t last_auto_inc = state.LastAutoInc();
  const std::int32_t slots = cursor_.GetRecordSlotCount();
  struct Case {
    const char* what;
    std::function<void()> write;
    const char* index_name;
  } cases[] = {
      {"append, same name", [&] { Append(NewRecord("c", 9)); }, "Primary"},
      {"append, same id",
       [&] {
         Bytes record = NewRecord("z", 9);
         SetInt(record, kId, 2);
         Append(record);
       },
       "ById"},
      {"modify to a taken name",
       [&] {
         GoTo("a");
         Bytes record = cursor_.CurrentRecord();
         ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
         SetName(record, "e");
         cursor_.ModifyRecord(record, true, true, false);
       },
       "Primary"},
      {"modify to a taken id",
       [&] {
         GoTo("a");
         Bytes record = cursor_.CurrentRecord();
         ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
         SetInt(record, kId, 5);
         cursor_.ModifyRecord(record, true, true, false);
       },
       "ById"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.write();
      ADD_FAILURE() << "no error";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_KEYVIOL);
      EXPECT_NE(std::string(error.what()).find(std::string("'") + c.index_name + "'"),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(state.LastRecordID(), last_id);
    EXPECT_EQ(state.LastAutoInc(), last_auto_inc);
    EXPECT_EQ(cursor_.GetRecordSlotCount(), slots);
    ExpectOrders({"a", "b", "c", "d", "e"}, {"b", "a", "e", "d", "c"}, {"e", "b", "d", "a", "c"});
    cursor_.CancelRecord();
  }
  // A key another record has in an index that takes duplicates is no violation.
  GoTo("a");
  Bytes record = cursor_.CurrentRecord();
  ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
  SetInt(record, kRank, 3);
  cursor_.ModifyRecord(record, true, true, false);
  ExpectOrders({"a", "b", "c", "d", "e"}, {"b", "e", "d", "a", "c"}, {"e", "b", "d", "a", "c"});
}

// The unique test rides on the insert, so a refused append takes back the keys it had put in
// the indexes before the refusing one: also inside a transaction on an exclusive table.
TEST_F(RecordChangesTest, ARefusedAppendInATransactionLeavesEveryIndexAsItWas) {
  cursor_.Close();
  cursor_.Open("Clips", true);
  AppendFive();
  directory_.StartTransaction(false, {"Clips"});
  Bytes taken_id = NewRecord("z", 9);
  SetInt(taken_id, kId, 2);
  EXPECT_EQ(CodeOf([&] { Append(taken_id); }), LEDRA_KEYVIOL);
  Append(NewRecord("f", 4));
  directory_.CommitTransaction(false, true, false);
  ExpectOrders({"a", "b", "c", "d", "e", "f"}, {"b", "a", "e", "d", "f", "c"},
               {"e", "b", "d", "a", "c", "f"});
}

TEST_F(RecordChangesTest, DefaultsAutoIncrementAndRecordIDsFollowTheirRules) {
  // Exclusive: the header values set below are not read back from the file by the writes.
  cursor_.Close();
  cursor_.Open("Clips", true);
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0xAA);
  cursor_.InitRecord(record);
  EXPECT_EQ(Int(record, kRank), 7);
  EXPECT_EQ(Int(record, kId), -1);  // NULL until the append
  Bytes note(11, 0);
  ASSERT_FALSE(cursor_.GetField(kNote, record, note));
  EXPECT_STREQ(reinterpret_cast<const char*>(note.data()), "none");
  Bytes price(34, 0);
  ASSERT_FALSE(cursor_.GetField(kPrice, record, price));
  classlib::TBcd bcd;
  bcd.Precision = price[0];
  bcd.SignSpecialPlaces = price[1];
  std::copy(price.begin() + 2, price.end(), bcd.Fraction.begin());
  EXPECT_EQ(BcdToCurrency(bcd), classlib::Currency{125000});

  Bytes given = NewRecord("given", 1);
  SetInt(given, kId, 100);
  given[0] = 1;  // a status byte the caller left behind does not delete the stored record
  Append(given);
  EXPECT_EQ(Int(cursor_.CurrentRecord(), kId), 100);
  EXPECT_EQ(cursor_.CurrentRecord()[0], kRecordActive);
  Append(NewRecord("next", 1));
  EXPECT_EQ(Int(cursor_.CurrentRecord(), kId), 101);
  EXPECT_EQ(session_.LastAutoInc, 101);

  TDataFileHeader& state = cursor_.Table()->DataFile().State();
  state.SetLastAutoInc(2147483647);
  state.SetLastRecordID(2147483647);
  Append(NewRecord("wrapped", 1));
  EXPECT_EQ(Int(cursor_.CurrentRecord(), kId), 1);
  EXPECT_EQ(ReadInt32LE(std::span(cursor_.CurrentRecord()).subspan(5, 4)), 1);
  // The header follows the wrap, so the next values are 2 and not 1 again.
  EXPECT_EQ(state.LastAutoInc(), 1);
  EXPECT_EQ(state.LastRecordID(), 1);

  // A clone keeps the values but leaves the auto-increment field to the append.
  Bytes clone(static_cast<std::size_t>(cursor_.GetRecordSize()));
  ASSERT_EQ(cursor_.CloneCurrentRecord(clone), 0);
  EXPECT_EQ(Name(clone), "wrapped");
  EXPECT_EQ(Int(clone, kId), -1);
}

TEST_F(RecordChangesTest, EditsOfAMissingOrChangedRecordAreRefused) {
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0xAA);
  EXPECT_EQ(cursor_.GetCurrentRecord(record, false), LEDRA_NOCURRREC);
  EXPECT_EQ(record, Bytes(record.size(), 0));
  EXPECT_EQ(cursor_.CloneCurrentRecord(record), LEDRA_NOCURRREC);
  EXPECT_EQ(CodeOf([&] { cursor_.DeleteRecord(record, true); }), LEDRA_NOCURRREC);

  AppendFive();
  session_.SetLockProtocol(lpOptimistic);
  TDataCursor other(directory_);
  other.Open("Clips", false);
  GoTo("c");
  record = cursor_.CurrentRecord();
  ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
  // Another cursor changes the record meanwhile: the optimistic edit fails at its modify.
  Bytes changed(record.size());
  other.SetIndexNumber(0);
  other.SetToEnd();
  ASSERT_EQ(other.GetPriorRecord(changed), 0);  // "e"
  other.MoveBy(-2);                             // "c"
  changed = other.CurrentRecord();
  ASSERT_EQ(other.GetCurrentRecord(changed, true), 0);
  ASSERT_EQ(Name(changed), "c");
  SetInt(changed, kRank, 42);
  other.ModifyRecord(changed, true, true, false);
  SetInt(record, kRank, 43);
  EXPECT_EQ(CodeOf([&] { cursor_.ModifyRecord(record, true, true, false); }),
            LEDRA_KEYORRECDELETED);
  EXPECT_EQ(CodeOf([&] { cursor_.DeleteRecord(record, true); }), LEDRA_KEYORRECDELETED);
  cursor_.CancelRecord();
  GoTo("c");
  EXPECT_EQ(Int(cursor_.CurrentRecord(), kRank), 42);

  cursor_.Close();
  cursor_.ReadOnly = true;
  cursor_.Open("Clips", false);
  EXPECT_EQ(CodeOf([&] { Append(NewRecord("x", 1)); }), LEDRA_OSEACCES);
}


TEST_F(RecordChangesTest, ConstraintsRefuseAValueOutsideItsLimitsAndChangeNothing) {
  Append(NewRecord("a", 100));  // the limits are inclusive
  Append(NewRecord("b", 0));
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    TErrorCode code;
  } cases[] = {
      {"rank below", [&](Bytes& r) { SetInt(r, kRank, -1); }, LEDRA_MINVALERR},
      {"rank above", [&](Bytes& r) { SetInt(r, kRank, 101); }, LEDRA_MAXVALERR},
      {"no name", [&](Bytes& r) { cursor_.PutField(kName, r, std::nullopt); }, LEDRA_REQDERR},
      {"empty note", [&](Bytes& r) { cursor_.PutField(kNote, r, std::nullopt); }, LEDRA_MINVALERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes record = NewRecord("c", 1);
    c.change(record);
    EXPECT_EQ(CodeOf([&] { Append(record); }), c.code);
    GoTo("a");
    record = cursor_.CurrentRecord();
    ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
    c.change(record);
    EXPECT_EQ(CodeOf([&] { cursor_.ModifyRecord(record, true, true, false); }), c.code);
    cursor_.CancelRecord();
    ExpectOrders({"a", "b"}, {"b", "a"}, {"a", "b"});
    GoTo("a");
    EXPECT_EQ(Int(cursor_.CurrentRecord(), kRank), 100);
  }
}

TEST_F(RecordChangesTest, APessimisticEditHoldsItsRecordAgainstAnotherProcess) {
  AppendFive();  // "e" is in slot 1
  session_.SetLockRetryCount(0);
  testing_support::HelperProcess helper;
  ASSERT_NO_FATAL_FAILURE(OpenInHelper(helper));

  GoTo("e");
  Bytes record = cursor_.CurrentRecord();
  ASSERT_EQ(helper.Ask("tlockrec 1"), "ok");
  EXPECT_EQ(CodeOf([&] { cursor_.GetCurrentRecord(record, true); }), LEDRA_RECLOCKFAILED);
  EXPECT_EQ(CodeOf([&] { cursor_.DeleteRecord(record, false); }), LEDRA_RECLOCKFAILED);
  Append(NewRecord("f", 1));  // other records stay free to write
  ASSERT_EQ(helper.Ask("tunlockrec 1"), "ok");

  GoTo("e");
  record = cursor_.CurrentRecord();
  ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
  EXPECT_EQ(helper.Ask("tlockrec 1"), "fail 10258");  // held from the edit's start
  SetInt(record, kRank, 9);
  cursor_.ModifyRecord(record, true, true, false);
  ASSERT_EQ(helper.Ask("tlockrec 1"), "ok");
  ASSERT_EQ(helper.Ask("tunlockrec 1"), "ok");

  // Optimistic: the record is locked only inside the write.
  session_.SetLockProtocol(lpOptimistic);
  record = cursor_.CurrentRecord();
  ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
  ASSERT_EQ(helper.Ask("tlockrec 1"), "ok");
  SetInt(record, kRank, 10);
  EXPECT_EQ(CodeOf([&] { cursor_.ModifyRecord(record, true, true, false); }),
            LEDRA_RECLOCKFAILED);
  ASSERT_EQ(helper.Ask("tunlockrec 1"), "ok");
  cursor_.ModifyRecord(record, true, true, false);
  EXPECT_EQ(Int(cursor_.CurrentRecord(), kRank), 10);
  ExpectOrders({"a", "b", "c", "d", "e", "f"}, {"b", "f", "a", "d", "c", "e"},
               {"e", "b", "d", "a", "c", "f"});
}

// Inside a transaction a delete or an optimistic modify leaves its record's lock kept to the
// transaction's end, whether the transaction locked the record ahead or the write took the lock
// itself: another process cannot lock the record until the transaction commits or rolls back,
// and the records the writes did not touch stay free. A record the cursor holds for an edit is
// still refused to a delete's own lock.
TEST_F(RecordChangesTest, WritesInATransactionKeepTheirRecordLocksToItsEnd) {
  AppendFive();  // slots: e 1, b 2, d 3, a 4, c 5
  session_.SetLockRetryCount(0);
  session_.SetLockProtocol(lpOptimistic);
  testing_support::HelperProcess helper;
  ASSERT_NO_FATAL_FAILURE(OpenInHelper(helper));
  const TDataTable& table = *cursor_.Table();
  const auto helper_locks = [&](std::int32_t slot) { return HelperLocks(helper, slot); };
  const struct {
    const char* what;
    bool commit;
  } cases[] = {{"rolled back", false}, {"committed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    directory_.StartTransaction(false, {"Clips"});
    cursor_.LockRecordsAhead(1, 2);  // e and b: kept before their writes
    Bytes record;
    for (const char* name : {"e", "d", "b"}) {  // d's lock is the modify's own
      GoTo(name);
      record = cursor_.CurrentRecord();
      ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
      if (std::string(name) == "d") {
        SetInt(record, kRank, 9);
        cursor_.ModifyRecord(record, true, true, false);
      } else {
        cursor_.DeleteRecord(record, true);
      }
    }
    for (const std::int32_t slot : {1, 2, 3}) {
      SCOPED_TRACE(slot);
      EXPECT_TRUE(table.IsRecordLockKept(slot));
      EXPECT_FALSE(table.IsRecordLocked(slot));
      EXPECT_EQ(helper_locks(slot), "fail 10258");
    }
    EXPECT_EQ(helper_locks(4), "ok");

    session_.SetLockProtocol(lpPessimistic);
    GoTo("a");
    record = cursor_.CurrentRecord();
    ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
    EXPECT_EQ(CodeOf([&] { cursor_.DeleteRecord(record, false); }), LEDRA_RECLOCKFAILED);
    cursor_.CancelRecord();
    session_.SetLockProtocol(lpOptimistic);

    if (c.commit) {
      directory_.CommitTransaction(false, true, false);
    } else {
      directory_.RollbackTransaction(false);
    }
    for (const std::int32_t slot : {1, 2, 3, 4}) {
      SCOPED_TRACE(slot);
      EXPECT_FALSE(table.IsRecordLockKept(slot));
      EXPECT_EQ(helper_locks(slot), "ok");
    }
  }
  ExpectOrders({"a", "c", "d"}, {"a", "c", "d"}, {"d", "a", "c"});
}

// An append takes its slot's record lock for the write: a slot another process holds refuses
// the append, which changes nothing, in a transaction too. In a transaction the slots appended
// keep their locks until it ends; outside one the lock goes with the write.
TEST_F(RecordChangesTest, AnAppendHoldsItsSlotsLockAsLongAsItsTransaction) {
  AppendFive();
  session_.SetLockRetryCount(0);
  testing_support::HelperProcess helper;
  ASSERT_NO_FATAL_FAILURE(OpenInHelper(helper));
  const TDataTable& table = *cursor_.Table();
  const auto helper_locks = [&](std::int32_t slot) { return HelperLocks(helper, slot); };
  const struct {
    const char* what;
    bool in_transaction;
    const char* name;
  } cases[] = {{"in a transaction", true, "f"}, {"on its own", false, "g"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t slot = cursor_.GetRecordSlotCount() + 1;
    const std::int32_t count = cursor_.GetTableRecordCount();
    ASSERT_EQ(helper.Ask("tlockrec " + std::to_string(slot)), "ok");
    if (c.in_transaction) directory_.StartTransaction(false, {"Clips"});
    EXPECT_EQ(CodeOf([&] { Append(NewRecord(c.name, 4)); }), LEDRA_RECLOCKFAILED);
    EXPECT_EQ(cursor_.GetTableRecordCount(), count);
    EXPECT_EQ(cursor_.GetRecordSlotCount(), slot - 1);
    ASSERT_EQ(helper.Ask("tunlockrec " + std::to_string(slot)), "ok");
    Append(NewRecord(c.name, 4));
    EXPECT_EQ(cursor_.GetPhysicalRecordNumber(), slot);
    EXPECT_FALSE(table.IsRecordLocked(slot));
    EXPECT_EQ(table.IsRecordLockKept(slot), c.in_transaction);
    EXPECT_EQ(helper_locks(slot), c.in_transaction ? "fail 10258" : "ok");
    if (c.in_transaction) {
      directory_.CommitTransaction(false, true, false);
      EXPECT_FALSE(table.IsRecordLockKept(slot));
      EXPECT_EQ(helper_locks(slot), "ok");
    }
  }
  ExpectOrders({"a", "b", "c", "d", "e", "f", "g"}, {"b", "a", "e", "d", "f", "g", "c"},
               {"e", "b", "d", "a", "c", "f", "g"});
}

// What the hooks saw, and how the trigger-error hook answers.
struct TTriggerLog {
  std::vector<std::pair<std::int32_t, std::int32_t>> triggers;  // kind, record number
  std::vector<std::int32_t> error_kinds;
  std::int32_t before_insert_failures = 0;
  std::int32_t action = 0;
  // Each insert trigger (kinds 0 and 1) saw a cleared record as the one before.
  std::vector<bool> inserts_saw_cleared_before;
};

void LogTrigger(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
                const std::uint8_t* old_record, std::int32_t record_number, TDataCursor* cursor,
                TDataDirectory*) {
  auto& log = *static_cast<TTriggerLog*>(user_data);
  log.triggers.emplace_back(kind, record_number);
  if ((kind == 0 || kind == 1) && cursor != nullptr) {
    const auto size = static_cast<std::size_t>(cursor->GetRecordSize());
    log.inserts_saw_cleared_before.push_back(
        std::all_of(old_record, old_record + size, [](std::uint8_t b) { return b == 0; }));
  }
  if (kind == 0 && log.before_insert_failures > 0) {
    --log.before_insert_failures;
    throw classlib::Exception("refused by the trigger");
  }
}

void AnswerTriggerError(void* user_data, std::int32_t kind, TDataSession&, std::int32_t& action,
                        const std::exception&, std::uint8_t*, std::int32_t, TDataCursor*,
                        TDataDirectory*) {
  auto& log = *static_cast<TTriggerLog*>(user_data);
  log.error_kinds.push_back(kind);
  action = log.action;
}

TEST_F(RecordChangesTest, TriggersSeeEveryWriteAndTheirErrorHookFailsAbortsOrRetries) {
  TTriggerLog log;
  engine_.SetTriggerHook(&log, &LogTrigger);
  engine_.SetTriggerErrorHook(&log, &AnswerTriggerError);
  using Triggers = std::vector<std::pair<std::int32_t, std::int32_t>>;

  log.before_insert_failures = 1;
  log.action = 2;  // retry: the whole append runs again, its first trigger included
  Append(NewRecord("a", 1));
  EXPECT_EQ(log.triggers, (Triggers{{0, -1}, {0, -1}, {1, 1}}));
  EXPECT_EQ(log.error_kinds, std::vector<std::int32_t>{0});
  EXPECT_EQ(log.inserts_saw_cleared_before, std::vector<bool>(3, true));

  struct Case {
    const char* what;
    std::int32_t action;
    bool aborted;
  } cases[] = {{"fail", 0, false}, {"abort", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log = {};
    log.before_insert_failures = 1;
    log.action = c.action;
    try {
      Append(NewRecord("b", 2));
      ADD_FAILURE() << "no error";
    } catch (const classlib::EAbort&) {
      EXPECT_TRUE(c.aborted);
    } catch (const classlib::Exception& error) {
      EXPECT_FALSE(c.aborted);
      EXPECT_STREQ(error.what(), "refused by the trigger");
    }
    EXPECT_EQ(log.error_kinds, std::vector<std::int32_t>{0});
    EXPECT_EQ(cursor_.GetTableRecordCount(), 1);
  }

  log = {};
  Bytes record = cursor_.CurrentRecord();
  ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
  SetInt(record, kRank, 5);
  cursor_.ModifyRecord(record, true, true, false);
  record = cursor_.CurrentRecord();
  cursor_.DeleteRecord(record, true);
  EXPECT_EQ(log.triggers, (Triggers{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));

  log = {};
  cursor_.NoTriggers = true;
  Append(NewRecord("c", 3));
  EXPECT_TRUE(log.triggers.empty());

  // An edit begun on a record does not show through as an append's record before.
  cursor_.NoTriggers = false;
  log = {};
  Bytes edited = cursor_.CurrentRecord();
  ASSERT_EQ(cursor_.GetCurrentRecord(edited, true), 0);
  Append(NewRecord("d", 4));
  EXPECT_EQ(log.triggers, (Triggers{{0, -1}, {1, 2}}));
  EXPECT_EQ(log.inserts_saw_cleared_before, std::vector<bool>(2, true));
}

// The rank in the record before, as each modify trigger (kinds 2 and 3) saw it.
void LogRankBefore(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
                   const std::uint8_t* old_record, std::int32_t, TDataCursor* cursor,
                   TDataDirectory*) {
  if ((kind != 2 && kind != 3) || cursor == nullptr) return;
  const auto size = static_cast<std::size_t>(cursor->GetRecordSize());
  Bytes value(4, 0);
  const bool null = cursor->GetField(kRank, std::span(old_record, size), value);
  static_cast<std::vector<std::int32_t>*>(user_data)->push_back(null ? -1 : ReadInt32LE(value));
}

// A modify hands its triggers the record as it stood before the write, whether an edit began
// on it or the write takes the cursor's record as it is.
TEST_F(RecordChangesTest, ModifyTriggersSeeTheRecordBeforeTheWrite) {
  Append(NewRecord("a", 1));
  const auto rank_of = [&](const Bytes& record) {
    Bytes value(4, 0);
    return cursor_.GetField(kRank, record, value) ? -1 : ReadInt32LE(value);
  };
  std::vector<std::int32_t> ranks;
  engine_.SetTriggerHook(&ranks, &LogRankBefore);
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "an edit begun" : "no edit");
    ranks.clear();
    Bytes record = cursor_.CurrentRecord();
    if (edit) {
      ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
    }
    const std::int32_t before = rank_of(record);
    SetInt(record, kRank, before + 10);
    cursor_.ModifyRecord(record, true, true, false);
    EXPECT_EQ(ranks, (std::vector<std::int32_t>{before, before}));
    EXPECT_EQ(rank_of(cursor_.CurrentRecord()), before + 10);
  }
  engine_.SetTriggerHook(nullptr, nullptr);
}

}  // namespace record_changes_test
}  // namespace dbe
