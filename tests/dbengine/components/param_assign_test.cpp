// A parameter takes the rows of a table or an open query as a BLOB and hands them to a table or
// an open query, and takes what a stream-persistent object saves of itself as a graphic.
#include <deque>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/query_params.h"
#include "dbengine/components/table_component.h"
#include "platform/classlib/stream.h"
#include "platform/classlib/stream_persist.h"

namespace dbc {
namespace {

// Saves its text; loading reads the rest of the stream back into it.
class TextObject : public classlib::IStreamPersist {
 public:
  // In text(std::move(text)) the outer name is the member and the inner one the parameter, which
  // hides the member there.
  explicit TextObject(std::string text) : text(std::move(text)) {}
  void LoadFromStream(classlib::TStream& stream) override {
    const std::vector<std::uint8_t> bytes = stream.ReadRest();
    text.assign(bytes.begin(), bytes.end());
  }
  void SaveToStream(classlib::TStream& stream) override {
    // The length is passed explicitly, so zero bytes within the text are saved too.
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  }
  std::string text;
};

class ParamAssignTest : public ComponentTest {
 protected:
  ParamAssignTest() {
    OpenClipsDatabase(database_);
    CreateTitleTable(database_, "ClipTable", "clip", 4);
  }
  void OpenQuery(TLEDRAQuery& query, const std::string& sql, bool live = false) {
    query.SetDatabaseName("Clips");
    // Must be set before Open. The test that writes a parameter's rows into a query asks for a
    // live one.
    query.RequestLive = live;
    query.SQL().Add(sql);
    query.Open();
  }
  TLEDRATable& Table(const std::string& name) {
    // A deque keeps references to its elements valid when more are added at the end, so a table
    // returned earlier stays usable after the next call.
    TLEDRATable& table = tables_.emplace_back();
    table.SetDatabaseName("Clips");
    table.SetTableName(name);
    return table;
  }

  TLEDRADatabase database_;
  // Declared after database_ and therefore destroyed before it, so the tables go while their
  // database still exists.
  std::deque<TLEDRATable> tables_;
};

TEST_F(ParamAssignTest, AQuerysRowsGoToATable) {
  TLEDRAQuery query;
  OpenQuery(query, "SELECT Index, Title FROM ClipTable WHERE Index > 2");
  TLEDRAParam param;
  param.AssignDataSet(query);
  EXPECT_EQ(param.DataType(), classlib::ftBlob);
  EXPECT_FALSE(param.IsNull());
  // Taking the rows does not close the query they came from.
  EXPECT_TRUE(query.Active());

  // The target starts with no rows, so whatever is read back came out of the parameter.
  CreateTitleTable(database_, "Copy", "none", 0);
  // The table is passed without being opened by the test. A closed table is accepted here, while a
  // closed query is refused.
  param.AssignTo(Table("Copy"));
  EXPECT_EQ(ReadTitles(database_, "Copy"), (std::vector<std::string>{"clip 3", "clip 4"}));
}

TEST_F(ParamAssignTest, ATablesRowsGoToALiveQuery) {
  TLEDRAParam param;
  param.AssignDataSet(Table("ClipTable"));
  EXPECT_EQ(param.DataType(), classlib::ftBlob);

  CreateTitleTable(database_, "Copy", "none", 0);
  TLEDRAQuery query;
  OpenQuery(query, "SELECT * FROM Copy", true);
  param.AssignTo(query);
  query.Close();
  EXPECT_EQ(ReadTitles(database_, "Copy"),
            (std::vector<std::string>{"clip 1", "clip 2", "clip 3", "clip 4"}));
}

TEST_F(ParamAssignTest, AClosedQueryIsRefusedBothWays) {
  TLEDRAQuery query;
  query.SetDatabaseName("Clips");
  query.SQL().Add("SELECT * FROM ClipTable");
  TLEDRAParam param;
  param.SetAsBlob("rows");
  EXPECT_EQ(ErrorOf([&] { param.AssignDataSet(query); }),
            "Cannot perform this operation on a closed dataset");
  // The refused assignment leaves the parameter's earlier value in place.
  EXPECT_EQ(param.AsString(), "rows");
  EXPECT_EQ(ErrorOf([&] { param.AssignTo(query); }),
            "Cannot perform this operation on a closed dataset");
}

TEST_F(ParamAssignTest, AStreamPersistentObjectBecomesAGraphic) {
  // The explicit length 8 takes in the zero byte and the text after it; without it the string
  // would end at "PNG".
  TextObject picture(std::string("PNG\0data", 8));
  TLEDRAParam param;
  // The integer shows that the assignment replaces both the value and the data type.
  param.SetAsInteger(5);
  param.AssignPersistent(picture);
  EXPECT_EQ(param.DataType(), classlib::ftGraphic);
  EXPECT_TRUE(param.Bound());
  EXPECT_EQ(param.AsString(), picture.text);

  TextObject empty("");
  // An object that saves nothing still sets the type to graphic, with an empty value.
  param.AssignPersistent(empty);
  EXPECT_EQ(param.DataType(), classlib::ftGraphic);
  EXPECT_EQ(param.AsString(), "");
}

}  // namespace
}  // namespace dbc
