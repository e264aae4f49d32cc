// The table component's key ranges (ascending and descending indexes, leading fields only),
// master-detail through MasterSource, Lookup through the cursor and calculated fields.
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/field_kinds.h"

namespace dbc {
namespace {

using classlib::TVariant;

// Members are destroyed in reverse order, so notes_ goes away while database_ still exists. Keep
// database_ declared first.
class RangeTest : public ComponentTest {
 protected:
  // Opening the database under the name "Clips" is what lets a table in a test reach this folder
  // through SetDatabaseName("Clips").
  RangeTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
  }

  TLEDRADatabase database_;
  TLEDRATable notes_;
};

TEST_F(RangeTest, RangeOverADescendingIndex) {
  // Hits equals the row number here, so twenty rows under the descending index begin with 20.
  CreateParentNotes(notes_, "Notes", 20);
  notes_.SetIndexName("ByHitsDown");
  EXPECT_EQ(Column(notes_, "Hits").front(), 20);
  // In a descending order the start bound is the higher value.
  notes_.SetRangeStart();
  // Between SetRangeStart and ApplyRange an assignment to a field fills the range key, not the
  // current record.
  notes_.FieldByName("Hits").SetAsInteger(15);
  notes_.SetRangeEnd();
  notes_.FieldByName("Hits").SetAsInteger(11);
  // Both bounds belong to the range: 15 down to 11 gives five rows. Applying it also moves to the
  // first of them.
  notes_.ApplyRange();
  EXPECT_EQ(notes_.FieldByName("Hits").AsInteger(), 15);  // on the first record
  EXPECT_EQ(Column(notes_, "Hits"), (std::vector<int>{15, 14, 13, 12, 11}));
  EXPECT_EQ(notes_.RecordCount(), 5);
  notes_.Last();
  EXPECT_EQ(notes_.FieldByName("Hits").AsInteger(), 11);
  notes_.CancelRange();
  EXPECT_EQ(notes_.RecordCount(), 20);
}

// A range may bind fewer fields than the index has. ByParent orders by ParentId and then Title,
// and only ParentId is given here.
TEST_F(RangeTest, RangeOverLeadingFieldsOfAnAscendingIndex) {
  CreateParentNotes(notes_, "Notes", 12);
  notes_.SetIndexName("ByParent");
  notes_.SetRangeStart();
  // Limits the comparison to the first key field, so Title plays no part in the bound. The count
  // is set again after SetRangeEnd because that starts the other key.
  notes_.SetKeyFieldCount(1);
  notes_.FieldByName("ParentId").SetAsInteger(2);
  notes_.SetRangeEnd();
  notes_.SetKeyFieldCount(1);
  notes_.FieldByName("ParentId").SetAsInteger(2);
  notes_.ApplyRange();
  // ParentId 2: rows 1, 4, 7, 10 in title order.
  EXPECT_EQ(Column(notes_, "Index"), (std::vector<int>{1, 10, 4, 7}));
  try {
    notes_.SetRangeStart();
    // During a key edit only fields of the current index accept a value. Hits is not part of
    // ByParent, so the assignment itself throws.
    notes_.FieldByName("Hits").SetAsInteger(3);
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Field 'Hits' is not in the current index");
  }
  // The exception leaves the key edit open. Cancel takes the table back to browsing, and the four
  // rows show that the unfinished start key did not replace the applied range.
  notes_.Cancel();  // the key edit ends, the range stays
  EXPECT_EQ(notes_.State(), classlib::dsBrowse);
  EXPECT_EQ(notes_.RecordCount(), 4);
  notes_.SetIndexName("");  // switching the index ends the range
  EXPECT_EQ(notes_.RecordCount(), 12);
}

TEST_F(RangeTest, IndexFieldNamesChoosesTheIndexThatStartsWithTheFields) {
  CreateParentNotes(notes_, "Notes", 6);
  struct Case {
    const char* fields;
    // The rows follow from ParentId = i % 3 + 1: parent 1 has rows 3 and 6, parent 2 has 1 and 4,
    // parent 3 has 2 and 5.
    std::vector<int> order;  // of Index; empty: "No index for fields '%s'"
  };
  const Case cases[] = {
      {"ParentId", {3, 6, 1, 4, 2, 5}},  // ByParent: ParentId, then Title
      {"parentid;title", {3, 6, 1, 4, 2, 5}},
      {"Index", {1, 2, 3, 4, 5, 6}},
      {"Hits", {}},  // only a descending index has Hits
      {"Title", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.fields);
    // Starting again from a named index gives both outcomes something to prove: a refused choice
    // must keep this name, an accepted one must clear it.
    notes_.SetIndexName("ByHitsDown");
    if (row.order.empty()) {
      try {
        notes_.SetIndexFieldNames(row.fields);
        ADD_FAILURE() << "no error";
      } catch (const classlib::EDatabaseError& error) {
        EXPECT_EQ(error.Message(), std::string("No index for fields '") + row.fields + "'");
      }
      EXPECT_EQ(notes_.IndexName(), "ByHitsDown");  // the old index stays
      continue;
    }
    notes_.SetIndexFieldNames(row.fields);
    EXPECT_EQ(notes_.IndexFieldNames(), row.fields);
    // The index name and the index field names exclude each other; setting one empties the other,
    // as the check after the loop shows in the opposite direction.
    EXPECT_EQ(notes_.IndexName(), "");
    EXPECT_EQ(Column(notes_, "Index"), row.order);
  }
  notes_.SetIndexName("ByHitsDown");
  EXPECT_EQ(notes_.IndexFieldNames(), "");
  EXPECT_EQ(Column(notes_, "Hits").front(), 6);

  // Chosen while closed, the fields are looked up when the table opens.
  notes_.Close();
  notes_.SetIndexFieldNames("ParentId");
  notes_.Open();
  EXPECT_EQ(Column(notes_, "Index"), (std::vector<int>{3, 6, 1, 4, 2, 5}));
  notes_.Close();
  // A closed table accepts unknown fields without complaint. The error comes from Open, which must
  // then leave the table inactive.
  notes_.SetIndexFieldNames("Nope");
  EXPECT_THROW(notes_.Open(), classlib::EDatabaseError);
  EXPECT_FALSE(notes_.Active());
}

// A path is split at its last separator, slash or backslash: the part before it becomes the
// database name and the rest the table name.
TEST_F(RangeTest, TableNameWithAFolderNamesTheDatabase) {
  CreateParentNotes(notes_, "Notes", 3);
  notes_.Close();
  struct Case {
    std::string name;
    std::string database;
    std::string table;
  };
  const Case cases[] = {
      {folder_.str() + "/Notes", folder_.str(), "Notes"},
      {"Notes", folder_.str(), "Notes"},  // no folder: the database stays
      {"sub\\Other", "sub", "Other"},
  };
  TLEDRATable table;
  // The cases share one table and depend on their order: the second has no folder and expects the
  // database name set by the first.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    table.SetTableName(row.name);
    EXPECT_EQ(table.DatabaseName(), row.database);
    EXPECT_EQ(table.TableName(), row.table);
  }
  // The last case left the table pointing at "sub", so the name is set again before opening.
  table.SetTableName(folder_.str() + "/Notes");
  table.Open();
  EXPECT_EQ(table.RecordCount(), 3);
  EXPECT_THROW(table.SetTableName("Other"), classlib::EDatabaseError);  // refused while open
  table.Close();
}

// Two steps from the first record, Hits 8, lead to 6. Applying equal bounds again must stay there;
// a repositioning would show 8.
TEST_F(RangeTest, TheSameRangeTwiceLeavesThePositionAlone) {
  CreateParentNotes(notes_, "Notes", 10);
  notes_.SetIndexName("ByHitsDown");
  notes_.SetRangeStart();
  notes_.FieldByName("Hits").SetAsInteger(8);
  notes_.SetRangeEnd();
  notes_.FieldByName("Hits").SetAsInteger(3);
  notes_.ApplyRange();
  notes_.Next();
  notes_.Next();
  EXPECT_EQ(notes_.FieldByName("Hits").AsInteger(), 6);
  notes_.SetRangeStart();
  notes_.FieldByName("Hits").SetAsInteger(8);
  notes_.SetRangeEnd();
  notes_.FieldByName("Hits").SetAsInteger(3);
  notes_.ApplyRange();  // unchanged: no move to the first record
  EXPECT_EQ(notes_.FieldByName("Hits").AsInteger(), 6);
}

TEST_F(RangeTest, DetailFollowsItsMasterThroughEveryNavigation) {
  TLEDRATable groups;
  groups.SetDatabaseName("Clips");
  groups.SetTableName("Groups");
  groups.TableFieldDefs().Add("Index", classlib::ftAutoInc);
  groups.TableFieldDefs().Add("Title", classlib::ftString, 20);
  groups.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
  groups.CreateTable();
  groups.Open();
  for (const char* title : {"one", "two", "three", "four"}) {
    groups.Append();
    groups.FieldByName("Title").SetAsString(title);
    groups.Post();
  }
  CreateParentNotes(notes_, "Notes", 12);
  classlib::TDataSource groups_source;
  groups_source.SetDataSet(&groups);
  notes_.Close();
  notes_.SetIndexName("ByParent");
  // Master fields pair with the leading fields of the detail's index, so the group's Index is
  // matched against ParentId. The link is made while notes_ is closed and takes effect when it
  // opens.
  notes_.SetMasterFields("Index");
  notes_.SetMasterSource(&groups_source);
  notes_.Open();

  // Rows with ParentId p are those with i % 3 + 1 == p, in title order.
  auto expected = [](int parent) {
    std::vector<int> rows;
    for (int i = 1; i <= 12; ++i) {
      if (i % 3 + 1 == parent) rows.push_back(i);
    }
    std::sort(rows.begin(), rows.end(), [](int a, int b) {
      return "Note " + std::to_string(a) < "Note " + std::to_string(b);
    });
    return rows;
  };
  // The appends left the master on group 4, so this move brings the detail to group 1 with no call
  // on notes_ itself.
  groups.First();
  EXPECT_EQ(notes_.FieldByName("ParentId").AsInteger(), 1);
  EXPECT_EQ(Column(notes_, "Index"), expected(1));
  groups.Next();
  EXPECT_EQ(notes_.FieldByName("Index").AsInteger(), expected(2).front());
  EXPECT_EQ(Column(notes_, "Index"), expected(2));
  groups.Last();
  EXPECT_TRUE(notes_.IsEmpty());  // group 4 has no notes
  // The key is given as text and still finds the integer 3. Locating moves the master, so the
  // detail must follow it like any other navigation.
  EXPECT_TRUE(groups.Locate("Index", TVariant("3"), 0));
  EXPECT_EQ(Column(notes_, "Index"), expected(3));
  groups.Prior();
  EXPECT_EQ(Column(notes_, "Index"), expected(2));

  // A new detail record takes the master's key.
  notes_.Append();
  EXPECT_EQ(notes_.FieldByName("ParentId").AsInteger(), 2);
  notes_.FieldByName("Title").SetAsString("Added");
  notes_.Post();
  EXPECT_EQ(notes_.RecordCount(), 5);

  // Closing the master lifts the range.
  groups.Close();
  // Twelve created rows and the added one. The detail stays open and shows them without a range.
  EXPECT_EQ(notes_.RecordCount(), 13);
}

TEST_F(RangeTest, CircularMasterSourceIsRefused) {
  CreateParentNotes(notes_, "Notes", 3);
  TLEDRATable other;
  CreateParentNotes(other, "Other", 3);
  classlib::TDataSource notes_source;
  classlib::TDataSource other_source;
  notes_source.SetDataSet(&notes_);
  other_source.SetDataSet(&other);
  // other now follows notes_. Making notes_ follow other would close a loop of two tables, and its
  // own source a loop of one; both are refused.
  other.SetMasterSource(&notes_source);
  for (classlib::TDataSource* source : {&other_source, &notes_source}) {
    try {
      notes_.SetMasterSource(source);
      ADD_FAILURE() << "no error";
    } catch (const classlib::EDatabaseError& error) {
      EXPECT_EQ(error.Message(), "Circular data links are not allowed");
    }
  }
  EXPECT_EQ(notes_.MasterSource(), nullptr);
}

TEST_F(RangeTest, LookupThroughTheCursorKeepsTheCurrentRecord) {
  CreateParentNotes(notes_, "Notes", 30);
  notes_.First();
  notes_.Next();
  // A single result field comes back as a plain value. Several, separated by semicolons, come back
  // as an array in the order named, and several key fields take an array of values likewise.
  EXPECT_EQ(notes_.Lookup("Title", TVariant("Note 17"), "Hits"), TVariant(17));
  const TVariant both = notes_.Lookup("ParentId;Hits", TVariant(std::vector<TVariant>{
                                                           TVariant(3), TVariant(20)}),
                                      "Index;Title");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both.Elements()[0].AsInteger(), 20);
  EXPECT_EQ(both.Elements()[1].AsString(), "Note 20");
  EXPECT_TRUE(notes_.Lookup("Title", TVariant("Note 99"), "Hits").IsNull());
  EXPECT_EQ(notes_.FieldByName("Index").AsInteger(), 2);
  // Reading field values alone could hide a moved cursor. Stepping on to row 3 shows that the
  // cursor, too, is still at row 2.
  notes_.Next();
  EXPECT_EQ(notes_.FieldByName("Index").AsInteger(), 3);
}

TEST_F(RangeTest, CalculatedFieldsAreComputedPerRecord) {
  CreateParentNotes(notes_, "Notes", 5);
  notes_.Close();
  // Persistent fields: the data fields read and the calculated one.
  classlib::TIntegerField index(nullptr);
  index.SetFieldName("Index");
  classlib::TIntegerField hits(nullptr);
  hits.SetFieldName("Hits");
  classlib::TStringField label(nullptr);
  label.SetFieldName("Label");
  label.SetSize(30);
  label.SetFieldKind(classlib::fkCalculated);
  // The element type is spelled out because the pointers have different types, from which a bare
  // braced list cannot be deduced.
  for (classlib::TField* field : std::vector<classlib::TField*>{&index, &hits, &label}) {
    field->SetDataSet(&notes_);
  }
  int calculations = 0;
  notes_.OnCalcFields = [&](classlib::TDataSet& data_set) {
    ++calculations;
    data_set.FieldByName("Label").SetAsString(
        "#" + std::to_string(data_set.FieldByName("Hits").AsInteger() * 10));
  };
  notes_.Open();
  std::vector<std::string> labels;
  for (notes_.First(); !notes_.Eof(); notes_.Next()) labels.push_back(label.AsString());
  EXPECT_EQ(labels, (std::vector<std::string>{"#10", "#20", "#30", "#40", "#50"}));
  // At least one calculation per record is required; how often a record is recalculated beyond
  // that is left open.
  EXPECT_GE(calculations, 5);
  // Lookup must run the calculation for the row it finds: row 4 has Hits 4, hence "#40".
  EXPECT_EQ(notes_.Lookup("Index", TVariant(4), "Label"), TVariant("#40"));
  notes_.First();
  notes_.Edit();
  hits.SetAsInteger(7);
  EXPECT_EQ(label.AsString(), "#70");  // recomputed after the data field changed
  notes_.Post();
  EXPECT_EQ(label.AsString(), "#70");
  EXPECT_THROW(label.SetAsString("x"), classlib::EDatabaseError);  // browse: read-only
  notes_.Close();
  // The fields are locals and are destroyed before the member notes_, so they are detached first,
  // with the table already closed.
  for (classlib::TField* field : std::vector<classlib::TField*>{&index, &hits, &label}) {
    field->SetDataSet(nullptr);
  }
}

}  // namespace
}  // namespace dbc
