// Repair keeps the rows that damage elsewhere does not touch: a primary index definition
// damaged in the index file, or a field definition damaged in the data header, costs no record
// that was found as written, and the repaired table verifies clean. A repair that fails part
// way gives the table back, so that the next repair mends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/error_code_of.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/table_file_header.h"
#include "verify_table_fixture.h"

namespace dbe::verify_test {
namespace repair_keeps_rows_test {

constexpr std::int32_t kRows = 40;
// The primary index's first key field number in the index file.
constexpr std::int64_t kPrimaryFieldNumberAt = kIndexDefinitionsOffset + 259;
// A field definition's type and size bytes in the data file.
constexpr std::int64_t kFieldTypeAt = 164;
constexpr std::int64_t kFieldSizeAt = 166;

std::int64_t FieldDefinitionAt(std::int32_t field) {
  return kTableFileHeaderSize + std::int64_t{kFieldDescriptorSize} * (field - 1);
}

std::set<std::int32_t> AllRows() {
  std::set<std::int32_t> rows;
  for (std::int32_t n = 1; n <= kRows; ++n) rows.insert(n);
  return rows;
}

class RepairKeepsRowsTest : public VerifyTableTest {
 protected:
  RepairKeepsRowsTest() { CreateClipTable("Clips", kRows, {{3, 1000}}, {kTitleField}); }
  ~RepairKeepsRowsTest() override { engine_.SetWriteFaultHook(nullptr, nullptr); }

  std::int32_t RecordCount(const std::string& table) {
    TDataCursor cursor(directory_);
    cursor.Open(table, true);
    return cursor.GetTableRecordCount();
  }

  void ExpectCleanVerify(const std::string& table) {
    const TRunReport after = Run(table, true);
    EXPECT_TRUE(after.Result);
    EXPECT_TRUE(after.Lines.empty()) << after.Lines.front();
  }
};

TEST_F(RepairKeepsRowsTest, ADamagedPrimaryIndexFieldNumberCostsNoRow) {
  const struct {
    const char* name;
    std::uint8_t field;
  } cases[] = {
      {"a text every row shares", kApplicationField},
      {"a date-time every row shares", 15},
      {"the title, unique by chance", kTitleField},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CopyTable("Clips", "Copy");
    PatchFile("Copy.idx", kPrimaryFieldNumberAt, {row.field, 0});
    EXPECT_FALSE(Run("Copy", false).Result);
    ExpectCleanVerify("Copy");
    EXPECT_EQ(IndexValues("Copy"), AllRows());
  }
}

// A field definition's type or size byte damaged in the data header: the header repair goes
// by what it reads (a new width moves every later field), and the index rebuild then meets
// values it cannot key ("Invalid BCD value"). Such a record goes, as a duplicate would, so
// the completed repair leaves a table that verifies clean. A type of the same width changes
// nothing that can be seen, and costs no row.
TEST_F(RepairKeepsRowsTest, ADamagedFieldTypeOrSizeEndsInATableThatVerifiesClean) {
  const struct {
    const char* name;
    std::int32_t field;
    std::int64_t at;
    std::uint8_t value;
    std::int32_t rows;  // the rows kept, where the record layout stays; -1 where it moves
  } cases[] = {
      {"key field a BCD", kIndexField, kFieldTypeAt, 8, -1},
      {"key field a time", kIndexField, kFieldTypeAt, 10, kRows},
      {"key field a float", kIndexField, kFieldTypeAt, 7, -1},
      {"indexed text shorter", kTitleField, kFieldSizeAt, 5, -1},
      {"indexed text a BCD", kTitleField, kFieldTypeAt, 8, -1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CopyTable("Clips", "Copy");
    PatchFile("Copy.dat", FieldDefinitionAt(row.field) + row.at, {row.value});
    Run("Copy", false);
    ExpectCleanVerify("Copy");
    if (row.rows >= 0) {
      EXPECT_EQ(RecordCount("Copy"), row.rows);
    }
  }
}

// A repair whose writes are refused from some point on (a full disk) raises; the table is
// not left held, and once the disk has room a repair mends it whole.
TEST_F(RepairKeepsRowsTest, AFailedRepairGivesTheTableBack) {
  struct TFullDisk {
    int fail_from = 0;
    int writes = 0;
  };
  const auto refuse = [](void* data, const std::string& file_name) {
    auto& disk = *static_cast<TFullDisk*>(data);
    return file_name.ends_with("Copy.idx") && ++disk.writes >= disk.fail_from;
  };
  for (int fail_from = 1;; ++fail_from) {
    SCOPED_TRACE(fail_from);
    ASSERT_LT(fail_from, 200) << "the repair never completed";
    CopyTable("Clips", "Copy");
    TFullDisk disk{fail_from};
    engine_.SetWriteFaultHook(&disk, refuse);
    TDataCursor cursor(directory_);
    cursor.SetTableName("Copy");
    cursor.Exclusive = true;
    const TErrorCode code =
        CodeOf([&] { cursor.RepairTable(false, false, false, false, true, false); });
    engine_.SetWriteFaultHook(nullptr, nullptr);
    if (code == LEDRA_NONE) break;  // every write found room
    EXPECT_FALSE(cursor.Active());
    EXPECT_EQ(CodeOf([&] { cursor.RepairTable(false, false, false, false, true, false); }),
              LEDRA_NONE);
    ExpectCleanVerify("Copy");
    EXPECT_EQ(IndexValues("Copy"), AllRows());
  }
}

}  // namespace repair_keeps_rows_test
}  // namespace dbe::verify_test
