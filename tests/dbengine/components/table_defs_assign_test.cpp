// Field and index definitions copied to and from the class library's and from each other,
// the field list of an expression index, and the definitions a table stores of itself
// ("FieldDefs", "IndexDefs", with the older "Required" read but never written).
#include <map>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"
#include "dbengine/components/stream_values.h"
#include "dbengine/components/table_defs.h"
#include "platform/classlib/field_defs.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/stream.h"

namespace dbc {
namespace {

using TStored = std::map<std::string, std::vector<std::uint8_t>>;

// Copies definitions in each direction and then sends them through the property filer, checking
// which values survive each path. The first tests work on bare definition collections, whose
// OnChange callback counts the notices a change gives. The later ones let a whole table write
// itself with a property writer and feed the resulting map to another table through a reader. One
// DefineProperties method serves both directions, so the kind of filer passed in decides whether
// it stores or loads. Source values are chosen to differ from the target's, so that a value left
// uncopied shows.
TEST(TableDefsAssignTest, FieldDefinitionsBothWays) {
  classlib::TFieldDefs library;
  classlib::TFieldDef& source = library.AddFieldDef("Title", classlib::ftString, 60, true);
  source.SetFieldNo(7);
  TLEDRAFieldDefs defs;
  // Name, type, size and required flag all differ from the source, so each expectation after the
  // copy fails if that value was skipped.
  TLEDRAFieldDef& def = defs.Add("Old", classlib::ftInteger, 0, false, "5");
  int changes = 0;
  // Set only after Add, so the counter holds just what Assign reports.
  defs.OnChange = [&changes] { ++changes; };
  def.Assign(source);
  EXPECT_EQ(changes, 1);  // one notice for the whole copy
  EXPECT_EQ(def.FieldNo, 7);
  EXPECT_EQ(def.Name, "Title");
  EXPECT_EQ(def.DataType(), classlib::ftString);
  EXPECT_EQ(def.Size(), 60);
  EXPECT_TRUE(def.Required());
  EXPECT_EQ(def.DefaultValue, "5");  // the class library's definition has none to give

  // These three have no counterpart in the copy from the class library above; only a copy between
  // two definitions of this library carries them.
  def.Description = "the title";
  def.CharCase = dbe::fcUpperCase;
  def.Compression = 4;
  // Now differs from the class library's source, so the later false can only have come from def.
  def.SetRequired(false);
  TLEDRAFieldDef& copy = defs.Add("Copy", classlib::ftInteger);
  copy.Assign(def);
  EXPECT_EQ(copy.Name, "Title");
  EXPECT_EQ(copy.Size(), 60);
  EXPECT_EQ(copy.DefaultValue, "5");
  EXPECT_EQ(copy.Description, "the title");
  EXPECT_EQ(copy.CharCase, dbe::fcUpperCase);
  EXPECT_EQ(copy.Compression, 4);
  EXPECT_FALSE(copy.Required());

  classlib::TFieldDef& target = library.AddFieldDef("Other", classlib::ftInteger);
  // Gives the target a value of its own, so the 0 expected below proves that AssignTo overwrites
  // the precision instead of leaving it.
  target.SetPrecision(3);
  copy.AssignTo(target);
  EXPECT_EQ(target.Name(), "Title");
  // The number has passed through three copies: source to def, def to copy, copy to target.
  EXPECT_EQ(target.FieldNo(), 7);
  EXPECT_EQ(target.DataType(), classlib::ftString);
  EXPECT_EQ(target.Size(), 60);
  EXPECT_EQ(target.Precision(), 0);
  EXPECT_FALSE(target.Required());
}

TEST(TableDefsAssignTest, IndexDefinitionsBothWays) {
  TLEDRAIndexDefs defs;
  // Full compression and the statistics flag are set here so that the next copy can be seen to
  // reset them to icNone and false, as the class library's definition has neither.
  TLEDRAIndexDef& def = defs.Add("ByTitle", "Title", ixUnique, "", icFull, true);
  def.Assign(classlib::TIndexDef{"ByHits", "Hits;Title", "Hits", ixCaseInsensitive});
  EXPECT_EQ(def.Name, "ByHits");
  EXPECT_EQ(def.Fields(), "Hits;Title");
  EXPECT_EQ(def.DescFields(), "Hits");
  EXPECT_EQ(def.Options(), ixCaseInsensitive);
  EXPECT_EQ(def.Compression, icNone);
  EXPECT_FALSE(def.NoKeyStatistics);

  TLEDRAIndexDef& other = defs.Add("Other", "X", 0, "", icFull, true);
  // Between two definitions of this library the compression and the statistics flag do travel,
  // unlike in the copy above.
  def.Assign(other);
  EXPECT_EQ(def.Name, "Other");
  EXPECT_EQ(def.Compression, icFull);
  EXPECT_TRUE(def.NoKeyStatistics);

  classlib::TIndexDef target;
  // With ixDescending and no descending fields named, all the fields count as descending, so "A;B"
  // comes out as DescFields "A;B" too.
  defs.Add("ByDown", "A;B", ixDescending).AssignTo(target);
  EXPECT_EQ(target.Name, "ByDown");
  EXPECT_EQ(target.Fields, "A;B");
  EXPECT_EQ(target.DescFields, "A;B");
  EXPECT_EQ(target.Options, ixDescending);
}

TEST(TableDefsAssignTest, AnExpressionIndexHasNoFieldList) {
  TLEDRAIndexDefs defs;
  TLEDRAIndexDef& def = defs.Add("ByUpper", "UPPER(Title)", 0);
  // The text given to Add stays, but from here it is an expression, and Fields answers with an
  // empty string.
  def.SetOptions(ixExpression);
  EXPECT_EQ(def.Fields(), "");
  classlib::TIndexDef target;
  def.AssignTo(target);
  EXPECT_EQ(target.Fields, "");
  // Nor does it serve a search for its text.
  EXPECT_EQ(defs.GetIndexForFields("UPPER(Title)", false), nullptr);

  int changes = 0;
  defs.OnChange = [&changes] { ++changes; };
  // A comparison of the texts alone would miss this change: SetFields must also see that
  // ixExpression is set, clear it and give one notice. The second call finds neither text nor
  // options different and stays silent.
  def.SetFields("UPPER(Title)");  // the same text still turns it into a field index
  EXPECT_EQ(def.Options(), 0);
  EXPECT_EQ(def.Fields(), "UPPER(Title)");
  EXPECT_EQ(changes, 1);
  def.SetFields("UPPER(Title)");  // unchanged: no notice
  EXPECT_EQ(changes, 1);
}

// Attributes is a set of which Required is one member; every member is kept by a copy and by
// the stored form, and a stored set with a bit no attribute has is refused.
TEST(TableDefsAssignTest, AttributesAreASetWithRequiredInIt) {
  TLEDRAFieldDefs defs;
  TLEDRAFieldDef& def = defs.Add("Title", classlib::ftString, 20, true);
  EXPECT_EQ(def.Attributes(), faRequired);
  int changes = 0;
  defs.OnChange = [&changes] { ++changes; };
  // Replaces the whole set, so the required flag given to Add is lost because it is not named
  // here.
  def.SetAttributes(faHiddenCol | faReadonly | faFixed);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(def.Required());
  // Adds a single member and leaves the other three alone, whereas SetAttributes would have
  // replaced them.
  def.SetRequired(true);
  EXPECT_EQ(def.Attributes(), faHiddenCol | faReadonly | faFixed | faRequired);
  TLEDRAFieldDef& copy = defs.Add("Copy", classlib::ftInteger);
  copy.Assign(def);
  EXPECT_EQ(copy.Attributes(), def.Attributes());

  classlib::TPropertyWriter writer;
  def.DefineProperties(writer);
  TLEDRAFieldDef& read = defs.Add("Read", classlib::ftInteger);
  classlib::TPropertyReader reader(writer.Properties());
  read.DefineProperties(reader);
  EXPECT_EQ(read.Attributes(), def.Attributes());
  TStored stored = writer.Properties();
  // Only this entry is altered; the others are as the writer made them and were read without error
  // just above, so the exception must come from the attributes.
  stored["Attributes"] = {0x40};
  classlib::TPropertyReader unknown(stored);
  EXPECT_THROW(read.DefineProperties(unknown), classlib::EDatabaseError);

  // The class library's definitions know only the required attribute.
  classlib::TFieldDefs library;
  classlib::TFieldDef& target = library.AddFieldDef("Other", classlib::ftInteger);
  def.AssignTo(target);
  EXPECT_TRUE(target.Required());
  // A copy from the class library replaces the set and does not merge into it: copy held four
  // attributes before and keeps only faRequired.
  copy.Assign(target);
  EXPECT_EQ(copy.Attributes(), faRequired);
}

// What the older stream form of a field definition holds: its name and "Required".
TStored LegacyField(const std::string& name, bool required) {
  classlib::TMemoryStream name_bytes;
  WriteStreamText(name_bytes, name);
  // The flag is stored as one byte, 1 for true and 0 for false.
  return {{"Name", name_bytes.Bytes()}, {"Required", {static_cast<std::uint8_t>(required)}}};
}

TEST(TableDefsAssignTest, TheOlderRequiredIsReadButNeverWritten) {
  TLEDRAFieldDefs defs;
  TLEDRAFieldDef& def = defs.Add("Title", classlib::ftString, 20);
  classlib::TPropertyReader on(LegacyField("Title", true));
  def.DefineProperties(on);
  EXPECT_TRUE(def.Required());
  // Read into the same definition, which is required by now, so a stored false must clear the flag
  // and not merely leave it alone.
  classlib::TPropertyReader off(LegacyField("Title", false));
  def.DefineProperties(off);
  EXPECT_FALSE(def.Required());

  def.SetRequired(true);
  classlib::TPropertyWriter writer;
  def.DefineProperties(writer);
  EXPECT_EQ(writer.Properties().count("Required"), 0u);
  EXPECT_EQ(writer.Properties().count("Attributes"), 1u);
  // Defaults stay out: the size is the type's own, no texts are set.
  EXPECT_EQ(writer.Properties().count("Size"), 0u);
  EXPECT_EQ(writer.Properties().count("Description"), 0u);
}

// Gives the table tests a way to see a table's stored form as a map from property name to bytes,
// which can be compared, cut short or altered before it is read back.
class TableStoreDefsTest : public ComponentTest {
 protected:
  static TStored Store(TLEDRATable& table) {
    classlib::TPropertyWriter writer;
    table.DefineProperties(writer);
    return writer.Properties();
  }
};

TEST_F(TableStoreDefsTest, DefinitionsMadeByHandAreStoredAndReadBack) {
  TLEDRATable table;
  // A table without definitions writes no properties at all, not even empty collections.
  EXPECT_TRUE(Store(table).empty());
  table.TableFieldDefs().Add("Index", classlib::ftAutoInc);
  // Every argument has a value other than its default except the size: 0 is given on purpose, to
  // see that it is read back as 0.
  table.TableFieldDefs().Add("Title", classlib::ftString, 0, true, "untitled", "a", "z",
                             "The title", dbe::fcLowerCase, 3);
  table.TableFieldDefs().Add("Hits", classlib::ftInteger);
  table.IndexDefs().Add("", "Index", ixPrimary | ixUnique);
  // Only ixCaseInsensitive is passed; naming "Hits" as a descending field is what adds
  // ixDescending to the options checked below.
  table.IndexDefs().Add("ByTitle", "Title;Hits", ixCaseInsensitive, "Hits", icTrailingByte,
                        true);
  // Nothing called SetStoreDefs: adding definitions by hand is enough to turn storing on.
  ASSERT_TRUE(table.StoreDefs());
  const TStored stored = Store(table);
  ASSERT_EQ(stored.count("FieldDefs"), 1u);
  ASSERT_EQ(stored.count("IndexDefs"), 1u);

  TLEDRATable copy;
  classlib::TPropertyReader reader(stored);
  copy.DefineProperties(reader);
  // Reading definitions turns storing on as well, without which the copy could not be stored again
  // below.
  EXPECT_TRUE(copy.StoreDefs());
  ASSERT_EQ(copy.TableFieldDefs().Count(), 3);
  const TLEDRAFieldDef& title = copy.TableFieldDefs()[1];
  EXPECT_EQ(title.Name, "Title");
  EXPECT_EQ(title.DataType(), classlib::ftString);
  EXPECT_EQ(title.Size(), 0);  // not the type's default 20
  EXPECT_TRUE(title.Required());
  EXPECT_EQ(title.DefaultValue, "untitled");
  EXPECT_EQ(title.MinValue, "a");
  EXPECT_EQ(title.MaxValue, "z");
  EXPECT_EQ(title.Description, "The title");
  EXPECT_EQ(title.CharCase, dbe::fcLowerCase);
  EXPECT_EQ(title.Compression, 3);
  EXPECT_EQ(copy.TableFieldDefs()[0].DataType(), classlib::ftAutoInc);
  EXPECT_FALSE(copy.TableFieldDefs()[2].Required());
  ASSERT_EQ(copy.IndexDefs().Count(), 2);
  EXPECT_EQ(copy.IndexDefs()[0].DisplayName(), "<Primary>");
  EXPECT_EQ(copy.IndexDefs()[0].Options(), ixPrimary | ixUnique);
  const TLEDRAIndexDef& by_title = copy.IndexDefs()[1];
  EXPECT_EQ(by_title.Name, "ByTitle");
  EXPECT_EQ(by_title.Fields(), "Title;Hits");
  EXPECT_EQ(by_title.DescFields(), "Hits");
  EXPECT_EQ(by_title.Options(), ixCaseInsensitive | ixDescending);
  EXPECT_EQ(by_title.Compression, icTrailingByte);
  EXPECT_TRUE(by_title.NoKeyStatistics);
  // Stored again, the copy gives the same bytes.
  EXPECT_EQ(Store(copy), stored);

  table.SetStoreDefs(false);
  EXPECT_TRUE(Store(table).empty());
}

TEST_F(TableStoreDefsTest, DamagedDefinitionsAreRefusedAndChangeNothing) {
  TLEDRATable table;
  table.TableFieldDefs().Add("Title", classlib::ftString, 30);
  const std::vector<std::uint8_t> whole = Store(table).at("FieldDefs");
  TLEDRATable target;
  target.TableFieldDefs().Add("Kept", classlib::ftInteger);
  // Tries each proper prefix, from no bytes up to all but the last, so the data ends once at every
  // possible position. The one field already in the target must survive each attempt, which means
  // that a failed read may not have cleared or partly filled the collection.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    classlib::TPropertyReader reader(
        {{"FieldDefs", std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut)}});
    EXPECT_EQ(ErrorOf([&] { target.DefineProperties(reader); }), "Stream read error");
    ASSERT_EQ(target.TableFieldDefs().Count(), 1);
    EXPECT_EQ(target.TableFieldDefs()[0].Name, "Kept");
  }
  std::vector<std::uint8_t> huge_count = whole;
  // The data keeps its full length here; a count it cannot satisfy must end in the same read error
  // as a cut.
  huge_count[3] = 0x7F;
  classlib::TPropertyReader reader({{"FieldDefs", huge_count}});
  EXPECT_EQ(ErrorOf([&] { target.DefineProperties(reader); }), "Stream read error");
}

TEST_F(TableStoreDefsTest, AssigningCollectionsCopiesThem) {
  TLEDRATable source;
  source.TableFieldDefs().Add("Title", classlib::ftString, 30, true);
  source.IndexDefs().Add("ByTitle", "Title", ixUnique);
  TLEDRATable table;
  // The setters copy the contents, so each table goes on owning its own definitions; the rename of
  // the source's field at the end must not reach this table.
  table.SetTableFieldDefs(source.TableFieldDefs());
  table.SetIndexDefs(source.IndexDefs());
  EXPECT_TRUE(table.StoreDefs());
  ASSERT_EQ(table.TableFieldDefs().Count(), 1);
  EXPECT_EQ(table.TableFieldDefs()[0].Size(), 30);
  EXPECT_TRUE(table.TableFieldDefs()[0].Required());
  ASSERT_EQ(table.IndexDefs().Count(), 1);
  EXPECT_EQ(table.IndexDefs()[0].Options(), ixUnique);
  source.TableFieldDefs()[0].Name = "Changed";
  EXPECT_EQ(table.TableFieldDefs()[0].Name, "Title");
}

}  // namespace
}  // namespace dbc
