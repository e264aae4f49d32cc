// Query parameters: typed values, the engine buffer form and its errors, the descriptors and
// value buffer the engine takes, the older "Data" stream form, and parameters travelling
// through the query component (long texts as memo BLOBs, empty texts as NULL).
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/stream.h"

namespace dbc {
namespace {

using classlib::TVariant;

// Turns a database error into its message, or "no error" when the action returns, so that success
// and failure can be compared in one table column. Any other exception passes through and fails
// the test.
std::string ParamErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const classlib::EDatabaseError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(QueryParamTest, EngineBufferFormRoundTripsEveryType) {
  struct Case {
    const char* name;
    std::function<void(TLEDRAParam&)> set;
    std::int32_t size;
    classlib::TFieldType type_after;  // SetData goes through the typed setter
    std::string text;
  };
  // Text takes one byte more than its length for the terminator, so "abc" needs 4 and the memo
  // "long" needs 5, while a BLOB takes exactly its bytes. Currency and BCD are set as integers
  // scaled by 10,000: 12345 reads back as 1.2345 and -25000 as -2.5. Autoinc and graphic come back
  // as integer and BLOB.
  const Case cases[] = {
      {"smallint", [](TLEDRAParam& p) { p.SetAsSmallInt(-7); }, 2, classlib::ftSmallint, "-7"},
      {"word", [](TLEDRAParam& p) { p.SetAsWord(65000); }, 2, classlib::ftWord, "65000"},
      {"boolean", [](TLEDRAParam& p) { p.SetAsBoolean(true); }, 2, classlib::ftBoolean, "True"},
      {"integer", [](TLEDRAParam& p) { p.SetAsInteger(123456); }, 4, classlib::ftInteger, "123456"},
      {"autoinc", [](TLEDRAParam& p) { p.SetDataType(classlib::ftAutoInc); p.SetValue(TVariant(std::int32_t{9})); }, 4, classlib::ftInteger, "9"},
      {"largeint", [](TLEDRAParam& p) { p.SetAsLargeInt(1LL << 40); }, 8, classlib::ftLargeint, "1099511627776"},
      {"float", [](TLEDRAParam& p) { p.SetAsFloat(2.5); }, 8, classlib::ftFloat, "2.5"},
      {"currency", [](TLEDRAParam& p) { p.SetAsCurrency(12345); }, 8, classlib::ftCurrency, "1.2345"},
      {"bcd", [](TLEDRAParam& p) { p.SetAsBCD(-25000); }, 34, classlib::ftBCD, "-2.5"},
      {"string", [](TLEDRAParam& p) { p.SetAsString("abc"); }, 4, classlib::ftString, "abc"},
      {"memo", [](TLEDRAParam& p) { p.SetAsMemo("long"); }, 5, classlib::ftMemo, "long"},
      {"blob", [](TLEDRAParam& p) { p.SetAsBlob("xyz"); }, 3, classlib::ftBlob, "xyz"},
      {"graphic", [](TLEDRAParam& p) { p.SetDataType(classlib::ftGraphic); p.SetValue(TVariant("g")); }, 1, classlib::ftBlob, "g"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRAParam param;
    row.set(param);
    ASSERT_EQ(param.GetDataSize(), row.size);
    // Filled with a non-zero pattern, so bytes that GetData failed to write would not pass for
    // zeros.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(row.size), 0xEE);
    param.GetData(buffer);
    TLEDRAParam copy;
    // The buffer carries no type of its own, so the type must be set before SetData can read it.
    copy.SetDataType(param.DataType());
    copy.SetData(buffer);
    EXPECT_EQ(copy.DataType(), row.type_after);
    EXPECT_EQ(copy.AsString(), row.text);
    EXPECT_TRUE(copy.Bound());
  }
}

TEST(QueryParamTest, TypesWithoutABufferFormAreRefused) {
  TLEDRAParam param;
  param.Name = "p";
  // A new parameter has an unknown type, which is reported differently from a known type that has
  // no buffer form.
  EXPECT_EQ(ParamErrorOf([&] { param.GetDataSize(); }), "Field 'p' is of an unknown type");
  param.SetDataType(classlib::ftCursor);
  EXPECT_EQ(ParamErrorOf([&] { param.GetDataSize(); }), "Field 'p' is of an unsupported type");
  param.SetDataType(classlib::ftBytes);
  const std::vector<std::uint8_t> bytes(4, 0);
  EXPECT_EQ(ParamErrorOf([&] { param.SetData(bytes); }), "Field 'p' is of an unsupported type");
  TLEDRAParams params;
  params.Add("untyped");
  // Building the engine form stops at a parameter without a type and names it, so the caller knows
  // which one to set.
  EXPECT_EQ(ParamErrorOf([&] { params.ParamsToEngine(); }),
            "No parameter type for parameter 'untyped'");
  EXPECT_EQ(ParamErrorOf([&] { params.ParamByName("nope"); }), "Parameter 'nope' not found");
}

TEST(QueryParamTest, ValuesSharedByNameAndTypedGetters) {
  TLEDRAParams params;
  TLEDRAParam& first = params.Add("a");
  // Names match without regard to case, so "A" shares the value of "a". The reference first is
  // used after this second Add, so adding must not move existing parameters.
  TLEDRAParam& second = params.Add("A");
  TLEDRAParam alone;
  EXPECT_EQ(&alone.ParamRef(), &alone);  // without a collection: its own reference
  EXPECT_EQ(&second.ParamRef(), &first);
  EXPECT_EQ(second.DisplayName(), "A");  // its own name, though its value is the first's
  second.SetValue(TVariant(std::int32_t{5}));  // the type follows the variant
  EXPECT_EQ(first.DataType(), classlib::ftInteger);
  EXPECT_EQ(first.AsInteger(), 5);
  // Access by position also leads to the first parameter of that name, not to the second object
  // itself.
  EXPECT_EQ(&params.Items(1), &first);
  first.Clear();
  EXPECT_TRUE(second.IsNull());
  // The typed getters give zero, an empty text or false for a null value instead of raising an
  // error, so a caller that must tell null from zero asks IsNull.
  EXPECT_EQ(second.AsInteger(), 0);
  EXPECT_EQ(second.AsString(), "");
  EXPECT_FALSE(second.AsBoolean());

  TLEDRAParam memo;
  memo.AssignStrings({"one", "two"});
  EXPECT_EQ(memo.DataType(), classlib::ftMemo);
  // Lines are joined with a line break between them and none after the last.
  EXPECT_EQ(memo.AsString(), "one\r\ntwo");
  classlib::TMemoryStream stream;
  memo.SaveToStream(stream);
  TLEDRAParam loaded;
  // The stream is not rewound between saving and loading, yet the whole text is expected back. The
  // type given here decides the loaded type.
  loaded.LoadFromStream(stream, classlib::ftFmtMemo);
  EXPECT_EQ(loaded.DataType(), classlib::ftFmtMemo);
  EXPECT_EQ(loaded.AsString(), "one\r\ntwo");
  TLEDRAParam copy;
  copy.Assign(loaded);
  EXPECT_TRUE(copy.IsEqual(loaded));
  copy.Name = "other";
  // Equality covers the name too, not just the type and value.
  EXPECT_FALSE(copy.IsEqual(loaded));
}

TEST(QueryParamTest, ParamsToEngineAndBack) {
  TLEDRAParams params;
  params.Add("id").SetAsInteger(42);
  // At 600 characters the text is sent as a memo BLOB; the block test below sends 512 characters
  // inside the buffer.
  params.Add("long").SetAsString(std::string(600, 'x'));
  params.Add("empty").SetAsString("   ");
  params.Add("blob").SetAsBlob("bytes");
  params.Add("when").SetAsDateTime(classlib::TDateTime{45000.5});
  // Has a type but no value, so it still takes a descriptor and a full slot, marked as null.
  params.Add("none").SetDataType(classlib::ftFloat);
  const TEngineParams engine = params.ParamsToEngine();
  ASSERT_EQ(engine.Descriptors.size(), 6u);
  struct Slot {
    dbe::TFieldDataType type;
    dbe::TFieldSubType sub_type;
    std::uint16_t size;
    bool has_value;
  };
  // A BLOB's slot is 8 bytes whatever its length, because the content goes into Blobs. The blank
  // text is null but still has room for its three spaces and a terminator.
  const Slot slots[] = {
      {dbe::kDataTypeInteger, dbe::kSubTypeNone, 4, true},
      {dbe::kDataTypeBlob, dbe::kSubTypeMemo, 8, true},
      {dbe::kDataTypeString, dbe::kSubTypeNone, 4, false},  // blank: NULL
      {dbe::kDataTypeBlob, dbe::FieldTypeToSubType[classlib::ftBlob], 8, true},
      {dbe::kDataTypeTimestamp, dbe::kSubTypeNone, 8, true},
      {dbe::kDataTypeFloat, dbe::kSubTypeNone, 8, false},
  };
  // A slot is one indicator byte, zero for null, followed by Size value bytes. The offsets come
  // out as 0, 5, 14, 19, 28 and 37, and the buffer ends at 46.
  std::uint16_t offset = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(engine.Descriptors[i].Name);
    const dbe::TFieldDescriptor& descriptor = engine.Descriptors[i];
    EXPECT_EQ(descriptor.FieldNumber, i + 1);
    EXPECT_EQ(descriptor.DataType, slots[i].type);
    EXPECT_EQ(descriptor.SubType, slots[i].sub_type);
    EXPECT_EQ(descriptor.Size, slots[i].size);
    EXPECT_EQ(descriptor.Offset, offset);
    EXPECT_EQ(engine.Buffer[offset] != 0, slots[i].has_value);
    offset = static_cast<std::uint16_t>(offset + descriptor.Size + 1);
  }
  EXPECT_EQ(engine.Buffer.size(), offset);
  // Contents are listed in parameter order, without entries for parameters that are not BLOBs.
  EXPECT_EQ(engine.Blobs, (std::vector<std::string>{std::string(600, 'x'), "bytes"}));

  TLEDRAParams back;
  back.EngineToParams(engine);
  ASSERT_EQ(back.Count(), 6u);
  EXPECT_EQ(back[0].AsInteger(), 42);
  // The way back follows the engine's types: the long text returns as a memo, and the blank one as
  // null.
  EXPECT_EQ(back[1].DataType(), classlib::ftMemo);
  EXPECT_EQ(back[1].AsString().size(), 600u);
  EXPECT_TRUE(back[2].IsNull());
  EXPECT_EQ(back[3].AsString(), "bytes");
  EXPECT_DOUBLE_EQ(back[4].AsDateTime(), 45000.5);
  EXPECT_TRUE(back[5].IsNull());
  EXPECT_EQ(back[5].DataType(), classlib::ftFloat);
}

// The engine's block addresses its slots with 16-bit offsets: a set that fills it exactly is
// sent whole, one byte more is refused by name, and so is a 1,025th parameter.
TEST(QueryParamTest, SetsPastTheEngineBlockAreRefused) {
  struct Row {
    const char* name;
    std::size_t count;
    std::size_t text_length;  // each value takes its text, a NUL and the indicator byte
    std::size_t last_text_length;
    std::string error;
  } const rows[] = {
      {"127 texts of 512 and one filling the block", 128, 512, 255, "no error"},
      {"one byte past the block", 128, 512, 256,
       "Parameter values too large: 'p128' ends past the 65535 bytes a statement takes"},
      {"128 texts of 512", 128, 512, 512,
       "Parameter values too large: 'p128' ends past the 65535 bytes a statement takes"},
      {"1,024 parameters", 1024, 1, 1, "no error"},
      {"1,025 parameters", 1025, 1, 1, "Too many parameters: 1025 given, at most 1024 allowed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TLEDRAParams params;
    for (std::size_t i = 1; i <= row.count; ++i) {
      const std::size_t length = i == row.count ? row.last_text_length : row.text_length;
      // Numbering from 1 makes the last of 128 parameters "p128", the name the error has to give.
      params.Add("p" + std::to_string(i)).SetAsString(std::string(length, 'v'));
    }
    TEngineParams engine;
    EXPECT_EQ(ParamErrorOf([&] { engine = params.ParamsToEngine(); }), row.error);
    // After a refusal there is no engine form to examine.
    if (row.error != "no error") continue;
    ASSERT_EQ(engine.Descriptors.size(), row.count);
    const dbe::TFieldDescriptor& last = engine.Descriptors.back();
    // The last slot must end where the buffer ends, so no bytes are lost or left over when the
    // block is full.
    EXPECT_EQ(engine.Buffer.size(), std::size_t{last.Offset} + last.Size + 1);
    TLEDRAParams back;
    back.EngineToParams(engine);
    EXPECT_EQ(back[row.count - 1].AsString(), std::string(row.last_text_length, 'v'));
  }
}

TEST(QueryParamTest, OlderDataStreamForm) {
  classlib::TMemoryStream stream;
  auto put32 = [&](std::int32_t value) {
    std::uint8_t bytes[4];
    dbe::WriteInt32LE(value, bytes);
    stream.WriteBuffer(bytes, 4);
  };
  auto put8 = [&](std::uint8_t value) { stream.WriteBuffer(&value, 1); };
  // The same form, a 32-bit length and then the bytes, serves for names and for the BLOB value
  // further down.
  auto put_text = [&](const std::string& text) {
    put32(static_cast<std::int32_t>(text.size()));
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  };
  put32(3);
  put_text("n");
  put8(classlib::ftInteger);
  put32(4);
  put32(77);
  put8(0);
  put8(1);
  put_text("b");
  put8(classlib::ftBlob);
  put_text("raw");
  put8(0);
  put8(1);
  put_text("u");
  // An unknown type has neither size nor value in the stream; the null and bound flags follow the
  // type byte directly.
  put8(classlib::ftUnknown);
  put8(1);  // null
  put8(0);
  // Writing left the position at the end, so it is set back before reading.
  stream.SetPosition(0);
  TLEDRAParams params;
  params.Add("old");
  params.ReadData(stream);
  ASSERT_EQ(params.Count(), 3u);
  EXPECT_EQ(params[0].AsInteger(), 77);
  EXPECT_TRUE(params[0].Bound());
  EXPECT_EQ(params[1].DataType(), classlib::ftBlob);
  EXPECT_EQ(params[1].AsString(), "raw");
  EXPECT_TRUE(params[2].IsNull());
  EXPECT_FALSE(params[2].Bound());

  classlib::TMemoryStream cut;
  // Ten bytes are the count (4), the name length (4), "n" (1) and its type (1), so the stream ends
  // just before the size of the first value.
  cut.WriteBuffer(stream.Bytes().data(), 10);
  cut.SetPosition(0);
  EXPECT_ANY_THROW(params.ReadData(cut));
}

// Provides an open database without tables; each test creates Notes for itself.
class QueryParamRunTest : public ComponentTest {
 protected:
  QueryParamRunTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
    query_.SetDatabaseName("Clips");
  }
  // Closes a result left by the previous call, then sets the text before calling bind, because the
  // parameters come from the references in the text. Bound the other way round, the names would
  // not be there yet.
  void Run(const std::string& sql, const std::function<void(TLEDRAParams&)>& bind) {
    query_.Close();
    query_.SQL().Clear();
    query_.SQL().Add(sql);
    bind(query_.Params());
    query_.ExecSQL();
  }

  TLEDRADatabase database_;
  TLEDRAQuery query_;
};

TEST_F(QueryParamRunTest, LongTextTravelsAsAMemoAndEmptyTextAsNull) {
  TLEDRATable notes;
  notes.SetDatabaseName("Clips");
  notes.SetTableName("Notes");
  notes.TableFieldDefs().Add("Id", classlib::ftInteger);
  notes.TableFieldDefs().Add("Title", classlib::ftString, 20);
  notes.TableFieldDefs().Add("Body", classlib::ftMemo);
  notes.CreateTable();
  const std::string long_text(600, 'q');
  for (int id = 1; id <= 3; ++id) {
    Run("INSERT INTO Notes (Id, Title, Body) VALUES (:id, :title, :body)", [&](TLEDRAParams& p) {
      p.ParamByName("id").SetAsInteger(id);
      p.ParamByName("title").SetAsString(id == 2 ? "" : "t" + std::to_string(id));
      // At 601 characters the text takes the memo BLOB route; the number at its end tells the rows
      // apart when one is read back.
      p.ParamByName("body").SetAsString(long_text + std::to_string(id));
    });
    EXPECT_EQ(query_.RowsAffected(), 1);
  }
  Run("SELECT Body FROM Notes WHERE Id = :id", [](TLEDRAParams& p) { p.ParamByName("id").SetAsInteger(3); });
  ASSERT_TRUE(query_.Active());
  EXPECT_EQ(query_.FieldByName("Body").AsString(), long_text + "3");
  // Row 2 was inserted with an empty title, so finding it here shows that the empty text was
  // stored as NULL.
  Run("SELECT Id FROM Notes WHERE Title IS NULL", [](TLEDRAParams&) {});
  ASSERT_EQ(query_.RecordCount(), 1);
  EXPECT_EQ(query_.FieldByName("Id").AsInteger(), 2);
  Run("UPDATE Notes SET Title = :t WHERE Id = 3", [](TLEDRAParams& p) { p.ParamByName("t").SetAsString(""); });
  Run("SELECT COUNT(*) AS N FROM Notes WHERE Title IS NULL", [](TLEDRAParams&) {});
  // The UPDATE also turned its empty text into NULL, so row 3 joins row 2.
  EXPECT_EQ(query_.FieldByName("N").AsInteger(), 2);
  query_.Close();
}

// A statement whose parameters do not fit the engine's block fails with the reason and
// leaves the table as it was.
TEST_F(QueryParamRunTest, OversizedParameterSetIsRefusedBeforeItRuns) {
  TLEDRATable notes;
  notes.SetDatabaseName("Clips");
  notes.SetTableName("Notes");
  notes.TableFieldDefs().Add("Id", classlib::ftInteger);
  notes.CreateTable();
  std::string sql = "INSERT INTO Notes (Id) SELECT 1 FROM Notes WHERE 1 = 0";
  // Adds one reference per parameter, :p1 to :p128, so the statement itself asks for more than the
  // block can hold.
  for (int i = 1; i <= 128; ++i) sql += " OR :p" + std::to_string(i) + " = ''";
  EXPECT_EQ(ParamErrorOf([&] {
              Run(sql, [](TLEDRAParams& p) {
                // Texts of 512 characters take 514 bytes each: p127 ends at 65,278 and p128 would
                // end at 65,792, past the limit of 65,535.
                for (std::size_t i = 0; i < p.Count(); ++i) p[i].SetAsString(std::string(512, 'v'));
              });
            }),
            "Parameter values too large: 'p128' ends past the 65535 bytes a statement takes");
  // Runs on the same query component, which shows that it can still be used after the refusal.
  Run("SELECT COUNT(*) AS N FROM Notes", [](TLEDRAParams&) {});
  EXPECT_EQ(query_.FieldByName("N").AsInteger(), 0);
  query_.Close();
}

}  // namespace
}  // namespace dbc
