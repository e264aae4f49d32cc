// Query parameters: script splitting with references replaced, one value per name, the
// engine's buffer format and the engine's form of a parameter set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/components/params.h"
#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/database_error.h"

namespace dbc {
namespace {

using classlib::TVariant;

TEST(ParamsTest, ParseSqlReplacesReferences) {
  struct Case {
    const char* name;
    const char* sql;
    const char* result;
    std::vector<std::string> params;
  };
  // References in string literals, quoted or bracketed names and comments are left as they are. A
  // colon with no name still becomes ? but adds no parameter. A doubled quote inside a quoted name
  // stands for one quote, and an unquoted name ends at the first character that cannot belong to
  // it, such as the + in the last row.
  const Case cases[] = {
      {"plain", "select * from T where A = :a", "select * from T where A = ?", {"a"}},
      {"twice", "update T set A = :a where B = :a", "update T set A = ? where B = ?", {"a", "a"}},
      {"quoted name", "select :\"my \"\"p\"\"\" x", "select ? x", {"my \"p\""}},
      {"bracketed name", "select :[two words]", "select ?", {"two words"}},
      {"in quotes", "select ':a', \":b\" from T", "select ':a', \":b\" from T", {}},
      {"doubled quote", "select 'it''s :a'", "select 'it''s :a'", {}},
      {"in brackets", "select [x:y] from T", "select [x:y] from T", {}},
      {"line comment", "select 1 -- :a\n, :b", "select 1 -- :a\n, ?", {"b"}},
      {"block comment", "select /* :a */ :b", "select /* :a */ ?", {"b"}},
      {"no name", "select : from T", "select ? from T", {}},
      {"name characters", "select :p_1$x@y!z+1", "select ?+1", {"p_1$x@y!z"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRAParams params;
    TScriptPosition position;
    EXPECT_EQ(params.ParseSQL(row.sql, position, true), row.result);
    std::vector<std::string> names;
    // Names are listed in order of appearance, and a name used twice is listed twice, so parameter
    // i belongs to the i-th named reference.
    for (int i = 0; i < params.Count(); ++i) names.push_back(params[i].Name());
    EXPECT_EQ(names, row.params);
  }
}

TEST(ParamsTest, ScriptsComeOneStatementPerCall) {
  const std::string sql = "insert into T values (:a);\r\n  delete from T where B = :b;\nselect 1";
  TLEDRAParams params;
  TScriptPosition position;
  // The semicolon is dropped, but the line break and blanks after it stay with the statement they
  // follow, so the next one starts at its first word.
  EXPECT_EQ(params.ParseSQL(sql, position, true), "insert into T values (?)\r\n  ");
  EXPECT_EQ(params.Count(), 1);
  // Positions count from 1. The first statement has 25 characters, the semicolon is the 26th, and
  // the line break and two blanks fill 27 to 30, so "delete" starts at 31.
  EXPECT_EQ(position.Position, 31);  // after the blanks that follow the ';'
  EXPECT_EQ(position.Line, 2);
  EXPECT_EQ(position.Column, 3);
  EXPECT_EQ(params.ParseSQL(sql, position, true), "delete from T where B = ?\n");
  // StatementLine and StatementColumn tell where the statement just returned began, while Line and
  // Column already point to the next one.
  EXPECT_EQ(position.StatementLine, 2);
  EXPECT_EQ(position.StatementColumn, 3);
  // The second call replaced the parameters of the first statement, so b is now at index 0.
  EXPECT_EQ(params[0].Name(), "b");
  EXPECT_EQ(params.ParseSQL(sql, position, false), "select 1");
  EXPECT_EQ(position.StatementLine, 3);
  // One past the last character: the whole script has been read.
  EXPECT_EQ(position.Position, static_cast<int>(sql.size()) + 1);
}

TEST(ParamsTest, StatementsOnOneLineKeepTheRunningColumn) {
  const std::string sql = "select :a; select :b";
  TLEDRAParams params;
  TScriptPosition position;
  EXPECT_EQ(params.ParseSQL(sql, position, true), "select ? ");
  // Columns count the source text, not the result. "select :a;" takes 10 columns and the blank is
  // the 11th, so the next statement starts at 12, although "select ? " has only 9 characters.
  EXPECT_EQ(position.Column, 12);
  EXPECT_EQ(params.ParseSQL(sql, position, true), "select ?");
  EXPECT_EQ(position.StatementLine, 1);
  EXPECT_EQ(position.StatementColumn, 12);  // where "select :b" begins on the line
}

TEST(ParamsTest, ReferencesOfOneNameShareTheValue) {
  TLEDRAParams params;
  TScriptPosition position;
  params.ParseSQL("select * from T where A = :a or B = :A", position, true);
  ASSERT_EQ(params.Count(), 2);
  // The names a and A count as the same. Setting the second reference therefore gives the first
  // its value, type and bound state as well.
  params[1].SetAsInteger(42);
  EXPECT_EQ(params[0].AsInteger(), 42);
  EXPECT_EQ(params[0].DataType(), classlib::ftInteger);
  EXPECT_TRUE(params[0].Bound());
  // With several references of one name, the lookup returns the first.
  EXPECT_EQ(&params.ParamByName("A"), &params[0]);
  EXPECT_THROW(params.ParamByName("c"), classlib::EDatabaseError);
  TLEDRAParam alone;
  alone.SetName("a");
  // A parameter outside a list has no earlier namesake to share with, so it refers to itself.
  EXPECT_EQ(&alone.ParamRef(), &alone);
  alone.SetValue(TVariant("text"));
  // No type was set, so it is taken from the assigned value.
  EXPECT_EQ(alone.DataType(), classlib::ftString);
  TLEDRAParam boolean;
  boolean.SetAsBoolean(true);
  EXPECT_EQ(boolean.AsString(), "True");
  // A parameter that was given no value reads as 0 instead of throwing.
  EXPECT_EQ(TLEDRAParam().AsInteger(), 0);
}

TEST(ParamsTest, EngineBufferFormatRoundTrips) {
  struct Case {
    const char* name;
    void (*set)(TLEDRAParam&);
    int size;
  };
  // The sizes are those of the engine's buffer. "abc" takes 4 bytes because a closing zero is
  // added; the BLOB takes exactly its 3 bytes, and the zero within it is data.
  const Case cases[] = {
      {"smallint", [](TLEDRAParam& p) { p.SetAsSmallInt(-7); }, 2},
      {"word", [](TLEDRAParam& p) { p.SetAsWord(65000); }, 2},
      {"boolean", [](TLEDRAParam& p) { p.SetAsBoolean(true); }, 2},
      {"integer", [](TLEDRAParam& p) { p.SetAsInteger(-123456); }, 4},
      {"date", [](TLEDRAParam& p) { p.SetAsDate(45000); }, 4},
      {"time", [](TLEDRAParam& p) { p.SetAsTime(0.5); }, 4},
      {"float", [](TLEDRAParam& p) { p.SetAsFloat(2.5); }, 8},
      {"datetime", [](TLEDRAParam& p) { p.SetAsDateTime(45000.25); }, 8},
      {"largeint", [](TLEDRAParam& p) { p.SetAsLargeInt(1LL << 40); }, 8},
      {"bcd", [](TLEDRAParam& p) { p.SetAsBCD(12.3456); }, 34},
      {"string", [](TLEDRAParam& p) { p.SetAsString("abc"); }, 4},
      {"blob", [](TLEDRAParam& p) { p.SetAsBlob(std::string("a\0b", 3)); }, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRAParam source;
    source.SetName("p");
    row.set(source);
    // The buffer below is sized from row.size, so a wrong size must stop the test before GetData
    // fills it.
    ASSERT_EQ(source.GetDataSize(), row.size);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(row.size));
    source.GetData(buffer);
    TLEDRAParam copy;
    copy.SetName("p");
    // The bytes do not carry their type, so the copy must know it before SetData can read them.
    copy.SetDataType(source.DataType());
    copy.SetData(buffer);
    EXPECT_EQ(copy.AsString(), source.AsString());
    EXPECT_EQ(copy.DataType(), source.DataType());
  }
  TLEDRAParam auto_inc;
  auto_inc.SetDataType(classlib::ftAutoInc);
  const std::int32_t value = 99;
  auto_inc.SetData(std::span(reinterpret_cast<const std::uint8_t*>(&value), 4));
  // Auto-increment data is read as a plain integer, and the parameter's type changes to match.
  EXPECT_EQ(auto_inc.DataType(), classlib::ftInteger);
  EXPECT_EQ(auto_inc.AsInteger(), 99);
  TLEDRAParam unknown;
  unknown.SetName("u");
  try {
    // Without a type there is no size to compute, so the call throws and names the parameter.
    unknown.GetDataSize();
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Field 'u' is of an unknown type");
  }
}

TEST(ParamsTest, ParamsTravelInTheEnginesForm) {
  TLEDRAParams params;
  params.CreateParam("n").SetAsInteger(5);
  params.CreateParam("long").SetAsString(std::string(600, 'x'));
  params.CreateParam("empty").SetAsString("   ");
  // Has a type but no value, so it can be passed on as NULL. The untyped parameter at the end of
  // this test is refused instead.
  params.CreateParam("none", classlib::ftFloat);
  const TEngineParams engine = params.ParamsToEngine();
  ASSERT_EQ(engine.Descriptors.size(), 4u);
  EXPECT_EQ(engine.Descriptors[0].DataType, dbe::kDataTypeInteger);
  // The 600-character string is too long for a slot among the values, so it travels as a memo BLOB
  // in the separate list.
  EXPECT_EQ(engine.Descriptors[1].DataType, dbe::kDataTypeBlob);
  EXPECT_EQ(engine.Descriptors[1].SubType, dbe::kSubTypeMemo);
  // The first byte of a slot tells whether it holds a value; 0 stands for NULL.
  EXPECT_EQ(engine.Values[engine.Descriptors[2].Offset], 0);  // blank string: NULL
  EXPECT_EQ(engine.Values[engine.Descriptors[3].Offset], 0);
  ASSERT_EQ(engine.Blobs.size(), 1u);
  EXPECT_EQ(engine.Blobs[0].size(), 600u);

  TLEDRAParams back;
  back.EngineToParams(engine);
  ASSERT_EQ(back.Count(), 4);
  EXPECT_EQ(back[0].AsInteger(), 5);
  EXPECT_EQ(back[1].AsString(), std::string(600, 'x'));
  // The three blanks do not survive the round trip: the parameter comes back as NULL, not as a
  // blank string.
  EXPECT_TRUE(back[2].IsNull());
  EXPECT_TRUE(back[3].IsNull());

  TEngineParams damaged = engine;
  // The offset now points just past the last value byte. Converting back must refuse it instead of
  // reading beyond the buffer.
  damaged.Descriptors[0].Offset = static_cast<std::uint16_t>(damaged.Values.size());
  EXPECT_THROW(back.EngineToParams(damaged), classlib::EDatabaseError);

  TLEDRAParams many;  // slots past the engine's 16-bit offsets
  // 130 strings of 512 characters need at least 66560 bytes, more than the 65535 a 16-bit offset
  // can reach.
  for (int i = 0; i < 130; ++i) {
    many.CreateParam("p" + std::to_string(i)).SetAsString(std::string(512, 'x'));
  }
  try {
    many.ParamsToEngine();
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Parameter values too large");
  }

  TLEDRAParams untyped;
  untyped.CreateParam("x");
  try {
    untyped.ParamsToEngine();
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "No parameter type for parameter 'x'");
  }
}

}  // namespace
}  // namespace dbc
