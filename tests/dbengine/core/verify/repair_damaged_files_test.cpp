// Each file of a table cut short or overwritten in part (its header, or bytes in its middle):
// the repair runs to its end, keeps every record the damage did not reach, and leaves a table
// that verifies clean and opens as any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/error_code_of.h"
#include "verify_table_fixture.h"

namespace dbe::verify_test {
namespace repair_damaged_files_test {

constexpr std::int32_t kRows = 40;
constexpr std::int32_t kPastTheCut = -1;

enum class Damage { kCut, kGarbledHeader, kGarbledMiddle };

struct DamageCase {
  const char* name;
  const char* file;
  Damage damage;
  // The records the damage may reach: those overwritten in the data file; kPastTheCut for
  // those no longer whole in it.
  std::int32_t rows_lost_at_most;
};

class RepairDamagedFilesTest : public VerifyTableTest {
 protected:
  // Every tenth row has a BLOB value of several blocks.
  RepairDamagedFilesTest() {
    CreateClipTable("Clips", kRows, {{1, 3000}, {10, 3000}, {20, 3000}, {30, 3000}, {40, 3000}},
                    {kTitleField});
  }

  void Damage(const std::string& file, Damage damage) {
    const std::string path = PathOf(file);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    std::uint32_t seed = 4242u;
    const auto garble = [&](std::int64_t from, std::int64_t count) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(count, size - from)));
      for (std::uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
      }
      PatchFile(file, from, bytes);
    };
    switch (damage) {
      case Damage::kCut:
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size / 2 + 77));
        break;
      case Damage::kGarbledHeader:
        garble(0, 2048);
        break;
      case Damage::kGarbledMiddle:
        garble(size / 2, 512);
        break;
    }
  }
};

TEST_F(RepairDamagedFilesTest, EachDamagedFileIsRepairedToATableThatOpensAndVerifiesClean) {
  const DamageCase cases[] = {
      {"data cut", "Copy.dat", Damage::kCut, kPastTheCut},
      {"index cut", "Copy.idx", Damage::kCut, 0},
      {"index header", "Copy.idx", Damage::kGarbledHeader, 0},
      {"index middle", "Copy.idx", Damage::kGarbledMiddle, 0},
      {"BLOB cut", "Copy.blb", Damage::kCut, 0},
      {"BLOB header", "Copy.blb", Damage::kGarbledHeader, 0},
      {"BLOB middle", "Copy.blb", Damage::kGarbledMiddle, 0},
      {"data middle", "Copy.dat", Damage::kGarbledMiddle, 3},
  };
  for (const DamageCase& row : cases) {
    SCOPED_TRACE(row.name);
    CopyTable("Clips", "Copy");
    Damage(row.file, row.damage);
    const auto data_size = static_cast<std::int64_t>(std::filesystem::file_size(PathOf("Copy.dat")));
    const std::int32_t lost_at_most =
        row.rows_lost_at_most != kPastTheCut
            ? row.rows_lost_at_most
            : kRows - static_cast<std::int32_t>((data_size - layout_.DataOffset) /
                                                layout_.RecordSize);
    // The clip store's repair: repair, upgrade and optimise.
    EXPECT_EQ(CodeOf([&] { Run("Copy", false); }), LEDRA_NONE);
    TDataCursor maintenance(directory_);
    maintenance.SetTableName("Copy");
    maintenance.Exclusive = true;
    EXPECT_EQ(CodeOf([&] { maintenance.UpgradeTable(); }), LEDRA_NONE);
    EXPECT_EQ(CodeOf([&] { maintenance.OptimizeTable("", false); }), LEDRA_NONE);
    const TRunReport after = Run("Copy", true);
    EXPECT_TRUE(after.Result) << (after.Lines.empty() ? "" : after.Lines.front());
    std::set<std::int32_t> kept;
    EXPECT_EQ(CodeOf([&] { kept = IndexValues("Copy"); }), LEDRA_NONE);
    EXPECT_GE(static_cast<std::int32_t>(kept.size()), kRows - lost_at_most);
    for (const std::int32_t value : kept) {
      EXPECT_TRUE(value >= 1 && value <= kRows) << "a record of garbage: " << value;
    }
  }
}

}  // namespace repair_damaged_files_test
}  // namespace dbe::verify_test
