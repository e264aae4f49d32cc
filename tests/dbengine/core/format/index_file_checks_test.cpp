// The index file's header repair on a file on disk: indexes that cannot be mended are deleted,
// and the written result opens and verifies clean.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbengine/core/format/index_page.h"
#include "index_file_fixture.h"

namespace dbe {
namespace index_file_checks_test {

using IndexFileChecksTest = IndexFileOnDisk;
using Lines = std::vector<std::string>;

// Runs the repair twice on the same open file, first only reporting and then mending, and reopens
// it to check what reached the disk.
TEST_F(IndexFileChecksTest, RepairDeletesWhatItCannotMendAndTheResultVerifiesClean) {
  // The primary index counts as the default one (RecordID first) but its key outgrows a
  // 1024-byte page; a BLOB keys ByPicture.
  Create(Index("", {kRecordIDFieldNumber, 6, 6}, 689, true),
         {Index("ByTitle", {1}, 26, false), Index("ByPicture", {4}, 9, true),
          Index("ByCount", {2}, 5, true)});
  EXPECT_EQ(CodeOf([&] { file_.VerifyHeader(fields_); }), LEDRA_HEADERCORRUPT);

  // ByPicture has one fault that leads to two more. Without its only field, a BLOB, the key size
  // comes to 0 although 9 is stored, and the stored field count of 1 no longer matches. The same
  // lines appear when only verifying, so the checks work through these consequences without
  // changing the descriptor.
  const Lines expected = {
      "Invalid key size of 689 for index ",
      "Invalid field type GRAPHIC in index ByPicture",
      "Invalid key size of 0 for index ByPicture",
      "Invalid key field count of 1 for index ByPicture",
  };
  const TIndexDescriptor by_picture = file_.GetIndexDescriptor(2);
  // Verifying has to come first: the repair removes the faults, and a pass after it would find
  // nothing to report.
  for (bool verify_only : {true, false}) {
    SCOPED_TRACE(verify_only ? "verify" : "repair");
    Lines lines;
    EXPECT_FALSE(file_.RepairHeader(fields_, verify_only,
                                    [&](const std::string& line) { lines.push_back(line); }));
    Lines wanted = expected;
    if (!verify_only) {
      wanted[0] += ", error fixed and index removed";
      wanted[1] += ", error fixed and field removed from index";
      wanted[2] += ", error fixed and index removed";
      wanted[3] += ", error fixed";
    }
    EXPECT_EQ(lines, wanted);
    if (verify_only) {
      EXPECT_EQ(file_.GetIndexDescriptor(2), by_picture);
    }
  }
  WriteAll();
  Reopen();

  // The count leaves out the primary index, which sits at position 0. The primary is replaced by
  // the default one and not dropped, while removing ByPicture moves ByCount from 3 to 2 and leaves
  // an empty descriptor behind it.
  ASSERT_EQ(file_.GetIndexCount(), 2);
  EXPECT_EQ(file_.GetIndexDescriptor(0), DefaultPrimaryIndexDescriptor());
  EXPECT_EQ(file_.GetIndexDescriptor(1).Name, "ByTitle");
  EXPECT_EQ(file_.GetIndexDescriptor(2).Name, "ByCount");
  EXPECT_EQ(file_.GetIndexDescriptor(3), TIndexDescriptor{});
  EXPECT_TRUE(file_.VerifyHeader(fields_));
  bool logged = false;
  EXPECT_TRUE(file_.RepairHeader(fields_, true, [&](const std::string&) { logged = true; }));
  EXPECT_FALSE(logged);
}

// Either damage would make later reads wrong (garbage references) or destroy a live page.
TEST_F(IndexFileChecksTest, AnUnknownCompressionOrAFreeHeadOnARootIsRefusedAndMended) {
  struct Case {
    const char* name;
    std::function<void(TIndexFile&)> damage;
    std::string line;
    std::int32_t root_after;  // a new definition drops its root for the rebuild
  } cases[] = {
      {"compression 7",
       [](TIndexFile& file) {
         TIndexDescriptor by_title = file.GetIndexDescriptor(1);
         by_title.Compression = 7;
         file.SetIndexDescriptor(1, by_title);
       },
       "Invalid compression 7 for index ByTitle", 0},
      {"free-page head on the root",
       [](TIndexFile& file) { file.SetFreePage(file.Header().RootPages[1]); },
       "Invalid free index page pointer", 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Create(DefaultPrimaryIndexDescriptor(), {Index("ByTitle", {1}, 26, false)});
    TPage* root = nullptr;
    // Gives ByTitle a real root page to lose. The damage must come after SetRootPage, because the
    // second case copies the root's number into the free-page head.
    ASSERT_TRUE(file_.TakeFreePage(nullptr, 1, root));
    file_.SetRootPage(1, root->Number);
    file_.ReleaseBuffer(root);
    row.damage(file_);
    WriteAll();
    Reopen();
    EXPECT_EQ(CodeOf([&] { file_.VerifyHeader(fields_); }), LEDRA_INDEXCORRUPT);

    Lines lines;
    EXPECT_FALSE(file_.RepairHeader(fields_, false,
                                    [&](const std::string& line) { lines.push_back(line); }));
    EXPECT_EQ(lines, Lines{row.line + ", error fixed"});
    WriteAll();
    Reopen();
    EXPECT_TRUE(file_.VerifyHeader(fields_));
    // A clash between root and free list is settled in favour of the root: it stays page 1, and
    // the free-page head goes back to 0.
    EXPECT_EQ(file_.Header().RootPages[1], row.root_after);
    EXPECT_EQ(file_.Header().FirstFreePage, 0);
    EXPECT_LE(file_.GetIndexDescriptor(1).Compression, kFullCompression);
    // The next case creates its file through the same object.
    file_.Close();
  }
}

TEST_F(IndexFileChecksTest, TheCursorInterfaceChecksAgainstTheTablesFields) {
  Create(DefaultPrimaryIndexDescriptor(), {Index("ByTitle", {1}, 26, false)});
  // With a null argument the checks fall back on FieldDefinitions. While that is unset too,
  // verification fails and the repair returns false. Only a pointer is assigned below, so the
  // field list has to outlive its use.
  EXPECT_EQ(CodeOf([&] { file_.VerifyHeader(nullptr); }), LEDRA_HEADERCORRUPT);  // no fields
  EXPECT_FALSE(file_.RepairHeader(nullptr));
  file_.FieldDefinitions = &fields_;
  EXPECT_TRUE(file_.VerifyHeader(nullptr));
  EXPECT_TRUE(file_.RepairHeader(nullptr));
}

}  // namespace index_file_checks_test
}  // namespace dbe
