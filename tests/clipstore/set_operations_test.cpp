// Set operations: the statement texts, the batches of at most 50 ids, and the deletion of the
// clips' own image files.
#include <filesystem>
#include <fstream>

#include "clip_store_fixture.h"

namespace clipstore {
namespace {

// Changes to many clips are sent as SQL statements whose filter names the clips by index, and long
// selections are split into batches. RecordStatements collects the statements in statements_, so
// the tests can check the text and number of them as well as the resulting rows.
class SetOperationsTest : public ClipStoreTest {
 protected:
  SetOperationsTest() {
    Start();
    Store().RefreshGroupTree();
  }

  // The number of "Index=" terms in the statement.
  static int IdsIn(const std::string& statement) {
    int count = 0;
    // "ParentId=" does not contain "Index=", so the SET part of an UPDATE adds nothing to the
    // count.
    for (std::size_t at = statement.find("Index="); at != std::string::npos;
         at = statement.find("Index=", at + 1)) {
      ++count;
    }
    return count;
  }
};

// A batch takes its ids off the front of the queue, which is what ends the loop below: 101 ids
// give 50, 50 and 1. The terms are joined with OR in queue order and without brackets, which the
// statements add around the filter.
TEST_F(SetOperationsTest, BatchesHoldAtMostFiftyIds) {
  struct Case {
    int selected;
    std::vector<int> batches;
  };
  for (const Case& row : {Case{49, {49}}, Case{50, {50}}, Case{51, {50, 1}},
                          Case{101, {50, 50, 1}}, Case{120, {50, 50, 20}}}) {
    SCOPED_TRACE(row.selected);
    std::deque<std::int32_t> ids;
    for (int i = 1; i <= row.selected; ++i) ids.push_back(i);
    std::vector<int> sizes;
    std::string first;
    while (!ids.empty()) {
      const std::string batch = ClipStore::TakeIndexFilterBatch(ids, 50);
      if (first.empty()) first = batch;
      sizes.push_back(IdsIn(batch));
    }
    EXPECT_EQ(sizes, row.batches);
    EXPECT_EQ(first.rfind("Index=1 OR Index=2 OR", 0), 0u);
  }
  std::deque<std::int32_t> empty;
  // No ids give an empty filter. The delete, move and set operations run nothing for one, as the
  // test of the statement texts shows, so an empty selection does not touch the whole table.
  EXPECT_EQ(ClipStore::TakeIndexFilterBatch(empty, 50), "");
}

TEST_F(SetOperationsTest, MovingASelectionRunsOneUpdatePerBatch) {
  for (int i = 1; i <= 120; ++i) AddClip({.title = "c" + std::to_string(i), .parent = 4});
  // Recording starts after the clips are added, so the statements counted are those of the move.
  RecordStatements();
  // Relies on a new store numbering its clips from 1.
  for (int i = 1; i <= 120; ++i) Store().SelectedClipIds.push_back(i);
  Store().MoveSelectedClipsToGroup(3);
  ASSERT_EQ(statements_.size(), 3u);
  std::vector<int> sizes;
  for (const std::string& statement : statements_) {
    // The group's name is written along with its id, because a clip row holds both ParentId and
    // ParentGroup.
    EXPECT_EQ(statement.rfind("UPDATE ClipTable SET ParentId=3,ParentGroup='Old' WHERE (Index=", 0), 0u)
        << statement;
    sizes.push_back(IdsIn(statement));
  }
  EXPECT_EQ(sizes, (std::vector<int>{50, 50, 20}));
  EXPECT_EQ(ClipTitlesIn(3).size(), 120u);
  EXPECT_TRUE(ClipTitlesIn(4).empty());
  EXPECT_EQ(host_.grid_updates, 0);
}

// An empty filter means different things: deleting, moving and setting do nothing, while selecting
// reads the whole table up to the limit.
TEST_F(SetOperationsTest, StatementTexts) {
  RecordStatements();
  Store().DeleteUsingSqlFilter("", Store().TableClips);
  Store().MoveUsingSqlFilter("", Store().TableClips, 3, "Old");
  Store().SetUsingSqlFilter("", Store().TableClips, "IsFavorite=TRUE");
  EXPECT_TRUE(statements_.empty());

  Store().SelectClipsUsingSqlFilter("", Store().TableClips, 10);
  // The apostrophe in "Bob's" must be doubled, or it would end the SQL text early.
  Store().MoveUsingSqlFilter("(Index=1)", Store().TableGroups, 5, "Bob's");
  Store().SetUsingSqlFilter("(Index=2)", Store().TableClips, "IsFavorite=TRUE");
  Store().DeleteClipByIndex(3);
  Store().DeleteUnprotectedClipsOfGroup(4);
  // Before a deletion the file lists are read, since they are gone once the rows are. The filter
  // is put in brackets before "AND (FileCount>0)" is added; otherwise, in a batch joined with OR,
  // the AND would bind to the last id alone.
  EXPECT_EQ(statements_,
            (std::vector<std::string>{
                "SELECT * FROM ClipTable\r\nTOP 10",
                "UPDATE GroupTable SET ParentId=5,ParentGroup='Bob''s' WHERE (Index=1)",
                "UPDATE ClipTable SET IsFavorite=TRUE WHERE (Index=2)",
                "SELECT FileCount,FileList FROM ClipTable WHERE ((Index=3)) AND (FileCount>0)",
                "DELETE FROM ClipTable WHERE (Index=3)",
                "SELECT FileCount,FileList FROM ClipTable WHERE (((NOT Protected=true) AND "
                "ParentId=4)) AND (FileCount>0)",
                "DELETE FROM ClipTable WHERE ((NOT Protected=true) AND ParentId=4)"}));
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

// One command treats the clips by where they are: a clip already in the bin is deleted, a
// protected one there stays, and a clip from group 4 is moved into the bin.
TEST_F(SetOperationsTest, DeletingSelectedClipsInTheRecycleBin) {
  const std::int32_t a = AddClip({.title = "recycled", .parent = 8});
  const std::int32_t b = AddClip({.title = "recycled protected", .parent = 8, .is_protected = true});
  const std::int32_t c = AddClip({.title = "new", .parent = 4});
  host_.selection = {a, b, c};
  Store().DeleteSelectedClips();
  EXPECT_EQ(ClipTitlesIn(8), (std::vector<std::string>{"recycled protected", "new"}));
  EXPECT_TRUE(ClipTitlesIn(4).empty());
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
  // With nothing selected, the move shows a message in place of running a statement.
  Store().SelectedClipIds.clear();
  Store().MoveSelectedClipsToGroup(3);
  EXPECT_EQ(host_.boxes,
            std::vector<std::string>{"Information|Please select some items to move/delete."});
}

// An image file is deleted with its clip if it lies under the image root and no other clip names
// it. The rows are deleted in any case, so a file that is kept or missing does not hold back its
// clip.
TEST_F(SetOperationsTest, OnlyTheClipsOwnImageFilesAreDeleted) {
  const std::string images = folder_ / "config/Database/Files";
  host_.image_root = images;
  std::filesystem::create_directories(images + "/2026/03");
  std::filesystem::create_directories(folder_ / "elsewhere");
  const auto make = [](const std::string& path) { std::ofstream(path) << "png"; };
  const std::string own = images + "/2026/03/a.png";
  const std::string shared = images + "/2026/03/shared.png";
  const std::string outside = folder_ / "elsewhere/precious.txt";
  // Begins with the image root as text, but the three steps up lead from Files through Database
  // and config to the test folder, and so to the file in "elsewhere". Comparing the start of the
  // path without resolving it would take this for an image of the program.
  const std::string sneaky = images + "/../../../elsewhere/precious.txt";
  for (const std::string& path : {own, shared, outside}) make(path);
  const std::int32_t with_own = AddClip({.title = "own", .parent = 8, .file_list = own + "|x"});
  const std::int32_t with_shared =
      AddClip({.title = "shared", .parent = 8, .file_list = " " + shared + " |y"});
  // This clip is not deleted, so the shared file is still in use when the other clip that names it
  // goes. The two lists differ in the blanks around the path.
  AddClip({.title = "shared too", .parent = 4, .file_list = shared + "|z"});
  const std::int32_t with_outside = AddClip({.title = "outside", .parent = 8, .file_list = outside});
  const std::int32_t with_sneaky = AddClip({.title = "sneaky", .parent = 8, .file_list = sneaky});
  // No file is made at this path, and deleting the clip must still report no error.
  const std::int32_t with_missing =
      AddClip({.title = "missing", .parent = 8, .file_list = images + "/gone.png"});
  for (std::int32_t id : {with_own, with_shared, with_outside, with_sneaky, with_missing}) {
    Store().DeleteClipByIndex(id);
  }
  EXPECT_TRUE(ClipTitlesIn(8).empty());
  EXPECT_FALSE(std::filesystem::exists(own));
  EXPECT_TRUE(std::filesystem::exists(shared));   // another clip still names it
  EXPECT_TRUE(std::filesystem::exists(outside));  // not one of the program's image files
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

}  // namespace
}  // namespace clipstore
