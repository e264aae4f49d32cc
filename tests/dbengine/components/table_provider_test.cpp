// The table component as a provider sees it: its name and command text, key fields, default
// order, index definitions by type, parameters as a key range, the reset before a new read,
// update errors, and the fields a detail table follows its master by.
#include <optional>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/engine/engine_error.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/provider_support.h"

namespace dbc {
namespace {

using classlib::TVariant;

// Calls the methods a data provider uses on a table and checks their answers against tables of
// cases. Most tests create the notes table through the shared fixture, change the active index or
// the open state, and ask again, because several answers depend on both. The cases in a loop share
// one table component, so each row sets the index it needs and does not rely on the row before.
// SCOPED_TRACE names the row in any failure.
class TableProviderTest : public ComponentTest {
 protected:
  TableProviderTest() {
    OpenClipsDatabase(database_);
  }

  // Comes before the table so that it outlives it when the fixture is destroyed.
  TLEDRADatabase database_;
  TLEDRATable notes_;
};

TEST_F(TableProviderTest, CommandTextNamesTheTable) {
  struct Case {
    const char* name;
    std::string text;
    std::string table_name;
    std::string database_name;
  } cases[] = {
      {"empty text keeps the name", "", "Notes", "Clips"},
      {"a name", "Other", "Other", "Clips"},
      {"a path names the database too", "/data/clips/Other", "Other", "/data/clips"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A new table for each row, so that a database name taken from a path cannot carry over to the
    // next one.
    TLEDRATable table;
    table.SetDatabaseName("Clips");
    table.SetTableName("Notes");
    // The text is split at its last slash: "/data/clips/Other" gives the database "/data/clips"
    // and the table "Other". Without a slash only the table name changes, and an empty text
    // changes nothing.
    table.PSSetCommandText(row.text);
    EXPECT_EQ(table.PSGetTableName(), row.table_name);
    EXPECT_EQ(table.DatabaseName(), row.database_name);
  }
}

TEST_F(TableProviderTest, KeyFieldsComeFromTheFirstUniqueIndex) {
  CreateParentNotes(notes_, "Notes", 3);
  EXPECT_EQ(notes_.PSGetKeyFields(), "Index");
  notes_.Close();
  // Closed, the dataset has no fields: any unique index serves.
  EXPECT_EQ(notes_.PSGetKeyFields(), "Index");
  TLEDRATable missing;
  missing.SetDatabaseName("Clips");
  missing.SetTableName("Missing");
  // A table that does not exist gives an empty list of key fields, not an exception.
  EXPECT_EQ(missing.PSGetKeyFields(), "");
}

TEST_F(TableProviderTest, DefaultOrderIsTheActiveIndexElseThePrimary) {
  CreateParentNotes(notes_, "Notes", 3);
  // The last row names only ParentId, yet the order has two fields: the index is found by its
  // leading field and then answers with its full list, "ParentId;Title".
  struct Case {
    const char* name;
    std::string index_name;
    std::string index_fields;
    std::string fields;
    std::string desc_fields;
  } cases[] = {
      {"primary without an active index", "", "", "Index", ""},
      {"active index by name", "ByParent", "", "ParentId;Title", ""},
      {"descending index by name", "ByHitsDown", "", "Hits", "Hits"},
      {"active index by fields", "", "ParentId", "ParentId;Title", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    if (!row.index_fields.empty()) {
      notes_.SetIndexFieldNames(row.index_fields);
    } else {
      notes_.SetIndexName(row.index_name);
    }
    const std::optional<classlib::TIndexDef> order = notes_.PSGetDefaultOrder();
    // Stops the test here if there is no order, as the lines below dereference it.
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->Fields, row.fields);
    EXPECT_EQ(order->DescFields, row.desc_fields);
  }
  // Closed without fields of its own, no index has its fields in the dataset.
  notes_.Close();
  EXPECT_FALSE(notes_.PSGetDefaultOrder().has_value());
}

TEST_F(TableProviderTest, IndexDefinitionsByType) {
  CreateParentNotes(notes_, "Notes", 3);
  // The types work as a mask: 0 selects every index, otherwise one shared bit is enough. That is
  // why primary or descending returns two indexes although neither has both bits. The expected
  // names are in the order of the definitions, with the primary index's empty name first.
  struct Case {
    const char* name;
    classlib::TIndexOptions types;
    std::vector<std::string> names;
  } cases[] = {
      {"all", 0, {"", "ByParent", "ByHitsDown"}},
      {"primary", ixPrimary, {""}},
      {"descending", ixDescending, {"ByHitsDown"}},
      {"primary or descending", ixPrimary | ixDescending, {"", "ByHitsDown"}},
      {"case-insensitive", ixCaseInsensitive, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> names;
    for (const classlib::TIndexDef& def : notes_.PSGetIndexDefs(row.types)) {
      names.push_back(def.Name);
    }
    EXPECT_EQ(names, row.names);
  }
  const std::vector<classlib::TIndexDef> primary = notes_.PSGetIndexDefs(ixPrimary);
  ASSERT_EQ(primary.size(), 1u);
  EXPECT_EQ(primary[0].Fields, "Index");
  // Tests the single bit because the primary index carries ixPrimary as well.
  EXPECT_NE(primary[0].Options & ixUnique, 0);
}

TEST_F(TableProviderTest, ParametersBecomeASingleKeyRange) {
  CreateParentNotes(notes_, "Notes", 9);
  // A parameter's name picks the key field, and an empty name falls back to the field at its
  // position in the active index, here "Index" for position 0. A value without a match gives an
  // empty range, not an error.
  struct Case {
    const char* name;
    std::string index_name;
    std::string param_name;
    std::int32_t value;
    std::vector<int> rows;
  } cases[] = {
      {"named parameter on the primary index", "", "Index", 4, {4}},
      {"unnamed parameter takes index field 0", "", "", 7, {7}},
      {"descending index", "ByHitsDown", "Hits", 2, {2}},
      {"no such key", "", "Index", 42, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Closed before the index is changed, so each row also shows that PSSetParams opens the table
    // itself.
    notes_.Close();
    notes_.SetIndexName(row.index_name);
    classlib::TParams params;
    params.Add(row.param_name, classlib::ftInteger).Value = TVariant(row.value);
    notes_.PSSetParams(params);
    EXPECT_TRUE(notes_.Active());
    EXPECT_EQ(Column(notes_, "Index"), row.rows);
  }
  // No parameters lift the range.
  notes_.PSSetParams(classlib::TParams());
  EXPECT_EQ(notes_.RecordCount(), 9);

  classlib::TParams unknown;
  unknown.Add("Nope", classlib::ftInteger).Value = TVariant(1);
  EXPECT_EQ(ErrorOf([&] { notes_.PSSetParams(unknown); }), "Field 'Nope' not found");
  // The key edit ended with the failure; the table browses all its rows.
  EXPECT_EQ(notes_.State(), classlib::dsBrowse);
  EXPECT_EQ(notes_.RecordCount(), 9);
}

TEST_F(TableProviderTest, ResetRereadsTheTableFromItsFirstRecord) {
  CreateParentNotes(notes_, "Notes", 3);
  // Moves away from the first record, so that Bof and Index 1 after the reset can only be the
  // reset's doing.
  notes_.Last();
  // A second component adds the row through a cursor of its own; the count of 4 after the reset is
  // the 3 original rows and this one.
  TLEDRATable other;
  other.SetDatabaseName("Clips");
  other.SetTableName("Notes");
  other.Open();
  other.Append();
  other.FieldByName("Title").SetAsString("Added elsewhere");
  other.Post();
  notes_.PSReset();
  EXPECT_TRUE(notes_.Bof());
  EXPECT_EQ(notes_.FieldByName("Index").AsInteger(), 1);
  EXPECT_EQ(notes_.RecordCount(), 4);
  // A closed table stays closed.
  notes_.Close();
  notes_.PSReset();
  EXPECT_FALSE(notes_.Active());
}

TEST_F(TableProviderTest, UpdateErrorsCarryTheEngineCode) {
  TLEDRATable missing;
  missing.SetDatabaseName("Clips");
  missing.SetTableName("Missing");
  // Keeps a copy of the exception beyond the catch block, since the case table points at it later.
  std::optional<dbe::ELEDRAEngineError> engine_error;
  try {
    missing.Open();
  } catch (const dbe::ELEDRAEngineError& error) {
    engine_error = error;
  }
  ASSERT_TRUE(engine_error.has_value());
  // Carries code 77 and no previous error, so 77 appears below either as the code itself or as the
  // previous error, depending on which argument it was passed as.
  const classlib::EUpdateError earlier("earlier", "", 77, 0);
  const classlib::EDatabaseError plain("plain failure");
  struct Case {
    const char* name;
    const std::exception* error;
    const classlib::EUpdateError* prev;
    std::string message;
    int error_code;
    int previous;
  } cases[] = {
      {"engine error", &*engine_error, nullptr, engine_error->Message(),
       static_cast<int>(engine_error->ErrorCode()), 0},
      {"engine error after another", &*engine_error, &earlier, engine_error->Message(),
       static_cast<int>(engine_error->ErrorCode()), 77},
      {"other error", &plain, &earlier, "plain failure", 0, 77},
      {"update error stays itself", &earlier, nullptr, "earlier", 77, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The new error's code comes from the first argument: the engine's code, or 0 for an exception
    // that has none. Its previous error is the code of the second argument, so &earlier gives 77
    // and a null pointer gives 0. An update error passed first keeps its own values.
    const classlib::EUpdateError update = missing.PSGetUpdateException(*row.error, row.prev);
    EXPECT_EQ(update.Message(), row.message);
    EXPECT_EQ(update.ErrorCode(), row.error_code);
    EXPECT_EQ(update.PreviousError(), row.previous);
  }
  EXPECT_NE(engine_error->ErrorCode(), 0);
}

TEST_F(TableProviderTest, DetailLinkFieldsPairTheMastersFieldsWithTheActiveIndex) {
  TLEDRATable groups;
  CreateTitleTable(database_, "Groups", "group", 3);
  groups.SetDatabaseName("Clips");
  groups.SetTableName("Groups");
  groups.Open();
  classlib::TDataSource groups_source;
  groups_source.SetDataSet(&groups);
  CreateParentNotes(notes_, "Notes", 6);

  // Both lists are reused by every call below, so each call has to replace what the one before
  // left in them.
  std::vector<classlib::TField*> master, detail;
  notes_.GetDetailLinkFields(master, detail);
  EXPECT_TRUE(master.empty());  // no master
  EXPECT_TRUE(detail.empty());

  notes_.SetIndexName("ByParent");
  notes_.SetMasterFields("Index");
  notes_.SetMasterSource(&groups_source);
  struct Case {
    const char* name;
    std::string index_name;
    std::string index_fields;
    std::vector<std::string> detail;
  } cases[] = {
      {"index by name", "ByParent", "", {"ParentId", "Title"}},
      {"index by fields", "", "ParentId", {"ParentId", "Title"}},
      {"primary index", "", "", {"Index"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The link is taken off while the index changes and put back afterwards, so that no row
    // switches index with the master still attached.
    notes_.SetMasterSource(nullptr);
    if (!row.index_fields.empty()) {
      notes_.SetIndexFieldNames(row.index_fields);
    } else {
      notes_.SetIndexName(row.index_name);
    }
    notes_.SetMasterSource(&groups_source);
    notes_.GetDetailLinkFields(master, detail);
    // The master list has the one field named in MasterFields, while the detail list has all
    // fields of the active index. The two can differ in length, as with "Index" against ParentId
    // and Title.
    EXPECT_EQ(master, std::vector<classlib::TField*>{groups.FindField("Index")});
    std::vector<std::string> names;
    for (const classlib::TField* field : detail) {
      names.push_back(field != nullptr ? field->FieldName() : "<none>");
    }
    EXPECT_EQ(names, row.detail);
  }
  notes_.SetMasterFields("");
  // The lists still hold the last row's fields here; with no master fields named, the call must
  // empty them.
  notes_.GetDetailLinkFields(master, detail);
  EXPECT_TRUE(master.empty());
}

}  // namespace
}  // namespace dbc
