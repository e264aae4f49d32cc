// The cursor's field list, field access in record buffers (every stored type, NULLs and the
// string and boolean rules) and its lookups of fields by number and name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"

namespace dbe {
namespace data_cursor_fields_test {

using Bytes = std::vector<std::uint8_t>;

// Opens a cursor on a table with thirteen fields of different types and exercises field access on
// record buffers in memory; no record is stored. Values go in through PutField and come back
// through GetField, whose result says whether the field is NULL. The tests use the field numbers 1
// to 13 directly, so a new field belongs at the end of the list, and the field count and the loop
// over the types must follow it.
class DataCursorFieldsTest : public DiskDirectoryTest {
 protected:
  DataCursorFieldsTest() {
    using namespace classlib;
    TTableDefinition definition = TestTableDefinition();
    definition.Fields = {
        table_fixtures::Field("Title", ftString, 8),    table_fixtures::Field("Day", ftDate, 0),
        table_fixtures::Field("Flag", ftBoolean, 0),    table_fixtures::Field("Small", ftSmallint, 0),
        table_fixtures::Field("Count", ftInteger, 0),   table_fixtures::Field("Ratio", ftFloat, 0),
        table_fixtures::Field("Amount", ftBCD, 0),      table_fixtures::Field("Raw", ftBytes, 6),
        table_fixtures::Field("At", ftTime, 0),         table_fixtures::Field("Stamp", ftDateTime, 0),
        table_fixtures::Field("Word", ftWord, 0),       table_fixtures::Field("Big", ftLargeint, 0),
        table_fixtures::Field("Notes", ftMemo, 0),
    };
    // List positions start at 0 but field numbers at 1: this is Title, field 1, and position 6
    // below is Amount, field 7. The upper case set here is why the string test expects "AB" for
    // "ab".
    definition.Fields[0].CharCase = kCharCaseUpper;
    definition.Fields[6].Scale = 4;
    table_fixtures::Number(definition.Fields);
    TDataTable& created = directory_.CreateTable("Clips", definition, false);
    // Gives back the table that CreateTable handed out, so that the cursor opens it on its own.
    directory_.ReleaseTable(created, false, false, nullptr, nullptr);
    cursor_.Open("Clips", false);
    // The size is known only once the cursor is open. With every presence byte zero, all fields
    // start out as NULL.
    record_.assign(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
  }

  // The buffer starts as 0xEE, so bytes that GetField does not fill show up in a comparison.
  // PhysicalSize covers the value without its presence byte.
  Bytes Read(std::int32_t field, bool& is_null) {
    Bytes value(static_cast<std::size_t>(cursor_.GetFieldDesc(field).PhysicalSize), 0xEE);
    is_null = cursor_.GetField(field, record_, value);
    return value;
  }
  // The span type is spelled out because PutField takes an optional one, with std::nullopt
  // standing for NULL.
  void Write(std::int32_t field, const Bytes& value) {
    cursor_.PutField(field, record_, std::span<const std::uint8_t>(value));
  }
  // Passes the exact length without a closing zero, so zero bytes inside the text reach PutField
  // too.
  void WriteText(std::int32_t field, const std::string& text) {
    cursor_.PutField(field, record_,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // Needs a zero byte within the value. Title has one even when full, because 8 characters sit in
  // a width of 9.
  std::string ReadText(std::int32_t field) {
    bool is_null = false;
    const Bytes value = Read(field, is_null);
    return reinterpret_cast<const char*>(value.data());
  }

  TDataCursor cursor_{directory_};
  Bytes record_;
};

TEST_F(DataCursorFieldsTest, EveryStoredTypeRoundTripsAndNullClearsIt) {
  ASSERT_EQ(cursor_.GetFieldCount(), 13);
  // Leaves out Title (1) and Notes (13), whose strings and BLOB references follow rules of their
  // own and would not come back unchanged or be cleared by NULL.
  for (std::int32_t field = 2; field <= 12; ++field) {
    const TFieldDescriptor& definition = cursor_.GetFieldDesc(field);
    SCOPED_TRACE(definition.Name);
    Bytes value(definition.PhysicalSize);
    // Gives neighbouring bytes different values, so swapped or shifted bytes are noticed: field 5
    // gets 5, 12, 19, 26.
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(i * 7 + field);
    // A boolean is stored as 0 or 1, so the byte pattern would not come back as written.
    if (definition.DataType == kDataTypeBoolean) value = {1, 0};
    bool is_null = true;
    // An empty buffer asks only whether the field is NULL, without fetching the value.
    EXPECT_TRUE(cursor_.GetField(field, record_, {}));
    Write(field, value);
    EXPECT_EQ(Read(field, is_null), value);
    EXPECT_FALSE(is_null);
    cursor_.PutField(field, record_, std::nullopt);
    // Reading a NULL field overwrites the 0xEE fill with zeros, so a caller never sees the value
    // written before.
    EXPECT_EQ(Read(field, is_null), Bytes(value.size(), 0));
    EXPECT_TRUE(is_null);
  }
}

TEST_F(DataCursorFieldsTest, StringsAreTrimmedCutCasedAndEmptyMeansNull) {
  struct Case {
    const char* name;
    std::string written;
    std::string read;
    bool is_null;
  } cases[] = {
      {"trailing blanks go", "ab  ", "AB", false},
      {"all blanks are NULL", "   ", "", true},
      {"empty is NULL", "", "", true},
      {"longer than 8 keeps 8", "abcdefghijk", "ABCDEFGH", false},
      {"stops at a zero byte", std::string("ab\0cd", 5), "AB", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // All rows share one record. The rows that expect NULL follow one that left "AB" there, so the
    // write has to clear an existing value.
    WriteText(1, row.written);
    EXPECT_EQ(ReadText(1), row.read);
    EXPECT_EQ(cursor_.GetField(1, record_, {}), row.is_null);
  }
}

TEST_F(DataCursorFieldsTest, BooleansStoreZeroOrOneAndBlobsKeepTheirReference) {
  Write(3, {2, 0});
  bool is_null = true;
  EXPECT_EQ(Read(3, is_null), (Bytes{1, 0}));

  // A stored block number leaves the presence byte; an open BLOB's negative handle sets it
  // from the empty flag; NULL keeps the reference.
  const std::int32_t notes = 13;
  Write(notes, {5, 0, 0, 0});
  // The field was NULL before and writing block number 5 does not change that, although the
  // reference itself is stored.
  EXPECT_TRUE(cursor_.GetField(notes, record_, {}));
  Bytes open_handle(4);
  WriteInt32LE(-3, open_handle);
  cursor_.PutField(notes, record_, std::span<const std::uint8_t>(open_handle), false, false);
  EXPECT_FALSE(cursor_.GetField(notes, record_, {}));
  cursor_.PutField(notes, record_, std::span<const std::uint8_t>(open_handle), false, true);
  EXPECT_TRUE(cursor_.GetField(notes, record_, {}));
  cursor_.PutField(notes, record_, std::nullopt);
  Bytes reference(4);
  // GetField reports NULL and still hands over the reference, here the handle -3. The other types
  // read as zeros in that case.
  EXPECT_TRUE(cursor_.GetField(notes, record_, reference));
  EXPECT_EQ(reference, open_handle);
}

TEST_F(DataCursorFieldsTest, SystemFieldsReadFromThePrefixAndAreNeverWritten) {
  // RecordID lies in the record's prefix, as 4 little-endian bytes from offset 5.
  WriteInt32LE(77, std::span(record_).subspan(5, 4));
  Bytes value(4);
  EXPECT_FALSE(cursor_.GetTableField(kRecordIDFieldNumber, record_, value));
  EXPECT_EQ(ReadInt32LE(value), 77);
  // The write of zeros is ignored without an error, and the 77 stays in place.
  cursor_.PutTableField(kRecordIDFieldNumber, record_, std::span<const std::uint8_t>(Bytes(4, 0)));
  EXPECT_EQ(ReadInt32LE(std::span(record_).subspan(5, 4)), 77);
}

TEST_F(DataCursorFieldsTest, LookupsByNumberAndNameRaise9985WithTheirContext) {
  EXPECT_EQ(cursor_.FindField("cOUNT").FieldNumber, 5);
  EXPECT_EQ(cursor_.FindField("Title").Origin, "Clips.Title");
  EXPECT_EQ(cursor_.FindTableField("recordid")->FieldNumber, kRecordIDFieldNumber);
  EXPECT_EQ(cursor_.GetTableFieldNumber("RECORDHASH"), kRecordHashFieldNumber);
  // An unknown name gives an empty result here, while FindField and GetTableFieldNumber raise an
  // error for it.
  EXPECT_FALSE(cursor_.FindTableField("Missing").has_value());
  EXPECT_EQ(cursor_.GetSourceField("Word")->Name, "Word");
  EXPECT_TRUE(cursor_.FieldExists("notes"));
  EXPECT_EQ(cursor_.GetBlobFieldCount(), 1);

  struct Case {
    const char* name;
    std::function<void()> action;
    std::string context;
  } cases[] = {
      {"field 0", [&] { cursor_.GetFieldDesc(0); }, "0"},
      {"beyond the count", [&] { cursor_.GetFieldDescByIndex(14); }, "14"},
      {"unknown name", [&] { cursor_.FindField("Nothing"); }, "Nothing"},
      {"unknown table field", [&] { cursor_.GetTableFieldNumber("Nothing"); }, "Nothing"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      row.action();
      // Reached only if the action did not throw. The failure is recorded and the remaining rows
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_OUTOFRANGE);
      // The quotes are part of the search, so a short context such as 0 cannot match a digit
      // elsewhere in the message.
      EXPECT_NE(std::string(error.what()).find("'" + row.context + "'"), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find("Clips"), std::string::npos);
    }
  }
}

TEST_F(DataCursorFieldsTest, AFieldOutsideTheRecordIsRefusedWith8961) {
  // A buffer cut short stands for a field placed past the record by a damaged definition.
  Bytes short_record(static_cast<std::size_t>(cursor_.FindField("Big").Offset) + 3, 0);
  // The buffer holds the presence byte and two of the eight value bytes. Even a bare NULL query,
  // which needs only the presence byte, requires the whole field to lie inside the record.
  EXPECT_EQ(CodeOf([&] { cursor_.GetField(12, short_record, {}); }), LEDRA_HEADERCORRUPT);
  EXPECT_EQ(CodeOf([&] { cursor_.PutField(12, short_record, std::nullopt); }),
            LEDRA_HEADERCORRUPT);
}

TEST_F(DataCursorFieldsTest, NamesLoseFolderAndExtensionAndCallbacksGoWithClose) {
  EXPECT_EQ(CodeOf([&] { cursor_.SetTableName("Other"); }), LEDRA_TABLEOPEN);
  int calls = 0;
  // A lambda without captures converts to a plain function pointer, so the counter has to travel
  // through user_data.
  cursor_.SetProgressCallback(&calls, [](void* user_data, std::int32_t) {
    ++*static_cast<int*>(user_data);
  });
  cursor_.DoProgress(50);
  EXPECT_EQ(calls, 1);
  cursor_.CloseCursor();
  // Closing dropped the callback, so this call leaves the count at 1.
  cursor_.DoProgress(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cursor_.GetFieldCount(), 0);

  cursor_.SetTableName("/some/folder/Clips.DAT");
  EXPECT_EQ(cursor_.TableName(), "Clips");
  cursor_.SetTableName(std::string(70, 'x'));
  EXPECT_EQ(cursor_.TableName(), std::string(60, 'x'));
  cursor_.SetDisplayName("Shown");
  EXPECT_EQ(cursor_.GetTableName(), "Shown");
}

TEST_F(DataCursorFieldsTest, AnExclusiveCursorNeverReportsAChange) {
  cursor_.StoreChangeCounts();
  EXPECT_FALSE(cursor_.HasTableChanged());
  TDataCursor other(directory_);
  other.Open("Clips", false);
  cursor_.Table()->DataFile().MarkHeaderChanged();
  EXPECT_TRUE(cursor_.HasTableChanged());
  // Reports the change and takes over the new counts, which is why the next query says false.
  EXPECT_TRUE(cursor_.CheckForChanges());
  EXPECT_FALSE(cursor_.HasTableChanged());
  // Both shared cursors are closed before the table is opened exclusively.
  other.Close();
  cursor_.Close();
  cursor_.Open("Clips", true);
  cursor_.Table()->DataFile().MarkHeaderChanged();
  EXPECT_FALSE(cursor_.HasTableChanged());
}

// A string write clears the field's whole width first, then keeps up to its width less one of
// the text, up to a zero byte, without trailing blanks unless fixed-width, in the field's case
// (Windows-1252 letters too); nothing left is NULL.
TEST(WriteFieldValueTest, StringsTakeTheFieldsWidthBlanksAndCase) {
  struct Case {
    const char* name;
    std::uint8_t char_case;
    TFieldSubType sub_type;
    std::string written;
    std::string stored;  // the value bytes up to the first zero
    bool is_null;
  } cases[] = {
      {"lower", kCharCaseLower, kSubTypeNone, "AbC\xC9  ", "abc\xE9", false},
      {"upper", kCharCaseUpper, kSubTypeNone, "ab\xE9 x", "AB\xC9 X", false},
      {"as written", kCharCaseNone, kSubTypeNone, "aB c ", "aB c", false},
      {"fixed width keeps blanks", kCharCaseUpper, kSubTypeFixedChar, "ab  ", "AB  ", false},
      {"fixed width all blanks", kCharCaseNone, kSubTypeFixedChar, "   ", "   ", false},
      {"all blanks are NULL", kCharCaseLower, kSubTypeNone, "    ", "", true},
      {"cut at the width", kCharCaseLower, kSubTypeNone, "ABCDEFGH", "abcde", false},
      {"ends at a zero byte", kCharCaseNone, kSubTypeNone, std::string("xy\0z", 4), "xy", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TFieldDescriptor field;
    field.FieldNumber = 2;
    field.DataType = kDataTypeString;
    field.SubType = row.sub_type;
    field.CharCase = row.char_case;
    // The presence byte sits at 3 and the value at 4 to 9. One of those six bytes is kept for the
    // closing zero, so "ABCDEFGH" is stored as "abcde".
    field.Offset = 3;
    field.PhysicalSize = 6;
    // A fill other than zero tells cleared bytes from those the write never touched.
    Bytes record(12, 0xEE);
    WriteFieldValue(field, record,
                    std::span(reinterpret_cast<const std::uint8_t*>(row.written.data()),
                              row.written.size()),
                    false, 0);
    EXPECT_EQ(record[3], row.is_null ? 0 : 1);
    const std::string stored(reinterpret_cast<const char*>(record.data() + 4));
    EXPECT_EQ(stored, row.stored);
    // The rest of the width is zeros, and the bytes around the field are untouched.
    for (std::size_t at = 4 + stored.size(); at < 10; ++at) EXPECT_EQ(record[at], 0) << at;
    EXPECT_EQ(record[2], 0xEE);
    EXPECT_EQ(record[10], 0xEE);
  }
}

}  // namespace data_cursor_fields_test
}  // namespace dbe

namespace dbe {
namespace data_cursor_fields_test {

// Doubles the Count field (number 5) into the computed field.
class DoubleCount final : public TComputedFieldEvaluator {
 public:
  // Reads the source from the record it is given, through the same cursor. Returning no value
  // makes the computed field NULL, which is what happens when Count is NULL.
  std::optional<std::vector<std::uint8_t>> Evaluate(const TDataCursor& cursor,
                                                    const TFieldDescriptor&,
                                                    std::span<const std::uint8_t> record,
                                                    std::uint32_t) override {
    ++calls;
    std::vector<std::uint8_t> count(4);
    if (cursor.GetField(5, record, count)) return std::nullopt;
    WriteInt32LE(ReadInt32LE(count) * 2, count);
    return count;
  }
  int calls = 0;
};

TEST_F(DataCursorFieldsTest, ComputedFieldsSitBehindTheRecordAndFollowTheirSources) {
  std::vector<TFieldDescriptor> fields = cursor_.Fields().Fields();
  const std::int32_t stored_size = cursor_.GetRecordSize();
  TFieldDescriptor twice;
  twice.FieldNumber = 14;
  twice.Name = "Twice";
  twice.DataType = kDataTypeInteger;
  twice.Computed = true;
  // The evaluator above ignores the expression, so any address will do; static keeps it valid
  // beyond this test's locals.
  static const int kExpression = 0;
  twice.Expression = &kExpression;
  fields.push_back(twice);
  cursor_.SetFieldDefs(fields);
  // The new integer adds 4 bytes and its presence byte. It starts exactly where the stored record
  // ended, so no stored field moves.
  EXPECT_EQ(cursor_.GetRecordSize(), stored_size + 5);
  EXPECT_EQ(cursor_.GetFieldDesc(14).Offset, stored_size);

  // The fixture's record_ still has the old size and has no room for the computed field.
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
  // Writing a stored field triggers the computing, which is refused as long as no evaluator is
  // set.
  EXPECT_EQ(CodeOf([&] { cursor_.PutField(5, record, std::span<const std::uint8_t>(Bytes(4, 1))); }),
            LEDRA_INVALIDFLDTYPE);
  DoubleCount evaluator;
  cursor_.ComputedFieldEvaluator = &evaluator;
  Bytes value(4);
  WriteInt32LE(21, value);
  // This write alone brings the computed field up to date: 21 becomes 42 before anything reads
  // field 14.
  cursor_.PutField(5, record, std::span<const std::uint8_t>(value));
  Bytes twice_value(4);
  EXPECT_FALSE(cursor_.GetField(14, record, twice_value));
  EXPECT_EQ(ReadInt32LE(twice_value), 42);
  // A computed field is written only by the computing itself.
  cursor_.PutField(14, record, std::nullopt);
  EXPECT_FALSE(cursor_.GetField(14, record, {}));
  cursor_.PutField(5, record, std::nullopt);
  EXPECT_TRUE(cursor_.GetField(14, record, {}));
  // One evaluation for each of the two accepted writes to Count. Reading field 14 and the ignored
  // write to it cause none.
  EXPECT_EQ(evaluator.calls, 2);
}

}  // namespace data_cursor_fields_test
}  // namespace dbe
