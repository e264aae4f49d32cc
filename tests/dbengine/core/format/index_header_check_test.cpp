// The index header checks on damaged headers built here: the open check's code, the report
// lines of verify and repair, and the repaired definitions passing the open check.
#include "dbengine/core/format/index_header_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "index_descriptor_builder.h"

namespace dbe {
namespace index_header_check_test {

using Lines = std::vector<std::string>;

// The size counts only for the VARCHAR fields below; the other types pass 0.
TFieldDescriptor Field(TFieldDataType type, TFieldSubType sub_type, std::uint16_t size) {
  TFieldDescriptor field;
  field.DataType = type;
  field.SubType = sub_type;
  field.Size = size;
  return field;
}

// 1 Title VARCHAR(20), 2 Count INTEGER, 3 Notes MEMO, 4 Picture GRAPHIC, 5 Amount DECIMAL,
// 6 Long VARCHAR(340).
const std::vector<TFieldDescriptor> kFields = {
    Field(kDataTypeString, kSubTypeNone, 20), Field(kDataTypeInteger, kSubTypeNone, 0),
    Field(kDataTypeBlob, kSubTypeMemo, 0),    Field(kDataTypeBlob, kSubTypeGraphic, 0),
    Field(kDataTypeBcd, kSubTypeNone, 0),     Field(kDataTypeString, kSubTypeNone, 340)};

// A sound header of 4 pages, page 3 free: primary on Count (1 + 4), ByTitle not unique
// (1 + 21 + 4), ByAmount on Amount (BCD keyed in 8 bytes) and Count, the text index on Title
// and Notes.
struct TSample {
  // NextPage is the first number not yet in use, so 5 means pages 1 to 4 exist. Three are roots
  // and page 3 is free; no page has two uses, which the damaged rows rely on when they point the
  // free list at a root.
  TIndexHeader header;
  // Entry 0 is the primary index, the secondary ones follow from 1, and entry 31 is the text
  // index.
  TIndexDefinitions definitions{};
  // Sets the limit for key sizes, a third of the page; one row raises it to reach the fixed limit
  // instead.
  std::int32_t page_size = 1024;

  TSample() {
    header.NextPage = 5;
    header.FirstFreePage = 3;
    header.IndexCount = 2;
    header.RootPages[0] = 1;
    header.RootPages[1] = 2;
    header.RootPages[2] = 4;
    // Unique, so the key is the field alone, 1 + 4 = 5, without the four bytes a non-unique index
    // adds.
    definitions[0] = Index("", {2}, 5, true);
    definitions[1] = Index("ByTitle", {1}, 26, false);
    // Two key fields, each with its leading byte: 1 + 8 for the amount and 1 + 4 for the integer,
    // 14 in all.
    definitions[2] = Index("ByAmount", {5, 2}, 9 + 5, true);
    definitions[31] = Index(kTextIndexName, {1, 3}, kTextIndexKeySize, false);
    definitions[31].Compression = kFullCompression;
    definitions[31].NoKeyStatistics = true;
  }
};

// Runs the check and returns its report lines in order. With verify_only false the sample's
// definitions are mended in place, so a later call sees the repaired state.
Lines Check(TSample& sample, bool verify_only) {
  Lines lines;
  RepairIndexDefinitions(sample.header, sample.definitions, kFields, sample.page_size,
                         verify_only, [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

TEST(IndexHeaderCheckTest, ASoundHeaderPassesEveryCheckSilently) {
  TSample sample;
  const TIndexDefinitions before = sample.definitions;
  EXPECT_EQ(VerifyIndexHeader(sample.header, sample.definitions, kFields, 1024), LEDRA_NONE);
  // Verifying comes first, then repairing on the same sample: neither may log a line or touch a
  // definition when nothing is wrong.
  for (bool verify_only : {true, false}) {
    bool logged = false;
    const THeaderRepairResult result =
        RepairIndexDefinitions(sample.header, sample.definitions, kFields, 1024, verify_only,
                               [&](const std::string&) { logged = true; });
    EXPECT_TRUE(result.Sound);
    EXPECT_EQ(result.SurplusBytes, 0);
    EXPECT_FALSE(logged);
    EXPECT_EQ(sample.definitions, before);
  }
}

// Each row damages a fresh sound header in one way and lists what the open check, verify and
// repair make of it. Repair can report fewer lines than verify, because it mends as it goes and
// later checks see the mended value. A primary index that is not unique shows this: verify goes on
// to expect 5 + 4 = 9 key bytes and also reports the stored 5, while repair sets the flag first
// and finds 5 correct.
TEST(IndexHeaderCheckTest, EachFaultIsReportedAndMended) {
  // One character over the limit of 60, so the repair has to cut exactly one.
  const std::string long_name(61, 'N');
  struct Row {
    const char* name;
    std::function<void(TSample&)> damage;
    // False for the rows where the stored key size or field count merely differs from what the
    // fields give: open lets these pass, and only verify and repair report them. A field count of
    // 0 is refused.
    bool refused_at_open;
    // Compared whole and in order, so a missing line, an extra one or a changed order fails the
    // row.
    Lines verify_lines;
    Lines repair_lines;
    // -1: the repaired definitions pass the open check; else the entry marked for removal;
    // -2: the page pointers stay bad for the table's rebuild.
    int outcome = -1;
    // For rows where the mended value itself matters; without it only the checks after the repair
    // apply.
    std::function<void(const TSample&)> expect_repaired = nullptr;
    // Left out by most rows; free-page heads on a used root and a bad compression give the other
    // code.
    TErrorCode open_code = LEDRA_HEADERCORRUPT;  // when refused at open
  } rows[] = {
      {"free-page head on the root of an index",
       [](TSample& s) { s.header.FirstFreePage = 2; },
       true,
       {"Invalid free index page pointer"},
       {"Invalid free index page pointer, error fixed"},
       -2,
       nullptr,
       LEDRA_INDEXCORRUPT},
      {"free-page head on the text index's data root",
       [](TSample& s) { s.header.DataRootPages[31] = 3; },
       true,
       {"Invalid free index page pointer"},
       {"Invalid free index page pointer, error fixed"},
       -2,
       nullptr,
       LEDRA_INDEXCORRUPT},
      {"compression beyond both",
       [](TSample& s) { s.definitions[1].Compression = 7; },
       true,
       {"Invalid compression 7 for index ByTitle"},
       {"Invalid compression 7 for index ByTitle, error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[1].Compression, kNoCompression); },
       LEDRA_INDEXCORRUPT},
      {"free-page head past the last page",
       [](TSample& s) { s.header.FirstFreePage = 5; },
       true,
       {"Invalid free index page pointer"},
       {"Invalid free index page pointer, error fixed"},
       -2},
      {"negative root page",
       [](TSample& s) { s.header.RootPages[1] = -1; },
       true,
       {"Invalid root page pointer for index ByTitle"},
       {"Invalid root page pointer for index ByTitle, error fixed"},
       -2},
      {"text-index data root past the end",
       [](TSample& s) { s.header.DataRootPages[31] = 5; },
       true,
       {"Invalid data root page pointer for index Sys Text"},
       {"Invalid data root page pointer for index Sys Text, error fixed"},
       -2},
      {"name starting with a digit",
       [](TSample& s) { s.definitions[1].Name = "1Title"; },
       true,
       {"Invalid index name for index 1Title"},
       {"Invalid index name for index 1Title, error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[1].Name, "_1Title"); }},
      {"name of 61 characters",
       [&](TSample& s) { s.definitions[2].Name = long_name; },
       true,
       {"Invalid index name (too long) for index " + long_name},
       {"Invalid index name (too long) for index " + long_name + ", error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[2].Name, std::string(60, 'N')); }},
      {"name of another secondary index",
       [](TSample& s) { s.definitions[2].Name = "BYTITLE "; },
       true,
       {"Duplicate index name for index BYTITLE "},
       {"Duplicate index name for index BYTITLE , error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[2].Name, "_BYTITLE "); }},
      {"primary index with a name",
       [](TSample& s) { s.definitions[0].Name = "Primary"; },
       true,
       {"Invalid primary index definition"},
       {"Invalid primary index definition, error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[0].Name, ""); }},
      {"primary index not unique: its key size follows until mended",
       [](TSample& s) { s.definitions[0].Unique = false; },
       true,
       {"Invalid primary index definition", "Invalid key size of 5 for index "},
       {"Invalid primary index definition, error fixed"}},
      {"primary index without fields becomes the default one",
       [](TSample& s) { s.definitions[0].FieldNumbers[0] = 0; },
       true,
       {"Invalid primary index definition", "Invalid key size of 0 for index ",
        "Invalid key field count of 1 for index "},
       {"Invalid primary index definition, error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[0], DefaultPrimaryIndexDescriptor()); }},
      {"field number naming no field moves the later ones up",
       [](TSample& s) {
         // Only six fields exist, so 7 names none. The key size of 14 is already right for fields
         // 5 and 2, which is why just the field number and the count of 3 are reported.
         s.definitions[2] = Index("ByAmount", {7, 5, 2}, 14, true);
         // Set on the second place, which belongs to field 5, to see whether the flag moves along
         // when field 7 is taken out.
         s.definitions[2].DescendingFields[1] = true;
       },
       true,
       {"Invalid field number 7 in index ByAmount",
        "Invalid key field count of 3 for index ByAmount"},
       {"Invalid field number 7 in index ByAmount, error fixed and field removed from index",
        "Invalid key field count of 3 for index ByAmount, error fixed"},
       -1,
       [](const TSample& s) {
         const TIndexDescriptor& index = s.definitions[2];
         EXPECT_EQ(index.FieldNumbers[0], 5);
         EXPECT_EQ(index.FieldNumbers[1], 2);
         // The place freed at the end must be 0, as 0 ends the list of fields.
         EXPECT_EQ(index.FieldNumbers[2], 0);
         EXPECT_TRUE(index.DescendingFields[0]);  // went with its field
         EXPECT_EQ(index.FieldCount, 2);
       }},
      {"field number after the end of the list",
       [](TSample& s) { s.definitions[2].FieldNumbers = {5, 0, 2}; },
       true,
       {"Invalid field number 2 in index ByAmount", "Invalid key size of 14 for index ByAmount",
        "Invalid key field count of 2 for index ByAmount"},
       {"Invalid field number 2 in index ByAmount, error fixed and field removed from index",
        "Invalid key size of 14 for index ByAmount, error fixed",
        "Invalid key field count of 2 for index ByAmount, error fixed"}},
      {"BLOB key field: nothing left, the index goes",
       [](TSample& s) { s.definitions[1].FieldNumbers[0] = 4; },
       true,
       {"Invalid field type GRAPHIC in index ByTitle", "Invalid key size of 0 for index ByTitle",
        "Invalid key field count of 1 for index ByTitle"},
       {"Invalid field type GRAPHIC in index ByTitle, error fixed and field removed from index",
        "Invalid key size of 0 for index ByTitle, error fixed and index removed",
        "Invalid key field count of 1 for index ByTitle, error fixed"},
       1},
      {"key above a third of the page",
       [](TSample& s) { s.definitions[1] = Index("ByTitle", {6}, 346, false); },
       true,
       {"Invalid key size of 342 for index ByTitle"},
       {"Invalid key size of 342 for index ByTitle, error fixed and index removed"},
       1},
      {"key above 4106 bytes on the largest page",
       [](TSample& s) {
         // A third of this page is 5461 bytes, so a key of 4446 passes that rule and only the
         // limit of 4106 can refuse it.
         s.page_size = 16384;
         // Field 6 takes 1 + 341 = 342 bytes, and 13 * 342 = 4446. The stored size of 4450
         // includes the four bytes of a non-unique index; the reported size does not.
         s.definitions[1] = Index("ByTitle", std::vector<std::uint16_t>(13, 6), 4450, false);
       },
       true,
       {"Invalid key size of 4446 for index ByTitle"},
       {"Invalid key size of 4446 for index ByTitle, error fixed and index removed"},
       1},
      {"stored key size other than the fields'",
       [](TSample& s) { s.definitions[1].KeySize = 30; },
       false,
       {"Invalid key size of 30 for index ByTitle"},
       {"Invalid key size of 30 for index ByTitle, error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[1].KeySize, 26); }},
      {"field count other than the fields'",
       [](TSample& s) { s.definitions[2].FieldCount = 3; },
       false,
       {"Invalid key field count of 3 for index ByAmount"},
       {"Invalid key field count of 3 for index ByAmount, error fixed"}},
      {"field count 0",
       [](TSample& s) { s.definitions[1].FieldCount = 0; },
       true,
       {"Invalid key field count of 0 for index ByTitle"},
       {"Invalid key field count of 0 for index ByTitle, error fixed"}},
      {"text index under another name",
       [](TSample& s) { s.definitions[31].Name = "Words"; },
       true,
       {"Invalid index definition for index Words"},
       {"Invalid index definition for index Words, error fixed"},
       -1,
       [](const TSample& s) { EXPECT_EQ(s.definitions[31].Name, kTextIndexName); }},
      {"text index keeping key counts",
       [](TSample& s) { s.definitions[31].NoKeyStatistics = false; },
       true,
       {"Invalid index definition for index Sys Text"},
       {"Invalid index definition for index Sys Text, error fixed"}},
      {"text index over an integer",
       [](TSample& s) { s.definitions[31].FieldNumbers[1] = 2; },
       true,
       {"Invalid field type INTEGER in index Sys Text",
        "Invalid key field count of 2 for index Sys Text"},
       {"Invalid field type INTEGER in index Sys Text, error fixed and field removed from index",
        "Invalid key field count of 2 for index Sys Text, error fixed"}},
      {"text index over no field",
       [](TSample& s) { s.definitions[31].FieldNumbers[2] = 40; },
       true,
       {"Invalid field number 40 in index Sys Text"},
       {"Invalid field number 40 in index Sys Text, error fixed and field removed from index"}},
  };
  // The order of the steps matters: the open check and verify must see the damage, so repair comes
  // after both, and the checks on its result come last.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSample sample;
    row.damage(sample);
    EXPECT_EQ(VerifyIndexHeader(sample.header, sample.definitions, kFields, sample.page_size),
              row.refused_at_open ? row.open_code : LEDRA_NONE);

    // Kept to prove that verifying leaves the damaged definitions exactly as they were.
    const TIndexDefinitions damaged = sample.definitions;
    EXPECT_EQ(Check(sample, true), row.verify_lines);
    EXPECT_EQ(sample.definitions, damaged);  // verifying mends nothing

    EXPECT_EQ(Check(sample, false), row.repair_lines);
    if (row.expect_repaired) row.expect_repaired(sample);
    // An index that cannot be mended is only marked here; its entry stays in the definitions, so
    // the checks for a mended header are not run on it.
    if (row.outcome >= 0) {
      EXPECT_TRUE(sample.definitions[row.outcome].RemoveMark);
    } else {
      // A mended header must now open. Bad page pointers are reported as fixed but remain in the
      // header, so those rows expect the same code as before the repair.
      EXPECT_EQ(VerifyIndexHeader(sample.header, sample.definitions, kFields, sample.page_size),
                row.outcome == -2 ? row.open_code : LEDRA_NONE);
      // A second verify finds nothing left, or just the single line for the page pointer that
      // still stands.
      EXPECT_EQ(Check(sample, true).size(), row.outcome == -2 ? 1u : 0u);
    }
  }
}

}  // namespace index_header_check_test
}  // namespace dbe
