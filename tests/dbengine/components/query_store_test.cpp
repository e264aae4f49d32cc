// What a query keeps and hands over beside its rows: its parameters stored as "ParamData" (only
// when they differ from the ancestor's, or without one when there are any) and read back whole,
// and the transfers of its open result (refused while closed).
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/table_component.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/stream.h"

namespace dbc {
namespace {

using classlib::TVariant;
using TStored = std::map<std::string, std::vector<std::uint8_t>>;

// Sends a query's parameters through a property writer and back through a reader, and its rows
// through a text file and a stream. Store() is the writing half: DefineProperties() fills a
// TPropertyWriter, and the result maps property names to bytes. Giving such a map to a
// TPropertyReader and calling the same DefineProperties() on another query is the reading half,
// and the damage test alters the bytes between the two. An ancestor passed to Store() is what the
// writer compares with; null means there is none.
TStored Store(TLEDRAQuery& query, const TLEDRAQuery* ancestor = nullptr) {
  classlib::TPropertyWriter writer(ancestor);
  query.DefineProperties(writer);
  return writer.Properties();
}

class QueryStoreTest : public ComponentTest {
 protected:
  QueryStoreTest() {
    OpenClipsDatabase(database_);
    CreateTitleTable(database_, "ClipTable", "clip", 4);
    query_.SetDatabaseName("Clips");
  }

  TLEDRADatabase database_;
  TLEDRAQuery query_;
};

TEST_F(QueryStoreTest, ParamDataIsStoredWhenThereIsSomethingToStore) {
  TLEDRAQuery empty;
  EXPECT_TRUE(Store(empty).empty());

  query_.SQL().Add("SELECT * FROM ClipTable WHERE Index = :Index AND Title <> :Title");
  // Declared but without values, the parameters are still stored.
  EXPECT_EQ(Store(query_).count("ParamData"), 1u);

  TLEDRAQuery ancestor;
  // The same text yields the same two parameters, still without values, so nothing differs and
  // nothing is written.
  ancestor.SQL().Add("SELECT * FROM ClipTable WHERE Index = :Index AND Title <> :Title");
  EXPECT_TRUE(Store(query_, &ancestor).empty());  // the same as the ancestor's
  // A value alone is enough of a difference; the names and their order still match the ancestor's.
  query_.Params().ParamByName("Index").SetAsInteger(3);
  EXPECT_EQ(Store(query_, &ancestor).count("ParamData"), 1u);
}

TEST_F(QueryStoreTest, ParamDataReadsBackEveryParameter) {
  // The query is never opened, so T need not exist; the text only serves to create the six
  // parameters.
  query_.SQL().Add("SELECT * FROM T WHERE A = :Int AND B = :Text AND C = :Memo AND D = :Nul "
                   "AND E = :Unset AND F = :When");
  TLEDRAParams& params = query_.Params();
  params.ParamByName("Int").SetAsInteger(-42);
  params.ParamByName("Text").SetAsString("short text");
  params.ParamByName("Memo").SetAsMemo(std::string(600, 'm'));
  // Nul and Unset are both null with a type set, but Nul was given its null as a value and so
  // counts as bound. The stored form has to keep that difference.
  params.ParamByName("Nul").SetDataType(classlib::ftInteger);
  params.ParamByName("Nul").SetValue(TVariant::Null());
  params.ParamByName("Unset").SetDataType(classlib::ftFloat);
  params.ParamByName("When").SetAsDateTime(classlib::TDateTime(45000.5));

  TLEDRAQuery copy;
  classlib::TPropertyReader reader(Store(query_));
  // The copy has no SQL text of its own, so its parameters come from the stored bytes alone.
  copy.DefineProperties(reader);
  ASSERT_EQ(copy.Params().Count(), 6u);
  EXPECT_TRUE(copy.Params().IsEqual(params));
  struct Case {
    const char* name;
    classlib::TFieldType type;
    bool bound;
    bool null;
  } cases[] = {
      {"Int", classlib::ftInteger, true, false},  {"Text", classlib::ftString, true, false},
      {"Memo", classlib::ftMemo, true, false},    {"Nul", classlib::ftInteger, true, true},
      {"Unset", classlib::ftFloat, false, true},  {"When", classlib::ftDateTime, true, false},
  };
  // Type, Bound and IsNull are checked one by one as well, so the test does not rest on what
  // IsEqual() chooses to compare.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const TLEDRAParam& param = copy.Params().ParamByName(row.name);
    EXPECT_EQ(param.DataType(), row.type);
    EXPECT_EQ(param.Bound(), row.bound);
    EXPECT_EQ(param.IsNull(), row.null);
  }
  EXPECT_EQ(copy.Params().ParamByName("Memo").AsString(), std::string(600, 'm'));
  EXPECT_EQ(copy.Params().ParamByName("Int").AsInteger(), -42);
}

TEST_F(QueryStoreTest, DamagedParamDataIsRefused) {
  query_.SQL().Add("SELECT * FROM T WHERE A = :Int");
  query_.Params().ParamByName("Int").SetAsInteger(7);
  // The damaged forms are cut from a valid one holding a single integer, whose four value bytes
  // come last.
  const std::vector<std::uint8_t> whole = Store(query_).at("ParamData");
  // Four 0xFF bytes read as a signed 32-bit count give -1, which must be refused before it is used
  // as a number of parameters.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut inside the value", {whole.begin(), whole.end() - 2}},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"value size below its type's",
       [&] {
         // Dropping the last four bytes removes the value and leaves its size at the end. That
         // size is 4, stored low byte first, so clearing the first of its four bytes makes it 0.
         std::vector<std::uint8_t> bytes(whole.begin(), whole.end() - 4);
         bytes[bytes.size() - 4] = 0;  // size 0 for a 4-byte integer
         return bytes;
       }()},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRAQuery copy;
    classlib::TPropertyReader reader(TStored{{"ParamData", row.bytes}});
    try {
      copy.DefineProperties(reader);
      ADD_FAILURE() << "no error";
    } catch (const classlib::Exception& error) {
      EXPECT_EQ(error.Message(), "Stream read error");
    }
  }
}

TEST_F(QueryStoreTest, TransfersNeedAnOpenQuery) {
  query_.SQL().Add("SELECT * FROM ClipTable");
  classlib::TMemoryStream stream;
  const std::string file = folder_.str() + "/out.txt";
  // The calls are wrapped so that ErrorOf() can run them one at a time. Nothing here creates the
  // file and the stream is empty, so the closed state has to be reported ahead of any trouble with
  // either.
  const std::function<void()> calls[] = {
      [&] { query_.ImportTable(file, ',', true); },
      [&] { query_.ExportTable(file, ',', true); },
      [&] { query_.LoadFromStream(stream); },
      [&] { query_.SaveToStream(stream); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(ErrorOf(call), "Cannot perform this operation on a closed dataset");
  }
}

TEST_F(QueryStoreTest, TheOpenResultExportsAndSavesItsRows) {
  // Of the four rows, those with Index 3 and 4 pass, which gives the two lines and two titles
  // expected below.
  query_.SQL().Add("SELECT Index, Title FROM ClipTable WHERE Index > 2");
  query_.Open();
  const std::string file = folder_.str() + "/out.txt";
  int export_calls = 0;
  query_.OnExportProgress = [&](classlib::TComponent&, int) { ++export_calls; };
  // With false the file holds one line per row and nothing before them. The titles are looked for
  // with find(), so quoting around a value would not matter.
  query_.ExportTable(file, ';', false, {"Title"});
  EXPECT_GT(export_calls, 0);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("clip 3"), std::string::npos);
  EXPECT_NE(lines[1].find("clip 4"), std::string::npos);
  // Exporting must leave the result open, because SaveToStream() below refuses a closed query.
  EXPECT_TRUE(query_.Active());

  classlib::TMemoryStream stream;
  query_.SaveToStream(stream);
  EXPECT_GT(stream.Size(), 0);
  // Copy starts with no rows, so the titles read at the end can only have come from the stream.
  CreateTitleTable(database_, "Copy", "none", 0);
  TLEDRATable copy;
  copy.SetDatabaseName("Clips");
  copy.SetTableName("Copy");
  // The table is loaded without being opened first, and the test does not rewind the stream after
  // saving.
  copy.LoadFromStream(stream);
  EXPECT_EQ(ReadTitles(database_, "Copy"), (std::vector<std::string>{"clip 3", "clip 4"}));
}

}  // namespace
}  // namespace dbc
