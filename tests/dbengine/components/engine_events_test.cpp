// The engine events reaching the application: custom SQL functions in select items and
// conditions, triggers that change or read the record, the answers to a failed record change,
// and custom encryption and compression of a whole table.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/query_params.h"
#include "dbengine/components/record_dataset.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/index_descriptor.h"
#include "platform/classlib/abort_exception.h"
#include "table_fixtures.h"

namespace dbc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The constructor only names the database and its directory. Each test decides when to open it, so
// handlers and functions can be installed before the first row is written or left until the rows
// exist.
class EngineEventsTest : public ComponentTest {
 protected:
  EngineEventsTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
  }
  TLEDRAEngineInstance& Settings() { return GetDefaultEngine()->Settings(); }
  void OpenWithClips() {
    // Triggers installed before this call also run for the five rows it writes, "clip 1" to "clip
    // 5". Tests that must not see them install their handler afterwards.
    database_.Open();
    CreateTitleTable(database_, "ClipTable", "clip", 5);
  }
  // Rows of the query's first column as text.
  std::vector<std::string> Select(const std::string& sql, const std::string& column) {
    // The query lives only for this call, so it is gone before the caller changes the table or
    // stops the engine.
    TLEDRAQuery query;
    query.SetDatabaseName("Clips");
    query.SQL().Add(sql);
    query.Open();
    std::vector<std::string> values;
    for (query.First(); !query.Eof(); query.Next()) {
      values.push_back(query.FieldByName(column).AsString());
    }
    return values;
  }
  // Appends a clip with the given Index and title through a cursor of its own.
  void AppendClip(std::int32_t index, const std::string& title) {
    // Working on a cursor instead of an INSERT statement lets the tests catch what the engine
    // itself throws for the refused record.
    dbe::TDataCursor cursor(*database_.Handle());
    cursor.Open("ClipTable", false);
    // The buffer has the size of a whole record and is initialised before any field is put into
    // it, so fields not set here hold defined contents.
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.InitRecord(record);
    // The engine's integer bytes, lowest first: index 9 becomes 9, 0, 0, 0. Only the low 16 bits
    // are filled in, so the helper serves indexes from 0 to 65535.
    const Bytes index_bytes{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
                            0, 0};
    cursor.PutField(cursor.GetTableFieldNumber("Index"), record, std::span(index_bytes));
    // The field takes the text with its closing zero byte, hence size() + 1: "refused" passes 8
    // bytes. c_str() guarantees that the zero is there.
    cursor.PutField(cursor.GetTableFieldNumber("Title"), record,
                    std::span(reinterpret_cast<const std::uint8_t*>(title.c_str()),
                              title.size() + 1));
    cursor.AppendRecord(record, true, true, false, false, false);
  }

  // As a member of the derived fixture it is destroyed before the ComponentTest part, and so
  // before the folder its directory points to.
  TLEDRADatabase database_;
};

// --- Custom functions ---------------------------------------------------------------------------

TEST_F(EngineEventsTest, CustomFunctionRunsInSelectItemsAndConditions) {
  // The function is declared with its result and parameter types before the database opens, so it
  // is known when the first statement that uses it is prepared.
  TLEDRAFunction& f = Settings().Functions().Add();
  f.SetName("F");
  f.SetResultType(classlib::ftInteger);
  f.Params().Add().SetDataType(classlib::ftInteger);
  f.Params().Add().SetDataType(classlib::ftInteger);
  std::vector<std::string> names;
  Settings().SetOnCustomFunction([&](TLEDRAEngineInstance& sender, const std::string& name,
                                     TLEDRAParams& params, classlib::TVariant& result) {
    EXPECT_EQ(&sender, &Settings());
    names.push_back(name);
    // The assertion protects the indexing below. Inside a lambda it leaves only the handler, not
    // the test, so the result then stays unset and the comparisons on the query fail as well.
    ASSERT_EQ(params.Count(), 2u);
    // The first argument counts tens and the second ones, so the result shows both values and
    // their order: F(1,2) gives 12, where swapped arguments would give 21.
    result = classlib::TVariant(params[0].Value().AsInteger() * 10 + params[1].Value().AsInteger());
  });
  OpenWithClips();
  EXPECT_EQ(Select("SELECT F(1,2) AS C FROM ClipTable WHERE Index = 1", "C"),
            std::vector<std::string>{"12"});
  // The two calls differ in their second argument. The condition F(Index, 0) = 30 picks Index 3,
  // and the select item then computes F(3, 2) = 32 for that row.
  EXPECT_EQ(Select("SELECT Index, F(Index, 2) AS V FROM ClipTable WHERE F(Index, 0) = 30", "V"),
            std::vector<std::string>{"32"});
  // Index 4 gives exactly 41 and is left out; Index 5 gives 51 and is the only match.
  EXPECT_EQ(Select("SELECT Title FROM ClipTable WHERE F(Index, 1) > 41", "Title"),
            (std::vector<std::string>{"clip 5"}));
  // all_of is true for an empty list, so the list must be shown to have entries first.
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const auto& n) { return n == "F"; }));

  Settings().SetOnCustomFunction(nullptr);  // no handler: every call is NULL
  // NULL = 30 is not true, so no row passes the condition, not even Index 3, which matched above.
  EXPECT_EQ(Select("SELECT Index FROM ClipTable WHERE F(Index, 0) = 30", "Index"),
            std::vector<std::string>{});
}

// --- Triggers -----------------------------------------------------------------------------------

TEST_F(EngineEventsTest, BeforeInsertTriggerChangesTheStoredValue) {
  std::string seen_table;
  bool wrappers_attached = false;
  // The addresses are only compared, not followed, so it does not matter whether the records still
  // exist when the test looks at them.
  std::vector<const TLEDRARecord*> records;
  Settings().BeforeInsertTrigger = [&](TLEDRAEngineInstance&, TLEDRASession& session,
                                       TLEDRADatabase& database, const std::string& table_name,
                                       TLEDRARecord& record) {
    seen_table = table_name;
    records.push_back(&record);
    // The wrappers passed in must stand for the engine objects in use: the database has to carry
    // the same handle as the one the test opened.
    wrappers_attached = session.Attached() && database.Handle() == database_.Handle();
    classlib::TField& title = record.DataSet().FieldByName("Title");
    // The trigger runs before the record is written, so a value set here is the one stored. Other
    // titles are left alone, which the "kept" row checks.
    if (title.AsString() == "new") title.SetAsString("changed by trigger");
  };
  OpenWithClips();
  database_.Execute("INSERT INTO ClipTable (Title) VALUES ('new')");
  database_.Execute("INSERT INTO ClipTable (Title) VALUES ('kept')");
  EXPECT_EQ(seen_table, "ClipTable");
  EXPECT_TRUE(wrappers_attached);
  ASSERT_EQ(records.size(), 7u);  // the five rows of the table, then the two statements
  EXPECT_EQ(records[0], records[4]) << "the cursor that wrote the five rows kept its record";
  const std::vector<std::string> titles = ReadTitles(database_, "ClipTable");
  ASSERT_EQ(titles.size(), 7u);
  // Positions 5 and 6 are the rows of the two statements, after the five rows made on opening.
  EXPECT_EQ(titles[5], "changed by trigger");
  EXPECT_EQ(titles[6], "kept");
}

TEST_F(EngineEventsTest, AfterDeleteTriggerSeesTheOldRecord) {
  std::vector<std::string> deleted;
  std::vector<bool> now_null;
  Settings().AfterDeleteTrigger = [&](TLEDRAEngineInstance&, TLEDRASession&, TLEDRADatabase&,
                                      const std::string&, TLEDRARecord& record) {
    TLEDRARecordDataSet& data_set = record.DataSet();
    // After the delete the record's current fields are null, and its former contents are reached
    // only through OldValue.
    deleted.push_back(data_set.OldValue("Title").AsString() + " #" +
                      data_set.OldValue("Index").AsString());
    now_null.push_back(data_set.FieldByName("Title").IsNull());
    // One record: First stands on it, Next runs past it.
    EXPECT_EQ(data_set.RecordCount(), 1);
    data_set.First();
    EXPECT_FALSE(data_set.Eof());
    data_set.Next();
    EXPECT_TRUE(data_set.Eof());
  };
  OpenWithClips();
  // One statement removes two rows, and the trigger runs once for each, with that row's own old
  // values.
  database_.Execute("DELETE FROM ClipTable WHERE Index = 3 OR Index = 5");
  EXPECT_EQ(deleted, (std::vector<std::string>{"clip 3 #3", "clip 5 #5"}));
  EXPECT_EQ(now_null, (std::vector<bool>{true, true}));

  EXPECT_EQ(ReadTitles(database_, "ClipTable"),
            (std::vector<std::string>{"clip 1", "clip 2", "clip 4"}));
}

// The buffers an after-delete trigger sees live only inside the engine's call: a record object
// kept past it must not read them.
TEST_F(EngineEventsTest, ARecordKeptPastItsOperationShowsNoValues) {
  OpenWithClips();
  TLEDRARecord* kept = nullptr;
  Settings().AfterDeleteTrigger = [&](TLEDRAEngineInstance&, TLEDRASession&, TLEDRADatabase&,
                                      const std::string&, TLEDRARecord& record) {
    // The pointer is followed after the handler has returned. That relies on the cursor keeping
    // its record object, and so on the cursor still being in scope at the checks below.
    kept = &record;
  };
  dbe::TDataCursor cursor(*database_.Handle());
  cursor.Open("ClipTable", false);
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.SetToBegin();
  // A result of 0 means a record was read. DeleteRecord is given that buffer, so the test stops
  // here if there is none.
  ASSERT_EQ(cursor.GetNextRecord(record), 0);
  cursor.DeleteRecord(record, true);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->DataSet().Record().empty());
  EXPECT_TRUE(kept->DataSet().FieldByName("Title").IsNull());
  EXPECT_EQ(kept->DataSet().OldValue("Title").AsString(), "clip 1");
}

TEST_F(EngineEventsTest, AFailingTriggerBecomesTheTriggerErrorNamingTheTable) {
  OpenWithClips();
  // Installed only after the table is filled; set earlier, it would refuse the five starting rows
  // too.
  Settings().BeforeInsertTrigger = [](TLEDRAEngineInstance&, TLEDRASession&, TLEDRADatabase&,
                                      const std::string&, TLEDRARecord&) {
    throw std::runtime_error("no more clips");
  };
  try {
    AppendClip(9, "refused");
    ADD_FAILURE() << "the insert went through";
  } catch (const dbe::ELEDRAEngineError& error) {
    // An ordinary exception from the handler reaches the caller as an engine error with the
    // trigger's code. Its text is kept as the message and the table name is added.
    EXPECT_EQ(error.ErrorCode(), dbe::LEDRA_TRIGGERERROR);
    EXPECT_EQ(error.ErrorMessage(), "no more clips");
    EXPECT_EQ(error.ErrorTableName(), "ClipTable");
  }
  // Still the five starting rows: the refused record left nothing behind.
  EXPECT_EQ(ReadTitles(database_, "ClipTable").size(), 5u);
}

// The cases share one table, so their order counts. Retry comes last because it alone adds a row;
// placed earlier, it would make the others find 6 rows where they expect 5.
TEST_F(EngineEventsTest, InsertErrorAnswersFailAbortAndRetry) {
  struct Case {
    const char* name;
    classlib::TDataAction answer;
    std::size_t rows_after;
  } cases[] = {{"fail", classlib::daFail, 5}, {"abort", classlib::daAbort, 5},
               {"retry", classlib::daRetry, 6}};
  OpenWithClips();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    int calls = 0;
    std::int32_t seen_index = 0;
    // The handler is set anew in each pass because it captures that pass's counters and row by
    // reference.
    Settings().OnInsertError = [&](TLEDRAEngineInstance&, TLEDRASession&, TLEDRADatabase&,
                                   const std::string&, TLEDRARecord& record,
                                   const std::exception&, classlib::TDataAction& action) {
      ++calls;
      // Read before the retry branch changes the field, so this is the refused key 2 and not 100.
      seen_index = record.DataSet().FieldByName("Index").AsInteger();
      // The action arrives preset to daFail, so a handler that leaves it alone lets the error
      // through.
      EXPECT_EQ(action, classlib::daFail);
      action = row.answer;
      // The retry goes again with a free key.
      if (row.answer == classlib::daRetry) record.DataSet().FieldByName("Index").SetAsInteger(100);
    };
    try {
      AppendClip(2, "duplicate");  // Index 2 exists: the unique key refuses it
      // Reached only when the insert succeeded. The three ways out of the try block match the
      // three answers: a normal end for retry, EAbort for abort, and the engine error for fail.
      EXPECT_EQ(row.answer, classlib::daRetry);
    } catch (const classlib::EAbort&) {
      EXPECT_EQ(row.answer, classlib::daAbort);
    } catch (const dbe::ELEDRAEngineError&) {
      EXPECT_EQ(row.answer, classlib::daFail);
    }
    // One call is right for retry as well: the second attempt uses the free key 100 and succeeds,
    // so the handler is not asked again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen_index, 2);
    const std::vector<std::string> titles = ReadTitles(database_, "ClipTable");
    EXPECT_EQ(titles.size(), row.rows_after);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "duplicate"),
              row.answer == classlib::daRetry ? 1 : 0);
  }
  // The row was stored under the key the handler put in, not the 2 it was first sent with.
  EXPECT_EQ(Select("SELECT Index FROM ClipTable WHERE Title = 'duplicate'", "Index"),
            std::vector<std::string>{"100"});
}

// --- Encryption and compression -------------------------------------------------------------------

// A toy block cipher keyed by the password's byte sum: enough to tell its output from the
// engine's own and to round-trip.
void InstallToyCipher(TLEDRAEngineInstance& settings, int& blocks) {
  settings.SetOnCryptoInit([](TLEDRAEngineInstance&, std::span<const std::uint8_t> key,
                              dbe::TCryptoContext& context) {
    // The context carries 8 bytes of data, of which only the first is used, for the key sum the
    // block handlers read.
    context = dbe::TCryptoContext(8);
    std::uint8_t sum = 0x5A;
    // The sum starts at 0x5A and wraps at 256: key bytes 1 and 2 give 0x5D.
    for (std::uint8_t byte : key) sum = static_cast<std::uint8_t>(sum + byte);
    *static_cast<std::uint8_t*>(context.Data()) = sum;
  });
  // The counter is captured by reference, so it must outlive the time the handler is installed.
  // The same holds for the two counters of the compressor.
  settings.SetOnEncryptBlock([&blocks](TLEDRAEngineInstance&, dbe::TCryptoContext& context,
                                       std::span<std::uint8_t, 8> block) {
    ++blocks;
    const auto k = *static_cast<const std::uint8_t*>(context.Data());
    for (std::uint8_t& byte : block) byte ^= k;
    // Rotates left by one, so after the XOR byte 0 ends up last: positions 0 1 2 3 4 5 6 7 become
    // 1 2 3 4 5 6 7 0.
    std::rotate(block.begin(), block.begin() + 1, block.end());
  });
  settings.SetOnDecryptBlock([](TLEDRAEngineInstance&, dbe::TCryptoContext& context,
                                std::span<std::uint8_t, 8> block) {
    const auto k = *static_cast<const std::uint8_t*>(context.Data());
    // Taking the last byte as the new first one undoes the left rotation. The XOR with the same
    // key byte then restores the values.
    std::rotate(block.begin(), block.end() - 1, block.end());
    for (std::uint8_t& byte : block) byte ^= k;
  });
  // The block handlers do not change the context, so there is nothing to set back between runs.
  settings.SetOnCryptoReset([](TLEDRAEngineInstance&, dbe::TCryptoContext&) {});
}

// A toy compressor: a marker byte and the bytes reversed.
void InstallToyCompression(TLEDRAEngineInstance& settings, int& compressed, int& expanded) {
  settings.SetOnCompress([&compressed](TLEDRAEngineInstance&, std::span<const std::uint8_t> input,
                                       std::uint8_t, Bytes& output) {
    ++compressed;
    // assign replaces whatever the buffer held before. Input 1 2 3 comes out as C5 3 2 1, one byte
    // longer than it went in.
    output.assign(1, 0xC5);
    output.insert(output.end(), input.rbegin(), input.rend());
  });
  settings.SetOnDecompress([&expanded](TLEDRAEngineInstance&, std::span<const std::uint8_t> input,
                                       Bytes& output) {
    ++expanded;
    // Data without the marker was not made by this compressor and raises an error instead of
    // yielding wrong bytes. The empty check comes first because input[0] needs at least one byte.
    if (input.empty() || input[0] != 0xC5) throw std::runtime_error("not ours");
    // Read backwards, the marker comes last, and rend() - 1 leaves it out: C5 3 2 1 gives 1 2 3.
    output.assign(input.rbegin(), input.rend() - 1);
  });
}

TEST_F(EngineEventsTest, CustomEncryptionAndCompressionRoundTripATable) {
  int blocks = 0, compressed = 0, expanded = 0;
  // The handlers go in before the table is created, so its files are written with the custom
  // cipher and compressor from the start.
  InstallToyCipher(Settings(), blocks);
  InstallToyCompression(Settings(), compressed, expanded);
  database_.Open();
  // The session needs the password before a statement opens the encrypted table. It is added again
  // after each restart below.
  database_.Session()->AddPassword("secret");
  dbe::TTableDefinition definition;
  definition.Encrypted = true;
  definition.Password = "secret";
  definition.LastAutoInc = -1;
  definition.Fields = {dbe::table_fixtures::Field("Index", classlib::ftAutoInc, 0),
                       dbe::table_fixtures::Field("Title", classlib::ftString, 40),
                       dbe::table_fixtures::Field("Body", classlib::ftMemo, 0)};
  // Only the memo field is compressed, so the compression counters depend on the Body values.
  definition.Fields[2].Compression = 6;
  dbe::table_fixtures::Number(definition.Fields);
  definition.PrimaryIndex.FieldCount = 1;
  definition.PrimaryIndex.FieldNumbers[0] = 1;
  definition.PrimaryIndex.Unique = true;
  {
    // The creating cursor holds the table exclusively. Its own block ends that hold before the
    // INSERT statements open the table.
    dbe::TDataCursor creator(*database_.Handle());
    creator.SetTableName("Secret");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }
  std::vector<std::string> bodies;
  for (int row = 1; row <= 3; ++row) {
    // Row 1 gives 700 times 'b' followed by " body 1", 707 characters. Start and end differ, so a
    // body left reversed would not compare equal.
    bodies.push_back(std::string(700, static_cast<char>('a' + row)) + " body " +
                     std::to_string(row));
    database_.Execute("INSERT INTO Secret (Title, Body) VALUES ('title " + std::to_string(row) +
                      "', '" + bodies.back() + "')");
  }
  // The handlers must really have run; otherwise the engine's own cipher and compression could
  // pass the round trip below.
  EXPECT_GT(blocks, 0);
  EXPECT_GT(compressed, 0);

  // Closed and the engine stopped: the rows come back from the files alone.
  Settings().SetActive(false);
  database_.Open();
  database_.Session()->AddPassword("secret");
  EXPECT_EQ(Select("SELECT Title FROM Secret ORDER BY Title", "Title"),
            (std::vector<std::string>{"title 1", "title 2", "title 3"}));
  // Sorting by title puts the rows in the order they were inserted, which is the order of the
  // bodies list.
  EXPECT_EQ(Select("SELECT Title, Body FROM Secret ORDER BY Title", "Body"), bodies);
  EXPECT_GT(expanded, 0);

  // Without the cipher events the engine's own cipher cannot read the table.
  Settings().SetActive(false);
  // All four handlers are removed together while the engine is stopped, so the next opening reads
  // the files without any part of the toy cipher.
  Settings().SetOnCryptoInit(nullptr);
  Settings().SetOnEncryptBlock(nullptr);
  Settings().SetOnDecryptBlock(nullptr);
  Settings().SetOnCryptoReset(nullptr);
  database_.Open();
  database_.Session()->AddPassword("secret");
  // Either outcome is accepted, an error or wrong rows. If Select throws, the optional stays
  // empty, and an empty optional does not equal any list, so the final check holds in that case
  // too.
  std::optional<std::vector<std::string>> titles;
  try {
    titles = Select("SELECT Title FROM Secret ORDER BY Title", "Title");
  } catch (const classlib::EDatabaseError&) {
  }
  EXPECT_NE(titles, (std::vector<std::string>{"title 1", "title 2", "title 3"}));
}

}  // namespace
}  // namespace dbc
