// The table component's definitions: reading field definitions without opening, StoreDefs
// turning on only for changes made by hand, and index definitions read once until they go
// stale.
#include <functional>
#include <string>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"

namespace dbc {
namespace {

// Follows a table component's field and index definitions from creation to reading and going
// stale. The constructor describes Notes in the definitions of a separate component and lets
// CreateTable() write it, so table_ starts with none of its own. Two flags carry the rules:
// Updated() on a collection says whether it needs reading again, and StoreDefs() on the table says
// whether someone changed the definitions by hand. Reading sets the first and must leave the
// second alone.
class TableDefinitionsTest : public ComponentTest {
 protected:
  TableDefinitionsTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
    TLEDRATable creator;
    creator.SetDatabaseName("Clips");
    creator.SetTableName("Notes");
    creator.TableFieldDefs().Add("Index", classlib::ftAutoInc);
    // After the default come the lowest and highest values, both left empty here; Hits below fills
    // them with 0 and 99. InitFieldDefsReadsTheTableWithoutOpeningIt expects these attributes back
    // from the table.
    creator.TableFieldDefs().Add("Title", classlib::ftString, 40, true, "untitled", {}, {},
                                 "The note's title", dbe::fcUpperCase);
    creator.TableFieldDefs().Add("Hits", classlib::ftInteger, 0, false, "0", "0", "99");
    creator.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
    creator.IndexDefs().Add("ByTitle", "Title", ixCaseInsensitive);
    creator.CreateTable();
    table_.SetDatabaseName("Clips");
    table_.SetTableName("Notes");
  }

  // Adds an index to Notes through a component of its own, behind table_'s back.
  void AddIndexElsewhere(const std::string& name, const std::string& fields) {
    // The component is gone when the function returns, so it does not stand in the way of the
    // exclusive open in a later step.
    TLEDRATable other;
    other.SetDatabaseName("Clips");
    other.SetTableName("Notes");
    other.AddIndex(name, fields, 0);
  }

  TLEDRADatabase database_;
  TLEDRATable table_;
};

TEST_F(TableDefinitionsTest, InitFieldDefsReadsTheTableWithoutOpeningIt) {
  // Reading replaces the collection and does not merge into it, so this entry has to disappear.
  table_.TableFieldDefs().Add("Stale", classlib::ftInteger);
  table_.InitFieldDefs();

  EXPECT_FALSE(table_.Active());
  // Two collections are filled by one call: the general FieldDefs() and the table's own
  // TableFieldDefs(), which also carries defaults, limits and descriptions.
  ASSERT_EQ(table_.FieldDefs().Count(), 3);
  EXPECT_EQ(table_.FieldDefs()[1].Name(), "Title");
  EXPECT_EQ(table_.FieldDefs()[1].Size(), 40);

  const TLEDRAFieldDefs& defs = table_.TableFieldDefs();
  ASSERT_EQ(defs.Count(), 3);
  EXPECT_EQ(defs.FindDef("Stale"), nullptr);
  const TLEDRAFieldDef& title = defs.Find("Title");
  // FieldNo counts from 1, so the definition at position 1 has number 2.
  EXPECT_EQ(title.FieldNo, 2);
  EXPECT_EQ(title.DataType(), classlib::ftString);
  EXPECT_EQ(title.Size(), 40);
  EXPECT_TRUE(title.Required());
  EXPECT_EQ(title.DefaultValue, "untitled");
  EXPECT_EQ(title.Description, "The note's title");
  EXPECT_EQ(title.CharCase, dbe::fcUpperCase);
  const TLEDRAFieldDef& hits = defs.Find("Hits");
  EXPECT_EQ(hits.MinValue, "0");
  EXPECT_EQ(hits.MaxValue, "99");
}

TEST_F(TableDefinitionsTest, InitFieldDefsNeedsATableName) {
  TLEDRATable nameless;
  nameless.SetDatabaseName("Clips");
  try {
    nameless.InitFieldDefs();
    FAIL() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_STREQ(error.what(), "Missing table name");
  }
}

TEST_F(TableDefinitionsTest, StoreDefsTurnsOnOnlyForChangesByHand) {
  struct Case {
    const char* name;
    std::function<void(TLEDRATable&)> action;
    bool store_defs;
  };
  const Case cases[] = {
      {"field added by hand",
       [](TLEDRATable& t) { t.TableFieldDefs().Add("Extra", classlib::ftInteger); }, true},
      {"field size changed by hand",
       [](TLEDRATable& t) {
         // The definitions are read first so that Title can be found. The flag is then cleared, so
         // that a true at the end can come only from SetSize().
         t.UpdateDefinitions();
         t.SetStoreDefs(false);
         t.TableFieldDefs().Find("Title").SetSize(60);
       },
       true},
      {"index added by hand", [](TLEDRATable& t) { t.IndexDefs().Add("ByHits", "Hits", 0); },
       true},
      {"definitions cleared by hand",
       [](TLEDRATable& t) {
         // Reading first gives Clear() something to remove, and resetting the flag ties the result
         // to that call alone.
         t.UpdateDefinitions();
         t.SetStoreDefs(false);
         t.TableFieldDefs().Clear();
       },
       true},
      {"definitions read", [](TLEDRATable& t) { t.UpdateDefinitions(); }, false},
      {"definitions read twice",
       [](TLEDRATable& t) {
         t.UpdateDefinitions();
         t.UpdateDefinitions();
       },
       false},
      {"field definitions read without opening", [](TLEDRATable& t) { t.InitFieldDefs(); }, false},
      {"index definitions read", [](TLEDRATable& t) { t.UpdateIndexDefs(); }, false},
      {"opened and closed",
       [](TLEDRATable& t) {
         t.Open();
         t.Close();
       },
       false},
      {"opened by fields",
       [](TLEDRATable& t) {
         // Opening by field names has to find an index on Title, and looking it up must not count
         // as a change by hand.
         t.SetIndexFieldNames("Title");
         t.Open();
       },
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRATable table;
    table.SetDatabaseName("Clips");
    table.SetTableName("Notes");
    // A component must start with the flag off, or the rows expecting true would prove nothing.
    ASSERT_FALSE(table.StoreDefs());
    row.action(table);
    EXPECT_EQ(table.StoreDefs(), row.store_defs);
  }
}

// The collections bring themselves up to date through their table: read while stale, left
// alone while up to date; a collection of no table has nothing to read.
TEST_F(TableDefinitionsTest, DefinitionsUpdateThroughTheirTable) {
  table_.TableFieldDefs().Update();
  EXPECT_TRUE(table_.TableFieldDefs().Updated());
  ASSERT_EQ(table_.TableFieldDefs().Count(), 3);
  EXPECT_EQ(table_.TableFieldDefs()[1].Name, "Title");
  // An entry added by hand leaves the collection up to date. A second reading would bring the
  // count back to 3, so the 4 below shows that none took place.
  table_.TableFieldDefs().AddFieldDef().Name = "Extra";
  table_.TableFieldDefs().Update();
  EXPECT_EQ(table_.TableFieldDefs().Count(), 4);  // up to date: not read again
  table_.IndexDefs().Update();
  // The unnamed primary index comes first, which puts ByTitle at position 1.
  ASSERT_EQ(table_.IndexDefs().Count(), 2);
  EXPECT_EQ(table_.IndexDefs()[1].Name, "ByTitle");

  TLEDRAIndexDefs alone;
  alone.AddIndexDef().Name = "Mine";
  alone.Update();
  ASSERT_EQ(alone.Count(), 1);
  EXPECT_EQ(alone[0].Name, "Mine");
  EXPECT_EQ(alone[0].Options(), 0);
}

TEST_F(TableDefinitionsTest, IndexDefinitionsAreReadOnceUntilTheyGoStale) {
  EXPECT_FALSE(table_.IndexDefs().Updated());
  table_.UpdateIndexDefs();
  EXPECT_TRUE(table_.IndexDefs().Updated());
  ASSERT_EQ(table_.IndexDefs().Count(), 2);
  EXPECT_EQ(table_.IndexDefs()[1].Name, "ByTitle");
  EXPECT_EQ(table_.IndexDefs()[1].Fields(), "Title");

  // Up to date: another component's new index is not seen.
  AddIndexElsewhere("ByHits", "Hits");
  table_.UpdateIndexDefs();
  EXPECT_EQ(table_.IndexDefs().FindDef("ByHits"), nullptr);

  // A property change makes them stale.
  table_.DataEvent(classlib::dePropertyChange);
  EXPECT_FALSE(table_.IndexDefs().Updated());
  EXPECT_FALSE(table_.TableFieldDefs().Updated());
  table_.UpdateIndexDefs();
  EXPECT_NE(table_.IndexDefs().FindDef("ByHits"), nullptr);
  // Updating the index definitions brought the field definitions up to date as well.
  EXPECT_TRUE(table_.TableFieldDefs().Updated());

  // Opening makes them stale too.
  AddIndexElsewhere("ByHitsAgain", "Hits;Title");
  // Exclusive: the open table adds an index of its own below.
  table_.SetExclusive(true);
  table_.Open();
  table_.UpdateIndexDefs();
  EXPECT_NE(table_.IndexDefs().FindDef("ByHitsAgain"), nullptr);

  // So does an index the table adds itself.
  table_.AddIndex("ByTitleHits", "Title;Hits", 0);
  EXPECT_FALSE(table_.IndexDefs().Updated());
  // No update is called after the new index made the definitions stale, so choosing by fields has
  // to read them itself to find ByTitleHits.
  table_.SetIndexFieldNames("Title;Hits");
  // An index chosen by its fields leaves IndexName empty.
  EXPECT_EQ(table_.IndexName(), "");
  EXPECT_NE(table_.IndexDefs().FindDef("ByTitleHits"), nullptr);
  // None of the readings and the index added through the table count as changes by hand.
  EXPECT_FALSE(table_.StoreDefs());
}

TEST_F(TableDefinitionsTest, ADesignedInMemoryTableLivesWhileOpen) {
  TLEDRADatabase memory;
  memory.SetDatabaseName("Memory");
  memory.Open();
  TLEDRATable pad;
  pad.SetDatabaseName("Memory");
  pad.SetTableName("Pad");
  // Design mode is what lets Open() make the table from the definitions; without any field there
  // is nothing to make it from, hence the refusal.
  pad.SetDesigning(true);
  try {
    pad.Open();
    FAIL() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_STREQ(error.what(),
                 "You must define at least one field before you can open an in-memory table at "
                 "design-time");
  }

  pad.TableFieldDefs().Add("Index", classlib::ftAutoInc);
  pad.TableFieldDefs().Add("Title", classlib::ftString, 20);
  // CreateTable() is never called for this table: opening it creates it, and Close() removes it
  // together with its row.
  pad.Open();
  pad.Append();
  pad.FieldByName("Title").SetAsString("first");
  pad.Post();
  EXPECT_EQ(pad.RecordCount(), 1);
  pad.Close();
  EXPECT_FALSE(pad.Exists());

  // Outside the designer nothing is made for it.
  pad.SetDesigning(false);
  EXPECT_THROW(pad.Open(), std::exception);
  EXPECT_FALSE(pad.Exists());
}

}  // namespace
}  // namespace dbc
