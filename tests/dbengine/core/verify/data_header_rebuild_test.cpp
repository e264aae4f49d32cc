// A data file whose header or field definitions the disk damaged past reading: its header is
// rebuilt from the definitions the table was made with, then the repair keeps every record
// whose slot is still whole, with its BLOB value, and the table verifies clean and opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/error_code_of.h"
#include "dbengine/core/format/data_header_rebuild.h"
#include "dbengine/core/table_fixtures.h"
#include "support/file_bytes.h"
#include "verify_table_fixture.h"

namespace dbe::verify_test {
namespace data_header_rebuild_test {

constexpr std::int32_t kRows = 40;
// Rows whose ClipBlob holds a value of several blocks.
const std::set<std::int32_t> kRowsWithBlobs = {1, 10, 20, 30, 40};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  return testing_support::ReadFileBytesAs<std::vector<std::uint8_t>>(path);
}

class DataHeaderRebuildTest : public VerifyTableTest {
 protected:
  DataHeaderRebuildTest() {
    std::map<std::int32_t, std::int32_t> blobs;
    for (const std::int32_t row : kRowsWithBlobs) blobs[row] = 3000;
    CreateClipTable("Clips", kRows, blobs, {kTitleField});
  }

  // The repair's first step for a data file it cannot read: the header rebuilt from the
  // table's known definitions.
  std::int32_t RebuildHeader(const std::string& table,
                             const std::vector<TFieldDescriptor>& known) {
    TDataCursor cursor(directory_);
    cursor.SetTableName(table);
    cursor.Exclusive = true;
    cursor.KnownFields = known;
    return cursor.RebuildDataHeader({});
  }

  void Garble(const std::string& file, std::int64_t from, std::int64_t count) {
    std::uint32_t seed = 4242u;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (std::uint8_t& byte : bytes) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(seed >> 16);
    }
    PatchFile(file, from, bytes);
  }

  void Cut(const std::string& file, std::int64_t size) {
    std::filesystem::resize_file(PathOf(file), static_cast<std::uintmax_t>(size));
  }

  // The presence byte of the row's ClipBlob in its slot.
  bool HasBlob(const std::string& file, std::int32_t row) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(PathOf(file));
    const auto at = static_cast<std::size_t>(FieldOffset(row, kClipBlobField));
    return at < bytes.size() && bytes[at] != 0;
  }
};

enum class Damage { kCutMidRecord, kCutInHeader, kGarbledHeader, kGarbledHeaderAndCut };

TEST_F(DataHeaderRebuildTest, TheRebuiltHeaderKeepsEveryWholeRecordAndTheTableVerifiesClean) {
  const struct {
    const char* name;
    Damage damage;
    // The rows whose slots the damage leaves whole.
    std::int32_t rows_kept;
  } cases[] = {
      {"cut mid-record", Damage::kCutMidRecord, 25},
      {"cut inside the header", Damage::kCutInHeader, 0},
      {"garbled header", Damage::kGarbledHeader, kRows},
      {"garbled header and cut", Damage::kGarbledHeaderAndCut, 31},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CopyTable("Clips", "Copy");
    const std::int64_t half_a_record = layout_.RecordSize / 2;
    switch (row.damage) {
      case Damage::kCutMidRecord:
        Cut("Copy.dat", RecordOffset(row.rows_kept + 1) + half_a_record);
        break;
      case Damage::kCutInHeader:
        Cut("Copy.dat", 3328);
        break;
      case Damage::kGarbledHeader:
        Garble("Copy.dat", 0, 2048);
        break;
      case Damage::kGarbledHeaderAndCut:
        Garble("Copy.dat", 0, 2048);
        Cut("Copy.dat", RecordOffset(row.rows_kept + 1) + half_a_record);
        break;
    }
    EXPECT_EQ(RebuildHeader("Copy", table_fixtures::ClipTableFields()), row.rows_kept);
    EXPECT_EQ(CodeOf([&] { Run("Copy", false); }), LEDRA_NONE);
    const TRunReport after = Run("Copy", true);
    EXPECT_TRUE(after.Result) << (after.Lines.empty() ? "" : after.Lines.front());
    std::set<std::int32_t> kept;
    EXPECT_EQ(CodeOf([&] { kept = IndexValues("Copy"); }), LEDRA_NONE);
    std::set<std::int32_t> expected;
    for (std::int32_t n = 1; n <= row.rows_kept; ++n) expected.insert(n);
    EXPECT_EQ(kept, expected);
    for (const std::int32_t blob_row : kRowsWithBlobs) {
      if (blob_row <= row.rows_kept) {
        EXPECT_TRUE(HasBlob("Copy.dat", blob_row)) << blob_row;
      }
    }
    TDataCursor maintenance(directory_);
    maintenance.SetTableName("Copy");
    maintenance.Exclusive = true;
    EXPECT_EQ(CodeOf([&] { maintenance.OptimizeTable("", false); }), LEDRA_NONE);
    EXPECT_EQ(CodeOf([&] { kept = IndexValues("Copy"); }), LEDRA_NONE);
    EXPECT_EQ(kept, expected);
  }
}

// The same file read by the repair alone: a garbled header leaves nothing it can open.
TEST_F(DataHeaderRebuildTest, WithoutTheRebuildAGarbledHeaderCannotBeRepaired) {
  CopyTable("Clips", "Copy");
  Garble("Copy.dat", 0, 2048);
  EXPECT_NE(CodeOf([&] { Run("Copy", false); }), LEDRA_NONE);
}

// Fields that are not the file's would read every record as garbage: nothing is rewritten.
TEST_F(DataHeaderRebuildTest, FieldsThatDoNotLayOutTheRecordsAreRefusedAndTheFileStays) {
  CopyTable("Clips", "Copy");
  Garble("Copy.dat", 0, 2048);
  const std::vector<std::uint8_t> damaged = ReadWholeFile(PathOf("Copy.dat"));
  std::vector<TFieldDescriptor> other = table_fixtures::ClipTableFields();
  other.pop_back();
  EXPECT_EQ(CodeOf([&] { RebuildHeader("Copy", other); }), LEDRA_HEADERCORRUPT);
  EXPECT_EQ(CodeOf([&] { RebuildHeader("Copy", {}); }), LEDRA_HEADERCORRUPT);
  EXPECT_EQ(ReadWholeFile(PathOf("Copy.dat")), damaged);
}

// The block sizes a garbled data header no longer holds come from the BLOB and index files.
TEST(BlockSizeOfFile, IsTheFilesBytesOverItsBlocksWhenItsHeaderIsThisEngines) {
  const TMD5Digest signature{1, 2, 3};
  TCommonHeader common = NewCommonHeader(signature);
  const struct {
    const char* name;
    bool foreign;
    std::int32_t next_block;
    std::int64_t file_size;
    std::optional<std::int32_t> expected;
  } cases[] = {
      {"three blocks of 1024", false, 4, 512 + 3 * 1024, 1024},
      {"no block", false, 1, 512, std::nullopt},
      {"a partial block", false, 4, 512 + 3 * 1024 + 5, std::nullopt},
      {"too small a block", false, 4, 512 + 3 * 16, std::nullopt},
      {"a foreign header", true, 4, 512 + 3 * 1024, std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    common.Signature = row.foreign ? TMD5Digest{9} : signature;
    EXPECT_EQ(BlockSizeOfFile(common, row.next_block, row.file_size, 512, signature, 64, 65536),
              row.expected);
  }
}

}  // namespace data_header_rebuild_test
}  // namespace dbe::verify_test
