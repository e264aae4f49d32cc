// A query that follows a master: its unbound parameters take the master's current values, it
// runs again as the master moves, a link that would loop is refused, and the provider's view
// of the query (table, order, parameters, command text).
#include <optional>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/table_component.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/provider_support.h"

namespace dbc {
namespace {

// The master is a table component on ClipTable, and the detail query names its parameter after the
// master's Index field, which is what links them. Both are set up but left closed, so a test can
// choose the link and the parameter values before opening. detail_ is declared last and is
// destroyed before the source and the master it may follow.
class QueryDetailTest : public ComponentTest {
 protected:
  QueryDetailTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
    CreateTitleTable(database_, "ClipTable", "clip", 5);
    master_.SetDatabaseName("Clips");
    master_.SetTableName("ClipTable");
    master_source_.SetDataSet(&master_);
    detail_.SetDatabaseName("Clips");
    detail_.SQL().Add("SELECT Title FROM ClipTable WHERE Index = :Index");
  }
  // An empty result gives a marker text, so a detail that found no row shows up as a plain
  // mismatch in the expectation.
  std::string DetailTitle() {
    return detail_.IsEmpty() ? "<none>" : detail_.FieldByName("Title").AsString();
  }

  TLEDRADatabase database_;
  TLEDRATable master_;
  classlib::TDataSource master_source_;
  TLEDRAQuery detail_;
};

TEST_F(QueryDetailTest, DetailFollowsTheMastersCurrentRow) {
  detail_.SetDataSource(&master_source_);
  EXPECT_EQ(detail_.GetDataSource(), &master_source_);
  // The master opens first because the detail's run takes the value for :Index from the master's
  // current row, here key 1.
  master_.Open();
  detail_.Open();
  EXPECT_EQ(DetailTitle(), "clip 1");
  // The parameter took the value for this run only: it is unbound again.
  EXPECT_FALSE(detail_.Params()[0].Bound());
  // Nothing is called on the detail here; moving the master alone has to run it again. Being
  // unbound after each run is what lets the parameter take the new value.
  master_.Next();
  EXPECT_EQ(DetailTitle(), "clip 2");
  master_.Last();
  EXPECT_EQ(DetailTitle(), "clip 5");
  master_.Prior();
  EXPECT_EQ(DetailTitle(), "clip 4");

  std::vector<classlib::TField*> master_fields, detail_fields;
  detail_.GetDetailLinkFields(master_fields, detail_fields);
  // The master side of the link comes from the parameter's name, so it is found even though the
  // detail list stays empty. The two lists can therefore differ in length.
  EXPECT_EQ(master_fields, std::vector<classlib::TField*>{master_.FindField("Index")});
  EXPECT_TRUE(detail_fields.empty());  // the query shows no Index field of its own
}

TEST_F(QueryDetailTest, ABoundParameterKeepsItsValue) {
  detail_.SetDataSource(&master_source_);
  // A value set by the caller takes precedence over the master's field of the same name, both on
  // opening, with the master on key 1, and after it moves to key 2.
  detail_.Params().ParamByName("Index").SetValue(classlib::TVariant(std::int32_t{3}));
  master_.Open();
  detail_.Open();
  EXPECT_EQ(DetailTitle(), "clip 3");
  master_.Next();
  EXPECT_EQ(DetailTitle(), "clip 3");
}

TEST_F(QueryDetailTest, AParameterWithoutAMasterFieldFails) {
  detail_.SQL().Clear();
  detail_.SQL().Add("SELECT Title FROM ClipTable WHERE Index = :Missing");
  detail_.SetDataSource(&master_source_);
  master_.Open();
  try {
    // ClipTable has no field called Missing and nothing bound the parameter, so the run has no
    // value to use. The error names the field, and the query must stay closed.
    detail_.Open();
    ADD_FAILURE() << "opened";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Field 'Missing' not found");
  }
  EXPECT_FALSE(detail_.Active());
}

TEST_F(QueryDetailTest, CircularLinksAreRefused) {
  classlib::TDataSource detail_source;
  detail_source.SetDataSet(&detail_);
  TLEDRAQuery second;
  classlib::TDataSource second_source;
  second_source.SetDataSet(&second);
  second.SetDataSource(&detail_source);  // second follows the detail: no loop yet
  struct Case {
    const char* name;
    classlib::TDataSource* source;
    bool refused;
  };
  // The second row's ring runs through two queries: second_source shows second, which follows
  // detail_source, which shows detail_. Checking just the direct source would miss it. A null
  // source is accepted and removes the link.
  const Case cases[] = {
      {"its own source", &detail_source, true},
      {"a source of a query that follows it", &second_source, true},
      {"the master table's source", &master_source_, false},
      {"none", nullptr, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    if (!row.refused) {
      detail_.SetDataSource(row.source);
      EXPECT_EQ(detail_.DataSource(), row.source);
      continue;
    }
    // Remembered so the test can show that a refused link leaves the earlier source in place.
    classlib::TDataSource* before = detail_.DataSource();
    try {
      detail_.SetDataSource(row.source);
      ADD_FAILURE() << "linked";
    } catch (const classlib::EDatabaseError& error) {
      EXPECT_EQ(error.Message(), "Circular data links are not allowed");
    }
    EXPECT_EQ(detail_.DataSource(), before);
  }
  second.SetDataSource(nullptr);
}

TEST_F(QueryDetailTest, ProviderSeesTheTableOrderParametersAndCommand) {
  struct TableCase {
    const char* sql;
    const char* table;
  };
  // A name is expected when the statement works on one table: an alias is not taken for it, and
  // quotes are removed. A comma list, a join and CREATE TABLE give an empty name.
  const TableCase tables[] = {
      {"SELECT * FROM ClipTable WHERE Index > 2", "ClipTable"},
      {"SELECT c.Title FROM ClipTable c ORDER BY c.Title", "ClipTable"},
      {"SELECT * FROM ClipTable, Other", ""},
      {"SELECT * FROM ClipTable JOIN Other ON ClipTable.Index = Other.Index", ""},
      {"UPDATE ClipTable SET Title = 'x'", "ClipTable"},
      {"INSERT INTO \"Clip Table\" (Title) VALUES ('x')", "Clip Table"},
      {"DELETE FROM ClipTable WHERE Index = 1", "ClipTable"},
      {"CREATE TABLE ClipTable (Title VARCHAR(10))", ""},
  };
  for (const TableCase& row : tables) {
    SCOPED_TRACE(row.sql);
    detail_.PSSetCommandText(row.sql);
    EXPECT_EQ(detail_.SQL().Text(), row.sql);
    EXPECT_EQ(detail_.PSGetTableName(), row.table);
  }
  detail_.PSSetCommandText("");  // an empty command leaves the text
  // The text still set is the last row of the table above, the CREATE TABLE statement.
  EXPECT_EQ(detail_.SQL().Text(), tables[std::size(tables) - 1].sql);

  detail_.PSSetCommandText("SELECT * FROM ClipTable WHERE Index >= :low ORDER BY Title DESC, Index");
  classlib::TParams given;
  given.Add("low", classlib::ftInteger).Value = classlib::TVariant(std::int32_t{4});
  detail_.PSSetParams(given);
  detail_.PSExecute();
  ASSERT_TRUE(detail_.Active());
  // The condition Index >= 4 matches keys 4 and 5. PSExecute on a SELECT leaves the result open,
  // which the order lookup below then uses.
  EXPECT_EQ(detail_.RowsAffected(), 2);
  const std::optional<classlib::TIndexDef> order = detail_.PSGetDefaultOrder();
  ASSERT_TRUE(order.has_value());
  // Fields keeps the ORDER BY sequence, joined by semicolons; DescFields repeats just those marked
  // DESC.
  EXPECT_EQ(order->Fields, "Title;Index");
  EXPECT_EQ(order->DescFields, "Title");
  const classlib::TParams* params = detail_.PSGetParams();
  ASSERT_NE(params, nullptr);
  ASSERT_EQ(params->Count(), 1u);
  EXPECT_EQ((*params)[0].Name, "low");
  EXPECT_EQ((*params)[0].DataType, classlib::ftInteger);
  EXPECT_EQ((*params)[0].Value.AsString(), "4");
  // Setting parameters closes the query; an empty list keeps the ones it has.
  detail_.PSSetParams(classlib::TParams());
  EXPECT_FALSE(detail_.Active());
  // The value given before the close is still there, so the query could be opened again without
  // setting it.
  EXPECT_EQ(detail_.Params().ParamByName("low").AsInteger(), 4);

  detail_.PSSetCommandText("SELECT * FROM ClipTable");
  detail_.Open();
  // Without an ORDER BY clause the answer is an empty optional, not an index with no fields.
  EXPECT_FALSE(detail_.PSGetDefaultOrder().has_value());
  // An ORDER BY term that is no field of the result gives no order either.
  EXPECT_FALSE(classlib::GetIndexForOrderBy("SELECT * FROM ClipTable ORDER BY Missing", detail_));
  detail_.Close();
}

}  // namespace
}  // namespace dbc
