// Creating tables through the cursor: the clip and group tables open again with clean headers
// and the record and key sizes their fields give; refused definitions leave no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/table_definition_checks.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"

namespace dbe {
namespace data_cursor_create_test {

// Builds small table definitions in memory, creates tables from them through an exclusive cursor,
// and checks sizes read back after a fresh open, the error codes of refused definitions, and the
// rules for replacing a table. KeyOn and Definition supply the descriptors, and the fixture's
// Create writes them with a short-lived cursor of its own, so the table is free again when a test
// opens it. KeyOn leaves the field count and key size alone; a test that calls the definition
// checks directly sets them where they matter. Those direct tests touch no table.
TIndexDescriptor KeyOn(const std::string& name, std::uint16_t field, bool unique) {
  TIndexDescriptor index;
  index.Name = name;
  index.FieldNumbers[0] = field;
  index.Unique = unique;
  return index;
}

// The fields come in by value, so a case row keeps its own list. Indexes stay at their defaults
// until the caller adds them.
TTableDefinition Definition(std::vector<TFieldDescriptor> fields) {
  TTableDefinition definition;
  definition.LastAutoInc = -1;
  definition.Fields = std::move(fields);
  return definition;
}

class DataCursorCreateTest : public DiskDirectoryTest {
 protected:
  // Only names starting with "Clip" or "Bad", in exactly that case, are counted. A test that
  // relies on this list must name its tables accordingly: "GroupTable" or "Other" would go unseen.
  std::vector<std::string> FilesIn() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.str())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Clip", 0) == 0 || name.rfind("Bad", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Exclusive has to be set before CreateTable, which otherwise raises LEDRA_NEEDEXCLACCESS.
  // Errors pass through to the caller, where CodeOf picks them up.
  void Create(const std::string& name, const TTableDefinition& definition, bool replace = false) {
    TDataCursor cursor(directory_);
    cursor.SetTableName(name);
    cursor.Exclusive = true;
    cursor.CreateTable(definition, replace, false);
  }
};

TEST_F(DataCursorCreateTest, TheClipAndGroupTablesOpenAgainWithTheirSizes) {
  struct Case {
    const char* name;
    std::vector<TFieldDescriptor> fields;
    std::vector<TIndexDescriptor> secondary;
    std::int32_t record_size;  // 25-byte prefix, each field's width + 1, rounded up to 8
    // The primary index comes first, then the secondaries in their order. Each key field takes its
    // width plus one byte, and an index that is not unique adds 4 more: 4 + 1 = 5 for ByIndex, 5 +
    // 4 = 9 for ByParentId, 8 + 1 + 4 = 13 for the 8-byte fields.
    std::vector<std::uint16_t> key_sizes;
  } cases[] = {
      {"ClipTable", table_fixtures::ClipTableFields(),
       {KeyOn("ByParentId", 4, false), KeyOn("ByModificationDateTime", 16, false),
        KeyOn("ByOrdering", 25, false), KeyOn("ByCreationDateTime", 15, false)},
       1896, {5, 9, 13, 13, 13}},
      {"GroupTable", table_fixtures::GroupTableFields(), {KeyOn("ByParentId", 1, false)}, 1472, {5, 9}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TTableDefinition definition = Definition(row.fields);
    definition.PrimaryIndex = KeyOn("ByIndex", 1, true);
    definition.SecondaryIndexes = row.secondary;
    Create(row.name, definition);

    TDataCursor cursor(directory_);
    cursor.Open(row.name, false);  // the open verifies the headers
    EXPECT_EQ(cursor.GetRecordSize(), row.record_size);
    EXPECT_EQ(cursor.GetFieldCount(), static_cast<std::int32_t>(row.fields.size()));
    TDataTable& table = *cursor.Table();
    EXPECT_EQ(table.DataFile().State().Header().IndexPageSize, 4096);
    EXPECT_TRUE(table.IndexFile().VerifyHeader(table.DataFile().State().Fields()));
    // GetIndexCount leaves out the primary index, hence the + 1. The assertion stops the test
    // before the loop could ask for an index that is not there.
    ASSERT_EQ(table.IndexFile().GetIndexCount() + 1u, row.key_sizes.size());
    for (std::size_t index = 0; index < row.key_sizes.size(); ++index) {
      EXPECT_EQ(cursor.GetIndexDesc(static_cast<std::int32_t>(index)).KeySize,
                row.key_sizes[index]);
    }
    // The primary index does not keep the name "ByIndex" it was defined with.
    EXPECT_TRUE(cursor.GetIndexDesc(0).Name.empty());
    // The text index has its entry although the definition never asked for one, and the index
    // count above does not include it.
    EXPECT_EQ(cursor.GetIndexDesc(kTextIndexEntry).Name, kTextIndexName);
    EXPECT_TRUE(cursor.IndexExists("byparentid"));
  }
}

TEST_F(DataCursorCreateTest, RefusedDefinitionsGiveTheirCodesAndLeaveNoFile) {
  using classlib::ftString;
  using table_fixtures::Field;
  // Numbers the fields before wrapping them, because the indexes in the rows refer to fields by
  // number.
  const auto fields = [](std::vector<TFieldDescriptor> list) {
    table_fixtures::Number(list);
    return Definition(list);
  };
  struct Case {
    const char* name;
    std::function<TTableDefinition()> make;
    TErrorCode code;
  } cases[] = {
      {"reserved field name", [&] { return fields({Field("recordID", ftString, 10)}); },
       LEDRA_INVALIDFIELDNAME},
      {"duplicate field name",
       [&] { return fields({Field("Title", ftString, 10), Field("TITLE", ftString, 10)}); },
       LEDRA_INVALIDFIELDNAME},
      {"string of 513", [&] { return fields({Field("Title", ftString, 513)}); },
       LEDRA_INVALIDFLDTYPE},
      {"no fields", [&] { return fields({}); }, LEDRA_FLDLIMIT},
      {"1025 fields",
       [&] {
         std::vector<TFieldDescriptor> many;
         // The names F0 to F1024 all differ, so the refusal comes from the count and not from the
         // check for duplicate names, which has another code.
         for (int i = 0; i < 1025; ++i) {
           many.push_back(Field(std::to_string(i).insert(0, 1, 'F'), ftString, 1));
         }
         return fields(many);
       },
       LEDRA_FLDLIMIT},
      {"31 secondary indexes",
       [&] {
         TTableDefinition definition = fields({Field("Title", ftString, 10)});
         for (int i = 0; i < 31; ++i) {
           definition.SecondaryIndexes.push_back(
               KeyOn(std::to_string(i).insert(0, 1, 'I'), 1, false));
         }
         return definition;
       },
       LEDRA_INDEXLIMIT},
      {"key of 338 bytes on 1020-byte pages",
       [&] {
         // A string of 336 takes 337 bytes with its closing zero and one more for the presence
         // byte, so 338. The index is unique, so nothing else is added.
         TTableDefinition definition = fields({Field("Title", ftString, 336)});
         definition.IndexPageSize = 1020;  // rounded to 1024: keys up to 337 bytes
         definition.SecondaryIndexes = {KeyOn("ByTitle", 1, true)};
         return definition;
       },
       LEDRA_INVALIDKEY},
      {"BLOB key field",
       [&] {
         TTableDefinition definition = fields({Field("Notes", classlib::ftMemo, 0)});
         definition.SecondaryIndexes = {KeyOn("ByNotes", 1, true)};
         return definition;
       },
       LEDRA_SEARCHCOLREQD},
      {"duplicate index name",
       [&] {
         TTableDefinition definition = fields({Field("Title", ftString, 10)});
         // The two names differ only in case, which is enough to clash even though one index is
         // unique and the other is not.
         definition.SecondaryIndexes = {KeyOn("ByTitle", 1, true), KeyOn("bytitle", 1, false)};
         return definition;
       },
       LEDRA_INDEXEXISTS},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CodeOf([&] { Create("Bad", row.make()); }), row.code);
    // Checked after each row, so a file left behind is reported under the definition that caused
    // it.
    EXPECT_TRUE(FilesIn().empty());
  }
  // A key of 337 bytes fits the same pages.
  TTableDefinition fits = fields({Field("Title", ftString, 335)});
  fits.IndexPageSize = 1020;
  fits.SecondaryIndexes = {KeyOn("ByTitle", 1, true)};
  Create("Clips", fits);
  // Also proves that FilesIn does see a created table, which gives the empty lists above their
  // meaning.
  EXPECT_FALSE(FilesIn().empty());
}

TEST_F(DataCursorCreateTest, AnExistingTableNeedsReplaceAndTheCursorMustBeExclusive) {
  const TTableDefinition definition = Definition(table_fixtures::OneFieldTableFields());
  Create("Clips", definition);
  EXPECT_EQ(CodeOf([&] { Create("Clips", definition); }), LEDRA_TABLEEXISTS);
  Create("Clips", definition, true);

  TDataCursor shared(directory_);
  shared.SetTableName("Other");
  EXPECT_EQ(CodeOf([&] { shared.CreateTable(definition, false, false); }), LEDRA_NEEDEXCLACCESS);

  TDataCursor cursor(directory_);
  cursor.SetTableName("Clips2");
  cursor.Exclusive = true;
  // The last argument leaves the cursor open on the new table; Create passes false there.
  cursor.CreateTable(definition, false, true);
  ASSERT_TRUE(cursor.Active());
  // No primary index was defined, so the key is the 4-byte RecordID plus one byte.
  EXPECT_EQ(cursor.GetIndexDesc(0).KeySize, 5);  // the RecordID index
  EXPECT_EQ(cursor.GetRecordCount(), 0);
  // Asking for replacement does not help while this cursor has the table open.
  EXPECT_EQ(CodeOf([&] { cursor.CreateTable(definition, true, false); }), LEDRA_TABLEOPEN);
}

TEST(TableDefinitionChecksTest, PageSizeFollowsTheLargestKey) {
  using table_fixtures::Field;
  std::vector<TFieldDescriptor> fields = {Field("A", classlib::ftString, 200),
                                          Field("B", classlib::ftString, 400)};
  table_fixtures::Number(fields);
  const TIndexDescriptor none;
  EXPECT_EQ(ChooseIndexPageSize(fields, none, {}), 4096);
  const TIndexDescriptor on_a[] = {KeyOn("A", 1, true)};
  EXPECT_EQ(ChooseIndexPageSize(fields, none, on_a), 4096);  // 202
  const TIndexDescriptor on_a_not_unique[] = {KeyOn("A", 1, false), KeyOn("A2", 1, false)};
  TIndexDescriptor two = KeyOn("AB", 1, false);
  // Field A twice gives 202 + 202 + 4 = 408. KeyOn sets no field count, so this second entry alone
  // makes the key longer.
  two.FieldNumbers[1] = 1;
  const TIndexDescriptor on_aa[] = {two};
  EXPECT_EQ(ChooseIndexPageSize(fields, none, on_a_not_unique), 4096);  // 206
  EXPECT_EQ(ChooseIndexPageSize(fields, none, on_aa), 8192);            // 408
  const TIndexDescriptor on_b[] = {KeyOn("B", 2, true)};
  EXPECT_EQ(ChooseIndexPageSize(fields, none, on_b), 8192);  // 402
  TIndexDescriptor wide = KeyOn("BA", 2, true);
  // B and A together: 402 + 202 = 604, too long for the 8192-byte page that still takes 408.
  wide.FieldNumbers[1] = 1;
  const TIndexDescriptor on_ba[] = {wide};
  EXPECT_EQ(ChooseIndexPageSize(fields, none, on_ba), 16384);  // 604
}

}  // namespace data_cursor_create_test
}  // namespace dbe

namespace dbe {
namespace data_cursor_create_test {

TEST(TableDefinitionChecksTest, DifferencesThatForceARebuild) {
  using table_fixtures::Field;
  std::vector<TFieldDescriptor> old_fields = {Field("A", classlib::ftString, 20),
                                              Field("B", classlib::ftInteger, 0)};
  table_fixtures::Number(old_fields);
  struct Case {
    const char* name;
    std::function<void(TFieldDescriptor&)> change;
    bool differ;
  } cases[] = {
      {"nothing", [](TFieldDescriptor&) {}, false},
      {"description only", [](TFieldDescriptor& f) { f.Description = "x"; }, false},
      {"default in other case", [](TFieldDescriptor& f) { f.DefaultValue = "5"; }, true},
      {"required", [](TFieldDescriptor& f) { f.Required = true; }, true},
      {"becomes auto-increment", [](TFieldDescriptor& f) { f.SubType = kSubTypeAutoInc; }, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row changes a fresh copy of field B, so no change carries over to the next row.
    TFieldDescriptor changed = old_fields[1];
    row.change(changed);
    EXPECT_EQ(FieldDefsDiffer(old_fields[1], changed), row.differ);
  }

  TIndexDescriptor index = KeyOn("ByB", 2, false);
  index.FieldCount = 1;
  // Set by hand, since no table creation fills it in here: 4 + 1 for the integer and 4 because the
  // index is not unique.
  index.KeySize = 9;
  std::vector<TFieldDescriptor> new_fields = old_fields;
  // Starts as true so that the false below can only come from the call.
  bool differ = true;
  EXPECT_FALSE(IndexDefsDiffer(index, index, old_fields, new_fields, differ).has_value());
  EXPECT_FALSE(differ);
  TIndexDescriptor descending = index;
  descending.DescendingFields[0] = true;
  IndexDefsDiffer(index, descending, old_fields, new_fields, differ);
  EXPECT_TRUE(differ);
  new_fields[1].Required = true;  // the key field itself changed
  IndexDefsDiffer(index, index, old_fields, new_fields, differ);
  EXPECT_TRUE(differ);
  new_fields.pop_back();  // the key field is gone
  // The fault comes back as a value instead of being thrown, and it names the field by its number
  // written as text.
  const auto fault = IndexDefsDiffer(index, index, old_fields, new_fields, differ);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->Code, LEDRA_OUTOFRANGE);
  EXPECT_EQ(fault->FieldName, "2");
}

}  // namespace data_cursor_create_test
}  // namespace dbe
