// A clip with a blob posted while its files cannot grow (the disk full, here a file-size limit):
// the post fails; the tables keep the clips they had and verify clean. Then, as the program
// does after its error box, the row is either cancelled and made again or left in insert and
// posted again: once there is room the clip stands whole, and the tables verify clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "clip_store_fixture.h"
#include "clipstore/disk_full.h"
#include "support/scoped_file_size_limit.h"

namespace clipstore {
namespace {

namespace fs = std::filesystem;

class FullDiskPostTest : public ClipStoreTest {
 protected:
  void PostClip(const std::string& title, const std::string& blob) {
    dbc::TLEDRATable& clips = Store().TableClips;
    clips.Append();
    clips.FieldByName("Title").SetAsString(title);
    clips.FieldByName("ParentId").SetAsInteger(4);
    for (const char* name : {"CreationDateTime", "ViewDateTime", "MarkDateTime", "DueDateTime",
                             "ModificationDateTime"}) {
      clips.FieldByName(name).SetAsDateTime(classlib::TDateTime(46000));
    }
    clips.FieldByName("ClipText").SetAsString(title + " text");
    clips.FieldByName("ClipBlob").SetAsString(blob);
    clips.Post();
  }
  std::uint64_t LargestTableFile() const {
    std::uint64_t largest = 0;
    for (const auto& entry : fs::directory_iterator(DatabaseFolder())) {
      largest = std::max<std::uint64_t>(largest, entry.file_size());
    }
    return largest;
  }
  // Both tables verified while closed, then opened again.
  void ExpectTablesVerifyClean() {
    Store().TableClips.SetActive(false);
    Store().TableGroups.SetActive(false);
    EXPECT_TRUE(Store().TableClips.VerifyTable());
    EXPECT_TRUE(Store().TableGroups.VerifyTable());
    Store().TableClips.SetActive(true);
    Store().TableGroups.SetActive(true);
  }
  // The current clip's blob, compared without printing 200,000 bytes.
  void ExpectBlob(const std::string& blob) {
    const std::string stored = Store().TableClips.FieldByName("ClipBlob").AsString();
    EXPECT_EQ(stored.size(), blob.size());
    EXPECT_TRUE(stored == blob);
  }
  static std::string Blob(std::size_t size, int seed) {
    std::string blob(size, '\0');
    for (std::size_t i = 0; i < size; ++i) blob[i] = static_cast<char>(seed + i * 7 + i / 509);
    return blob;
  }
};

TEST_F(FullDiskPostTest, AClipPostedWithoutRoomLeavesTablesThatVerifyClean) {
  Start();
  for (int i = 0; i < 3; ++i) PostClip("stored " + std::to_string(i), Blob(3000 + 500 * i, i));
  const struct {
    const char* name;
    std::uint64_t room;  // bytes past the largest table file that a write may reach
  } cases[] = {
      {"no file may grow", 0},
      {"room for a record, not for the blob", 2000},
      {"room for part of the blob", 40000},
  };
  std::vector<std::string> titles = Column(Store().TableClips, "Title");
  int number = 0;
  for (const bool cancelled : {true, false}) {
    for (const auto& row : cases) {
      SCOPED_TRACE(std::string(row.name) + (cancelled ? ", cancelled" : ", posted again"));
      const std::string title = "captured " + std::to_string(++number);
      const std::string blob = Blob(200000, number);
      bool failed = false;
      {
        testing_support::ScopedFileSizeLimit limit(LargestTableFile() + row.room);
        try {
          PostClip(title, blob);
        } catch (const std::exception& error) {
          failed = true;
          // What the program says: the disk is full, not that the table needs repair.
          EXPECT_TRUE(IsDiskFull(error)) << error.what();
        }
      }
      EXPECT_TRUE(failed);
      if (cancelled) {
        Store().TableClips.Cancel();
        EXPECT_EQ(Column(Store().TableClips, "Title"), titles);
        ExpectTablesVerifyClean();
        EXPECT_EQ(Column(Store().TableClips, "Title"), titles);
        PostClip(title, blob);
      } else {
        Store().TableClips.Post();
      }
      titles.push_back(title);
      ExpectBlob(blob);
      ExpectTablesVerifyClean();
      EXPECT_EQ(Column(Store().TableClips, "Title"), titles);
      Store().TableClips.Last();
      ExpectBlob(blob);
    }
  }
}

}  // namespace
}  // namespace clipstore
