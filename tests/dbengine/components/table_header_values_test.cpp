// The table component's header values and settings read whether or not the table is open: the
// locale a table was made with, the engine version it reports, a read-only table that cannot
// be modified, and a field definition without a name that leaves the definitions as they were.
#include <string>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"

namespace dbc {
namespace {

constexpr std::uint32_t kGermanGermany = 0x0407;

class TableHeaderValuesTest : public ComponentTest {
 protected:
  TableHeaderValuesTest() {
    OpenClipsDatabase(database_);
    table_.SetDatabaseName("Clips");
    table_.SetTableName("Notes");
    table_.TableFieldDefs().Add("Index", classlib::ftAutoInc);
    table_.TableFieldDefs().Add("Title", classlib::ftString, 20);
    table_.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
  }

  TLEDRADatabase database_;
  TLEDRATable table_;
};

TEST_F(TableHeaderValuesTest, LocaleIsReadFromTheHeaderOpenOrClosed) {
  TCreateTableOptions options;
  options.LocaleID = kGermanGermany;
  table_.CreateTable(options);
  EXPECT_FALSE(table_.Active());
  EXPECT_EQ(table_.GetLocaleID(), kGermanGermany);
  table_.Open();
  EXPECT_EQ(table_.GetLocaleID(), kGermanGermany);
  table_.Close();
  TLEDRATable plain;
  plain.SetDatabaseName("Clips");
  plain.SetTableName("Plain");
  plain.TableFieldDefs().Add("Index", classlib::ftInteger);
  plain.CreateTable();
  EXPECT_EQ(plain.GetLocaleID(), 0u);
}

TEST_F(TableHeaderValuesTest, EngineVersionIsFixedAndWritesAreIgnored) {
  EXPECT_EQ(table_.EngineVersion(), "4.30 Build 7");
  table_.SetEngineVersion("1.0");
  EXPECT_EQ(table_.EngineVersion(), "4.30 Build 7");
}

// ReadOnly changes only while closed; an open read-only table takes no changes.
TEST_F(TableHeaderValuesTest, AReadOnlyTableCannotBeModified) {
  table_.CreateTable();
  table_.Open();
  EXPECT_TRUE(table_.CanModify());
  EXPECT_NE(ErrorOf([&] { table_.SetReadOnly(true); }), "<none>");
  table_.Close();
  table_.SetReadOnly(true);
  table_.Open();
  EXPECT_TRUE(table_.ReadOnly());
  EXPECT_FALSE(table_.CanModify());
  EXPECT_NE(ErrorOf([&] { table_.Append(); }), "<none>");
  table_.Close();
  table_.SetReadOnly(false);
  table_.Open();
  EXPECT_TRUE(table_.CanModify());
}

TEST_F(TableHeaderValuesTest, AFieldWithoutANameIsRefusedAndAddsNothing) {
  EXPECT_EQ(ErrorOf([&] { table_.TableFieldDefs().Add("", classlib::ftInteger); }),
            "Field name missing");
  EXPECT_EQ(table_.TableFieldDefs().Count(), 2);
  EXPECT_EQ(ErrorOf([&] { table_.TableFieldDefs().Add("Big", classlib::ftString, 600); }),
            "Invalid field size");
  EXPECT_EQ(table_.TableFieldDefs().Count(), 2);
}

}  // namespace
}  // namespace dbc
