// Verify and repair of a clip table: a healthy table reports only its start and end, each kind
// of damage made on a copy gives its exact lines, and repair leaves a table that verifies clean
// with every row it could keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/error_code_of.h"
#include "support/file_bytes.h"
#include "verify_table_fixture.h"

namespace dbe::verify_test {
namespace repair_table_test {

// Rows are numbered from 1, and a row's number serves as its record number, its RecordID and its
// kIndexField value. The expected lines below rely on that, such as "physical record # 7 (logical
// record ID of 7)".
constexpr std::int32_t kRows = 40;
// ChainLine spells this row out as 3 in its text, so the two have to change together.
constexpr std::int32_t kChainSlot = 3;    // a ClipBlob of three blocks
constexpr std::int32_t kOneBlockSlot = 5;  // a ClipBlob of one block
// The size must go on filling exactly three blocks: the damage cases address Block(0), Block(1)
// and Block(2), and Block throws for a position past the chain's end.
constexpr std::int32_t kChainBytes = 1000;

// Data header offsets.
constexpr std::int64_t kLastRecordIDAt = 33;
// The counters at 33, 37 and 41 lie four bytes apart and are each overwritten whole by PatchInt32,
// so damage to one leaves its neighbours as they were.
constexpr std::int64_t kLastAutoIncAt = 37;
constexpr std::int64_t kRecordCountAt = 41;
// Record prefix and block header offsets.
constexpr std::int64_t kRecordIDAt = 5;
// The next-block number fills bytes 4 to 7, the used-byte count bytes 8 and 9, and the tag starts
// at 10. A patch of the count therefore has to be exactly two bytes, or it would reach the tag.
constexpr std::int64_t kBlockNextAt = 4;
constexpr std::int64_t kBlockUsedAt = 8;
constexpr std::int64_t kBlockTagAt = 10;
constexpr std::int64_t kFirstIndexPageAt = 25088;

// Rows start at 1, so the default of 0 leaves nothing out. AllRows(6) gives 1 to 5 and 7 to 40,
// which is 39 values.
std::set<std::int32_t> AllRows(std::int32_t except = 0) {
  std::set<std::int32_t> rows;
  for (std::int32_t n = 1; n <= kRows; ++n) {
    if (n != except) rows.insert(n);
  }
  return rows;
}

// Verify and repair word a finding on the chain alike, and repair adds ", error fixed". Lines that
// differ in more than this suffix are written out in the cases instead.
std::string ChainLine(const std::string& finding, bool verify_only) {
  return finding + " for physical record # 3 (logical record ID of 3)" +
         (verify_only ? "" : ", error fixed");
}

// The helpers are public because the damage functions reach the fixture through a RepairTableTest
// reference, which the protected access of a TEST_F class would not allow.
class RepairTableTest : public VerifyTableTest {
 public:
  RepairTableTest() {
    // GoogleTest builds a new fixture for each test, so a test may damage Clips itself. The
    // one-block value in row 5 gives a BLOB reference whose damage leaves the chain of row 3
    // alone.
    CreateClipTable("Clips", kRows, {{kChainSlot, kChainBytes}, {kOneBlockSlot, 100}},
                    {kTitleField});
  }
  // Gives the block number at a position in row 3's chain, counted from 0. The numbers come from
  // layout_, noted when the table was created, and serve for the copy as well. An unknown slot or
  // position throws instead of patching a wrong place.
  std::int32_t Block(std::int32_t position) const {
    return layout_.Chains.at(kChainSlot).at(static_cast<std::size_t>(position));
  }
  // The copy's three files; empty for a missing one.
  std::vector<std::vector<std::uint8_t>> CopyFiles() const {
    std::vector<std::vector<std::uint8_t>> files;
    // The data file comes first: UnknownFieldTypeLeavesTheDataFileAlone takes front() as the
    // contents of Copy.dat.
    for (const char* extension : {".dat", ".idx", ".blb"}) {
      files.push_back(testing_support::ReadFileBytesAs<std::vector<std::uint8_t>>(
          PathOf(std::string("Copy") + extension)));
    }
    return files;
  }
  // Drops the percentages and folds each run of equal texts into one, so ("Verifying headers", 0)
  // and ("Verifying headers", 100) give a single entry. A text that comes back after a different
  // one is listed again, which keeps the order of the phases visible.
  std::vector<std::string> StepTexts(const TRunReport& report) const {
    std::vector<std::string> texts;
    for (const auto& [text, percent] : report.Steps) {
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
    return texts;
  }
};

// One kind of damage with the lines expected for it. The lines are compared whole and in order, so
// an extra, missing or reordered line fails the case.
struct DamageCase {
  const char* name;
  // Runs on a fresh copy before each pass, so it must patch only the files of Copy and do the same
  // each time.
  std::function<void(RepairTableTest&)> damage;
  std::vector<std::string> verify_lines;
  std::vector<std::string> repair_lines;
  std::int32_t dropped_row = 0;  // the row repair deletes, 0 for none
};

TEST_F(RepairTableTest, HealthyTableReportsOnlyItsStartAndEnd) {
  const TRunReport report = Run("Clips", true);
  EXPECT_TRUE(report.Result);
  EXPECT_TRUE(report.Lines.empty()) << report.Lines.front();
  // An assertion that stops the test, since front() and back() below may not be called on an empty
  // list.
  ASSERT_FALSE(report.Steps.empty());
  EXPECT_EQ(report.Steps.front(), std::make_pair(std::string("Verifying headers"), 0));
  EXPECT_EQ(report.Steps[1], std::make_pair(std::string("Verifying headers"), 100));
  EXPECT_EQ(StepTexts(report),
            (std::vector<std::string>{"Verifying headers", "Verifying record, index, and BLOB data",
                                      "Verifying index data"}));
  EXPECT_EQ(report.Steps.back(), std::make_pair(std::string("Verifying index data"), 100));

  // Repairing a healthy table must also log nothing and lose no row. With no damage found, it
  // reports success.
  const TRunReport repair = Run("Clips", false);
  EXPECT_TRUE(repair.Result);
  EXPECT_TRUE(repair.Lines.empty());
  EXPECT_EQ(IndexValues("Clips"), AllRows());
}

TEST_F(RepairTableTest, EachDamageGivesItsLinesAndRepairKeepsTheRows) {
  // A const integer with a constant initialiser, so the lambda of the "RecordID 0" case can read
  // it without capturing it.
  const std::int64_t no_record_id = 0;
  const std::vector<DamageCase> cases = {
      {"wrong RecordHash",
       [](RepairTableTest& t) { t.PatchFile("Copy.dat", t.FieldOffset(7, kApplicationField) + 1, {'X'}); },
       {"Checksum for physical record # 7 (logical record ID of 7) is invalid and the data is "
        "most likely corrupted"},
       {"Checksum for physical record # 7 (logical record ID of 7) is invalid and the data is "
        "most likely corrupted, error fixed"}},
      {"duplicate RecordID",
       [](RepairTableTest& t) { t.PatchInt32("Copy.dat", t.RecordOffset(9) + kRecordIDAt, 2); },
       {"Record ID 2 for physical record # 9 is invalid",
        "Indexes do not match record data and are invalid"},
       {"Record ID 2 for physical record # 9 is invalid, error fixed",
        "Indexes do not match record data and are invalid, starting to fix indexes",
        "Invalid indexes fixed"}},
      {"RecordID 0",
       [](RepairTableTest& t) {
         // No record may carry ID 0. The index line follows as well, because the indexes no longer
         // agree with the changed ID.
         t.PatchInt32("Copy.dat", t.RecordOffset(4) + kRecordIDAt, no_record_id);
       },
       {"Record ID 0 for physical record # 4 is invalid",
        "Indexes do not match record data and are invalid"},
       {"Record ID 0 for physical record # 4 is invalid, error fixed",
        "Indexes do not match record data and are invalid, starting to fix indexes",
        "Invalid indexes fixed"}},
      {"looped BLOB chain",
       [](RepairTableTest& t) {
         // The last block points back to the first. By then the walk has passed all three blocks
         // and has the full 1000 bytes, so the loop is reported without a size mismatch.
         t.PatchInt32("Copy.blb", BlockOffset(t.Block(2)) + kBlockNextAt, t.Block(0));
       },
       {ChainLine("Recursive intra-block pointer in BLOB file", true)},
       {ChainLine("Recursive intra-block pointer in BLOB file", false)}},
      {"cut BLOB chain",
       [](RepairTableTest& t) { t.PatchInt32("Copy.blb", BlockOffset(t.Block(0)) + kBlockNextAt, 0); },
       {ChainLine("BLOB size mismatch in BLOB file", true)},
       {ChainLine("BLOB size mismatch in BLOB file", false)}},
      {"BLOB link out of the file",
       [](RepairTableTest& t) {
         // The second block points past the end of the file, so the walk never reaches the third.
         // The bytes found fall short of the stored size, which gives the second line.
         t.PatchInt32("Copy.blb", BlockOffset(t.Block(1)) + kBlockNextAt, 9999);
       },
       {ChainLine("Invalid intra-block pointer in BLOB file", true),
        ChainLine("BLOB size mismatch in BLOB file", true)},
       {ChainLine("Invalid intra-block pointer in BLOB file", false),
        ChainLine("BLOB size mismatch in BLOB file", false)}},
      // The first block's header is damaged, so none of the value reads whole: it is dropped.
      {"wrong used bytes",
       [](RepairTableTest& t) {
         // The count becomes 100, low byte first, in a block that has another after it. Verify
         // reports the short value as a size mismatch, while repair, having dropped the value,
         // reports an invalid offset.
         t.PatchFile("Copy.blb", BlockOffset(t.Block(0)) + kBlockUsedAt, {100, 0});
       },
       {ChainLine("Invalid block size in BLOB file", true),
        ChainLine("BLOB size mismatch in BLOB file", true)},
       {ChainLine("Invalid block size in BLOB file", false),
        ChainLine("Invalid BLOB offset in BLOB file", false)}},
      // The walk stops at the block and the chain's last block is the same one: one line.
      {"used bytes past the block's room",
       [](RepairTableTest& t) {
         // Both bytes at 0xFF make a count of 65535, far more than one block of this chain can
         // hold.
         t.PatchFile("Copy.blb", BlockOffset(t.Block(0)) + kBlockUsedAt, {0xFF, 0xFF});
       },
       {ChainLine("Invalid block size in BLOB file", true),
        ChainLine("BLOB size mismatch in BLOB file", true)},
       {ChainLine("Invalid block size in BLOB file", false),
        ChainLine("Invalid BLOB offset in BLOB file", false)}},
      {"revision tag mismatch",
       [](RepairTableTest& t) { t.PatchInt32("Copy.blb", BlockOffset(t.Block(0)) + kBlockTagAt, 77); },
       {ChainLine("Invalid BLOB offset in BLOB file", true)},
       {ChainLine("Invalid BLOB offset in BLOB file", false)}},
      {"first block out of the file",
       [](RepairTableTest& t) {
         // The value starts one byte after the field's offset, hence the + 1. The verify and
         // repair texts differ in the space before the bracket, and the comparison is exact.
         t.PatchInt32("Copy.dat", t.FieldOffset(kOneBlockSlot, kClipBlobField) + 1, 9999);
       },
       {"Invalid BLOB offset into BLOB file for physical record # 5 (logical record ID of 5)"},
       {"Invalid BLOB offset into BLOB file for physical record # 5(logical record ID of 5), "
        "error fixed"}},
      {"wrong record count",
       [](RepairTableTest& t) { t.PatchInt32("Copy.dat", kRecordCountAt, 39); },
       {"Invalid total record count of 39"},
       {"Invalid total record count of 39, error fixed"}},
      {"next RecordID behind the records",
       [](RepairTableTest& t) { t.PatchInt32("Copy.dat", kLastRecordIDAt, 10); },
       {"Invalid next available record ID of 10"},
       {"Invalid next available record ID of 10, error fixed"}},
      {"next auto-increment value behind the records",
       [](RepairTableTest& t) { t.PatchInt32("Copy.dat", kLastAutoIncAt, 5); },
       {"Invalid next available auto-increment value of 5"},
       {"Invalid next available auto-increment value of 5, error fixed"}},
      {"damaged index page",
       [](RepairTableTest& t) {
         // Only the index file is touched, so no line names a record, and a rebuild from the data
         // file brings back all 40 rows.
         t.PatchFile("Copy.idx", kFirstIndexPageAt, std::vector<std::uint8_t>(64, 0xFF));
       },
       {"Indexes do not match record data and are invalid"},
       {"Indexes do not match record data and are invalid, starting to fix indexes",
        "Invalid indexes fixed"}},
      {"text-index key removed",
       [](RepairTableTest& t) { t.RemoveTitleWords("Copy", 12); },
       {"Indexes do not match record data and are invalid"},
       {"Indexes do not match record data and are invalid, starting to fix indexes",
        "Invalid indexes fixed"}},
      {"deleted index file",
       // The remade file has lost the index definitions too: its header check says so first.
       [](RepairTableTest& t) { std::filesystem::remove(t.PathOf("Copy.idx")); },
       {"Invalid primary index definition", "Invalid key size of 0 for index ",
        "Invalid index definition for index ", "Indexes do not match record data and are invalid"},
       {"Invalid primary index definition, error fixed",
        "Invalid index definition for index , error fixed",
        "Indexes do not match record data and are invalid, starting to fix indexes",
        "Invalid indexes fixed"}},
      {"duplicate unique key",
       [](RepairTableTest& t) { t.PatchInt32("Copy.dat", t.FieldOffset(6, kIndexField) + 1, 5); },
       {"Checksum for physical record # 6 (logical record ID of 6) is invalid and the data is "
        "most likely corrupted",
        "Indexes do not match record data and are invalid"},
       {"Checksum for physical record # 6 (logical record ID of 6) is invalid and the data is "
        "most likely corrupted, error fixed",
        "Indexes do not match record data and are invalid, starting to fix indexes",
        "Error rebuilding index keys for physical record # 6 (logical record ID of 6), error "
        "fixed but physical record deleted",
        "Invalid indexes fixed", "Invalid total record count of 40, error fixed"},
       6},
  };
  for (const DamageCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Verify goes first and repair last, so that the copy left behind by the loop is the repaired
    // one, which the checks after it read.
    for (const bool verify_only : {true, false}) {
      // Copying again undoes the previous pass or case, so damage never adds up from one to the
      // next.
      CopyTable("Clips", "Copy");
      row.damage(*this);
      if (!verify_only) {
        // Verify leaves the copy as it found it, byte for byte: the repair sees the same damage.
        const std::vector<std::vector<std::uint8_t>> damaged = CopyFiles();
        EXPECT_EQ(Run("Copy", true).Lines, row.verify_lines);
        EXPECT_EQ(CopyFiles(), damaged);
      }
      const TRunReport report = Run("Copy", verify_only);
      // The result tells whether damage was found, not whether any is left: it is false even for a
      // repair that fixed every line.
      EXPECT_FALSE(report.Result);
      EXPECT_EQ(report.Lines, verify_only ? row.verify_lines : row.repair_lines);
    }
    const TRunReport after = Run("Copy", true);
    EXPECT_TRUE(after.Result);
    EXPECT_TRUE(after.Lines.empty()) << after.Lines.front();
    // Repair has to keep each row but the one the case names. With the duplicate key, row 6 was
    // given the key 5 that row 5 holds, so the rebuild deletes row 6 and 39 values stay.
    EXPECT_EQ(IndexValues("Copy"), AllRows(row.dropped_row));
  }
}

// A field whose type is unknown has no width: repair cannot lay the records out, so it reports
// the failure and leaves the data file byte for byte, its records neither cut nor shifted.
TEST_F(RepairTableTest, UnknownFieldTypeLeavesTheDataFileAlone) {
  constexpr std::int64_t kDescriptorsAt = 512;
  constexpr std::int64_t kDescriptorSize = 768;
  constexpr std::int64_t kDataTypeAt = 164;
  CopyTable("Clips", "Copy");
  // Field numbers count from 1: the descriptor of field 1 starts at 512, that of field 2 at 512 +
  // 768 = 1280.
  const std::int64_t descriptor = kDescriptorsAt + kDescriptorSize * (kDescriptionField - 1);
  // Taken before the patch, because the original type bytes are put back from it at the end of the
  // test.
  const std::vector<std::uint8_t> sound = CopyFiles().front();
  PatchFile("Copy.dat", descriptor + kDataTypeAt, {0x00, 0x06});  // type 0, sub-type 6
  const std::vector<std::uint8_t> damaged = CopyFiles().front();
  const std::string unknown = "Invalid field data type (Unknown) for field Description";

  const TRunReport verify = Run("Copy", true);
  EXPECT_FALSE(verify.Result);
  ASSERT_FALSE(verify.Lines.empty());
  // Only the first line is pinned down; the header finding must come before whatever else verify
  // reports.
  EXPECT_EQ(verify.Lines.front(), unknown + " in table header");

  const TRunReport repair = Run("Copy", false);
  EXPECT_FALSE(repair.Result);
  ASSERT_FALSE(repair.Lines.empty());
  EXPECT_EQ(repair.Lines.front(), unknown + " in table header, error cannot be fixed");
  // With no field width to go by, a line that claims a fix would be untrue, whatever it is about.
  for (const std::string& line : repair.Lines) {
    EXPECT_EQ(line.find(", error fixed"), std::string::npos) << "nothing is mended: " << line;
  }
  // Compared with the damaged bytes, not the sound ones: repair must not even rewrite the type it
  // complains about.
  EXPECT_EQ(CopyFiles().front(), damaged);

  // Put back, the type finds every row where it was.
  const auto type_at = sound.begin() + descriptor + kDataTypeAt;
  // The braces hold two iterators, so they build the patch from the two bytes in that range, the
  // type and sub-type, and not from a list of values.
  PatchFile("Copy.dat", descriptor + kDataTypeAt, {type_at, type_at + 2});
  EXPECT_EQ(IndexValues("Copy"), AllRows());
}

TEST_F(RepairTableTest, ForcedRebuildRebuildsWithoutCallingTheIndexesInvalid) {
  // The third argument forces the rebuild. The table is healthy, so the rebuild shows in the steps
  // only, and neither "starting to fix indexes" nor "Invalid indexes fixed" may be logged.
  const TRunReport report = Run("Clips", false, true);
  EXPECT_TRUE(report.Result);
  EXPECT_TRUE(report.Lines.empty());
  const std::vector<std::string> texts = StepTexts(report);
  // The rebuild has a step text of its own, and it must finish: the last step reported is this
  // text at 100 percent.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Rebuilding indexes"), texts.end());
  EXPECT_EQ(report.Steps.back(), std::make_pair(std::string("Rebuilding indexes"), 100));
  EXPECT_EQ(IndexValues("Clips"), AllRows());
}

TEST_F(RepairTableTest, UndeleteBringsBackDeletedRows) {
  DeleteRows("Clips", {4, 11});
  // AllRows can leave out one row only, so the second deleted row is erased by hand, leaving 38.
  std::set<std::int32_t> remaining = AllRows(4);
  remaining.erase(11);
  EXPECT_EQ(IndexValues("Clips"), remaining);
  // Deleted rows are no damage, so verify has nothing to say about them before the undelete.
  EXPECT_TRUE(Run("Clips", true).Lines.empty());
  // The fourth argument asks for the undelete. The stored record count then has to rise from 38 to
  // 40, and that adjustment is the single line logged.
  const TRunReport report = Run("Clips", false, false, true);
  EXPECT_EQ(report.Lines,
            (std::vector<std::string>{"Record count adjusted to reflect undeleted records"}));
  EXPECT_TRUE(Run("Clips", true).Lines.empty());
  EXPECT_EQ(IndexValues("Clips"), AllRows());
}

TEST_F(RepairTableTest, AdoptedRevisionTagKeepsTheBlobValue) {
  // The same damage as the "revision tag mismatch" case, where repair reports an invalid BLOB
  // offset.
  PatchInt32("Clips.blb", BlockOffset(Block(0)) + kBlockTagAt, 77);
  TDataCursor cursor(directory_);
  cursor.SetTableName("Clips");
  cursor.Exclusive = true;
  // The second argument makes repair adopt the tag it finds. The mismatch then does not count as
  // damage, so the call returns true, and the verify that follows finds nothing.
  EXPECT_TRUE(cursor.RepairTable(false, true, false, false, false, false));
  const TRunReport report = Run("Clips", true);
  EXPECT_TRUE(report.Result);
  EXPECT_TRUE(report.Lines.empty()) << report.Lines.front();
}

TEST_F(RepairTableTest, ChainsWhoseBlocksLieAmongOthersVerifyClean) {
  // Two chains of three blocks each, their middle blocks swapped: each chain's next block lies
  // elsewhere than after its current one, and the blocks after it belong to the other chain.
  CreateClipTable("Pair", kRows, {{3, kChainBytes}, {8, kChainBytes}});
  // Copied out of layout_, which now describes Pair instead of Clips.
  const std::vector<std::int32_t> a = layout_.Chains.at(3);
  const std::vector<std::int32_t> b = layout_.Chains.at(8);
  // The patches index blocks 0 to 2, so a chain of another length has to stop the test here.
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  // After the four patches the chains run a[0], b[1], a[2] and b[0], a[1], b[2]. Only the links
  // change; both chains keep three blocks, so their sizes still add up.
  PatchInt32("Pair.blb", BlockOffset(a[0]) + kBlockNextAt, b[1]);
  PatchInt32("Pair.blb", BlockOffset(b[1]) + kBlockNextAt, a[2]);
  PatchInt32("Pair.blb", BlockOffset(b[0]) + kBlockNextAt, a[1]);
  PatchInt32("Pair.blb", BlockOffset(a[1]) + kBlockNextAt, b[2]);
  // The repair in the middle must take the crossed chains for sound, and the last verify shows
  // that it did not harm them.
  for (const bool verify_only : {true, false, true}) {
    SCOPED_TRACE(verify_only ? "verify" : "repair");
    const TRunReport report = Run("Pair", verify_only);
    EXPECT_TRUE(report.Result);
    EXPECT_TRUE(report.Lines.empty()) << report.Lines.front();
  }
  // A loop back from the other chain's block is still found, one block short.
  PatchInt32("Pair.blb", BlockOffset(b[1]) + kBlockNextAt, a[0]);
  // The walk now goes a[0], b[1] and back to a[0], so a[2] is never read. Two blocks of three give
  // the size mismatch beside the loop, unlike the "looped BLOB chain" case, where all three were
  // read.
  const TRunReport looped = Run("Pair", true);
  EXPECT_FALSE(looped.Result);
  EXPECT_EQ(looped.Lines,
            (std::vector<std::string>{ChainLine("Recursive intra-block pointer in BLOB file", true),
                                      ChainLine("BLOB size mismatch in BLOB file", true)}));
}

// One cursor is taken through the states that refuse the call, each with its own error code: not
// exclusive, read-only, already open. Each step clears the condition before it, so that a single
// cause is left.
TEST_F(RepairTableTest, PreconditionsComeBeforeAnyOpen) {
  TDataCursor cursor(directory_);
  cursor.SetTableName("Clips");
  EXPECT_EQ(CodeOf([&] { cursor.RepairTable(true, false, false, false, false, false); }),
            10253);
  cursor.Exclusive = true;
  cursor.ReadOnly = true;
  EXPECT_EQ(CodeOf([&] { cursor.RepairTable(false, false, false, false, false, false); }),
            11013);
  // Verify-only writes no repairs, so a read-only cursor, refused for repair just above, is
  // accepted here.
  EXPECT_TRUE(cursor.RepairTable(true, false, false, false, false, false));
  cursor.ReadOnly = false;
  cursor.Open("Clips", true);
  // An open cursor is refused even for verify-only and with Exclusive still set.
  EXPECT_EQ(CodeOf([&] { cursor.RepairTable(true, false, false, false, false, false); }),
            10031);
}

}  // namespace repair_table_test
}  // namespace dbe::verify_test
