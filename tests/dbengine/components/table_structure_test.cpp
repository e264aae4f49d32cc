// Field and index definitions and the table component's structure operations: create from
// definitions, add an index, read the definitions back, alter, verify.
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/field_def_conversion.h"
#include "table_fixtures.h"

namespace dbc {
namespace {

// The constructor only names the database, its folder and the table. Nothing exists on disk until
// a test calls CreateTable, so rules about definitions can be tested without a table.
class StructureTest : public ComponentTest {
 protected:
  StructureTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    table_.SetDatabaseName("Clips");
    table_.SetTableName("ClipTable");
  }

  // The clip table's fields as the engine fixtures define them.
  static std::vector<dbe::TFieldDescriptor> ClipFields() {
    return dbe::table_fixtures::ClipTableFields();
  }

  // Translates the engine's field descriptors into component definitions. Only name, type, size
  // and required are passed on; the other converted values are dropped. The primary index on Index
  // gets an empty name.
  void DefineClipTable() {
    for (const dbe::TFieldDescriptor& field : ClipFields()) {
      std::int32_t no;
      std::string name, default_value, min_value, max_value, description;
      classlib::TFieldType type;
      std::uint16_t size;
      bool required;
      dbe::TFieldCharCase char_case;
      std::uint8_t compression;
      // Fills the variables above, which hold no usable value before this call.
      dbe::FieldDescriptorToFieldDef(field, no, name, type, size, required, default_value,
                                     min_value, max_value, description, char_case, compression);
      table_.TableFieldDefs().Add(name, type, size, required);
    }
    table_.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
  }

  TLEDRADatabase database_;
  TLEDRATable table_;
};

TEST_F(StructureTest, CreatedTableReadsBackItsDefinitions) {
  DefineClipTable();
  table_.CreateTable();
  // These two indexes are added to the existing table rather than defined beforehand, so reading
  // back covers both ways an index can arise.
  table_.AddIndex("ByParent", "ParentId;Title", ixCaseInsensitive);
  table_.AddIndex("ByTitleDown", "Title", ixDescending);
  // The definitions are emptied first, so what UpdateDefinitions brings back must come from the
  // table and not from what was defined in memory.
  table_.TableFieldDefs().Clear();
  table_.IndexDefs().Clear();
  table_.UpdateDefinitions();
  const std::vector<dbe::TFieldDescriptor> expected = ClipFields();
  // The loop below reads both lists by position, so a differing count has to stop the test here.
  ASSERT_EQ(table_.TableFieldDefs().Count(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    const TLEDRAFieldDef& def = table_.TableFieldDefs()[static_cast<int>(i)];
    EXPECT_EQ(def.Name, expected[i].Name);
    // Field numbers start at 1, while positions in the list start at 0.
    EXPECT_EQ(def.FieldNo, static_cast<int>(i + 1));
    // The component type depends on the engine's type and subtype together.
    EXPECT_EQ(def.DataType(), dbe::FieldTypeOf(expected[i].DataType, expected[i].SubType));
    EXPECT_EQ(def.Size(), expected[i].Size);
  }
  TLEDRAIndexDefs& indexes = table_.IndexDefs();
  ASSERT_EQ(indexes.Count(), 3);
  // The display name stands in for the empty name of the primary index, which comes first in the
  // list.
  EXPECT_EQ(indexes[0].DisplayName(), "<Primary>");
  EXPECT_EQ(indexes[0].Fields(), "Index");
  EXPECT_EQ(indexes.Find("ByParent").Fields(), "ParentId;Title");
  EXPECT_EQ(indexes.Find("ByTitleDown").DescFields(), "Title");
  // Leading fields are enough and letter case is ignored. Comparing addresses checks that the
  // result is the list's own entry.
  EXPECT_EQ(indexes.GetIndexForFields("parentid", false), &indexes.Find("ByParent"));
  EXPECT_EQ(indexes.GetIndexForFields("Title", false), nullptr);  // only a descending one
  // Field names must match whole: "Paren" is the beginning of a name, not a leading field.
  EXPECT_EQ(indexes.GetIndexForFields("Paren", false), nullptr);

  try {
    // The table already exists, so creating it again is refused by the engine, with an engine
    // error rather than a database error. The check after it shows the existing table still
    // verifies.
    table_.CreateTable();
    ADD_FAILURE() << "no error";
  } catch (const dbe::ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), 13060);
  }
  EXPECT_TRUE(table_.VerifyTable());
}

TEST_F(StructureTest, DefinitionRules) {
  TLEDRAFieldDefs& fields = table_.TableFieldDefs();
  EXPECT_EQ(fields.Add("A", classlib::ftString, 0).Size(), 0);
  EXPECT_EQ(fields.Add("B", classlib::ftString, 255).Size(), 255);
  try {
    fields.Add("C", classlib::ftString, 600);
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Invalid field size");
  }
  // The refused field was not added: "A" and "B" are still the only ones.
  EXPECT_EQ(fields.Count(), 2);
  EXPECT_THROW(fields.Add("", classlib::ftInteger), classlib::EDatabaseError);
  EXPECT_THROW(fields.Find("Nope"), classlib::EDatabaseError);

  TLEDRAIndexDefs& indexes = table_.IndexDefs();
  TLEDRAIndexDef& one = indexes.Add("One", "A", 0);
  // Descending fields and the descending option keep each other in step. Naming fields sets the
  // option; setting the option alone, as for "Two", makes the index's fields descending.
  one.SetDescFields("A");
  EXPECT_NE(one.Options() & ixDescending, 0);
  TLEDRAIndexDef& two = indexes.Add("Two", "A;B", 0);
  two.SetOptions(ixDescending);
  EXPECT_EQ(two.DescFields(), "A;B");
  try {
    // Index names are compared without regard to letter case, so "one" collides with "One". The
    // message quotes the name as given.
    indexes.Add("one", "B", 0);
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Duplicate index name 'one'");
  }
  indexes.Add("P1", "A", ixPrimary);
  // A second primary index is accepted as a definition. The rule is enforced only when the table
  // is created.
  indexes.Add("P2", "B", ixPrimary);
  try {
    table_.CreateTable();
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Only one primary index allowed per table");
  }
}

TEST_F(StructureTest, FindIndexForFields) {
  TLEDRAIndexDefs& indexes = table_.IndexDefs();
  indexes.Add("", "Index", ixPrimary | ixUnique);
  // The order of these definitions is part of the test. A match on mere name prefixes would return
  // ByParentX for "ParentId", and one that ignored direction would return ByTitleDown for "Title".
  indexes.Add("ByParentX", "ParentIdX", 0);
  indexes.Add("ByParent", "ParentId;Title", ixCaseInsensitive);
  indexes.Add("ByTitleDown", "Title", ixDescending);
  indexes.Add("ByTitle", "Title;Hits", 0);
  struct Case {
    const char* fields;
    const char* found;  // nullptr: "No index for fields '%s'"
  };
  const Case cases[] = {
      {"Index", ""},
      {"parentid", "ByParent"},  // leading fields of a longer index, letter case ignored
      {"ParentId;Title", "ByParent"},
      {"ParentIdX", "ByParentX"},
      {"Title", "ByTitle"},  // the descending index never serves
      {"Paren", nullptr},
      {"Hits", nullptr},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.fields);
    if (row.found != nullptr) {
      // This lookup reports a miss by throwing, whereas GetIndexForFields returns a null pointer.
      EXPECT_EQ(indexes.FindIndexForFields(row.fields).Name, row.found);
      continue;
    }
    try {
      indexes.FindIndexForFields(row.fields);
      ADD_FAILURE() << "no error";
    } catch (const classlib::EDatabaseError& error) {
      EXPECT_EQ(error.Message(), std::string("No index for fields '") + row.fields + "'");
    }
  }
  // With true, only a case-insensitive index serves. ByParent was defined so; ByTitle was not,
  // hence the null result for "Title".
  EXPECT_EQ(indexes.GetIndexForFields("ParentId", true), &indexes.Find("ByParent"));
  EXPECT_EQ(indexes.GetIndexForFields("Title", true), nullptr);
}

TEST_F(StructureTest, AlterTableAddingAFieldKeepsTheData) {
  table_.TableFieldDefs().Add("Index", classlib::ftAutoInc);
  table_.TableFieldDefs().Add("Title", classlib::ftString, 40);
  table_.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
  table_.CreateTable();
  table_.Open();
  for (int i = 1; i <= 20; ++i) {
    table_.Append();
    table_.FieldByName("Title").SetAsString("row " + std::to_string(i));
    table_.Post();
  }
  EXPECT_THROW(table_.AlterTable({}), classlib::EDatabaseError);  // open
  table_.Close();
  // The definitions are read from the table before the new field is appended, so the altered
  // structure is the current one plus "Notes".
  table_.UpdateDefinitions();
  table_.TableFieldDefs().Add("Notes", classlib::ftString, 20);
  table_.AlterTable({});
  // The third number, after Index and Title.
  EXPECT_EQ(table_.TableFieldDefs().Find("Notes").FieldNo, 3);
  table_.Open();
  EXPECT_EQ(table_.RecordCount(), 20);
  // Rows that existed before the change have no value in the new field.
  EXPECT_TRUE(table_.FieldByName("Notes").IsNull());
  table_.Last();
  EXPECT_EQ(table_.FieldByName("Title").AsString(), "row 20");
  EXPECT_EQ(table_.FieldByName("Index").AsInteger(), 20);
  table_.Close();
  EXPECT_TRUE(table_.VerifyTable());
  table_.OptimizeTable();
  EXPECT_TRUE(table_.RepairTable());
  table_.DeleteTable();
  // Once the table is deleted, opening it fails in the engine.
  EXPECT_THROW(table_.Open(), dbe::ELEDRAEngineError);
}

}  // namespace
}  // namespace dbc
