// A filtered view whose key list is found as navigation reads it: a count and the first rows
// leave the rest of the index unwalked, and moves to either end, record numbers, bookmarks and
// the writes of the cursor and of another cursor, made while only part of the list is found,
// give what a list found whole gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "filter_fixture.h"

namespace dbe::testing {
namespace {

// Enough rows for the title index to span many leaves.
struct OwnedWideTable {
  std::unique_ptr<ClipTable> owned = std::make_unique<ClipTable>(600, false);
};

class FoundKeyListTest : private OwnedWideTable, public FilterTest {
 protected:
  static constexpr std::int32_t kGroup = 3;

  FoundKeyListTest() : FilterTest(*owned) {}

  // The group in title order, its list found only as far as its first record.
  void ShowGroup() {
    Filters().DropFilter(nullptr);
    cursor_.SetIndexNumber(clip_rows::kByTitle);
    AddActive("ParentId = " + std::to_string(kGroup));
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    ASSERT_EQ(cursor_.GetNextRecord(record), 0);
    EXPECT_EQ(clip_rows::IdOf(cursor_, record), ExpectedIds().front());
    ASSERT_FALSE(Filters().VisibleKeys(clip_rows::kByTitle)->Complete());
  }

  std::vector<std::int32_t> ExpectedIds() const {
    return Expected([](const ClipRow& row) { return row.parent == kGroup; }, clip_rows::kByTitle);
  }

  // own: the cursor made the write, so its count follows before any read; another cursor's
  // write is seen once the cursor reads.
  void ExpectView(bool own) {
    const std::vector<std::int32_t> expected = ExpectedIds();
    const auto count = static_cast<std::int32_t>(expected.size());
    if (own) {
      EXPECT_EQ(cursor_.GetRecordCount(), count);
    }
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(cursor_.GetRecordCount(), count);
    EXPECT_EQ(Filters().FilteredCount(), static_cast<std::int32_t>(expected.size()));
  }

  std::int32_t CurrentId() { return clip_rows::IdOf(cursor_, cursor_.CurrentRecord()); }

  // Writes the row's parent and title over its record, which the cursor's view shows.
  void ModifyCurrent(const ClipRow& row) {
    std::vector<std::uint8_t> record = LocateById(cursor_, row.id, true);
    clip_rows::PutInt(cursor_, record, clip_rows::kParentId, row.parent);
    clip_rows::PutText(cursor_, record, clip_rows::kTitle, row.title);
    cursor_.ModifyRecord(record, true, false, false);
  }

  void AppendRow(TDataCursor& cursor, std::int32_t parent, const std::string& title) {
    ClipRow added = rows_.front();
    // The table numbers past every id it gave, deleted ones included.
    added.id = ++last_id_;
    added.parent = parent;
    added.title = title;
    clip_rows::Append(cursor, added);
    rows_.push_back(added);
  }

  std::int32_t last_id_ = static_cast<std::int32_t>(rows_.size());
};

TEST_F(FoundKeyListTest, CountsAndMovesMatchTheWholeList) {
  ShowGroup();
  const std::vector<std::int32_t> expected = ExpectedIds();
  const auto count = static_cast<std::int32_t>(expected.size());
  ASSERT_GT(count, 3);
  EXPECT_EQ(cursor_.GetRecordCount(), count);
  EXPECT_EQ(cursor_.GetRecordNumber(), 1);

  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  ASSERT_EQ(cursor_.GetNextRecord(record), 0);
  ASSERT_EQ(cursor_.GetNextRecord(record), 0);
  EXPECT_EQ(CurrentId(), expected[2]);
  EXPECT_EQ(cursor_.GetRecordNumber(), 3);
  std::vector<std::uint8_t> bookmark(static_cast<std::size_t>(cursor_.GetKeySize()));
  cursor_.GetBookmark(bookmark);

  cursor_.SetToEnd();
  ASSERT_EQ(cursor_.GetPriorRecord(record), 0);
  EXPECT_EQ(CurrentId(), expected.back());
  EXPECT_EQ(cursor_.GetRecordNumber(), count);

  // A bookmark taken in one build finds its record in a fresh list found only in part.
  ShowGroup();
  ASSERT_TRUE(cursor_.SetToBookmark(bookmark, false));
  EXPECT_EQ(CurrentId(), expected[2]);
  EXPECT_EQ(cursor_.GetRecordNumber(), 3);
  ShowGroup();
  cursor_.SetToRecordNumber(count - 1);
  EXPECT_EQ(CurrentId(), expected[static_cast<std::size_t>(count - 2)]);
  EXPECT_EQ(Shown(), expected);
  EXPECT_TRUE(Filters().VisibleKeys(clip_rows::kByTitle)->Complete());
}

TEST_F(FoundKeyListTest, WritesWhileThePartIsFoundKeepTheViewExact) {
  struct Step {
    const char* name;
    bool own;
    std::function<void()> write;
  };
  const Step steps[] = {
      {"the first moved behind it", true,
       [&] {
         ClipRow& row = *RowById(CurrentId());
         row.title = "zzzz moved";
         ModifyCurrent(row);
       }},
      {"the first moved out of the group", true,
       [&] {
         ClipRow& row = *RowById(CurrentId());
         row.parent = kGroup + 1;
         ModifyCurrent(row);
       }},
      {"the first deleted", true,
       [&] {
         const std::int32_t id = CurrentId();
         std::vector<std::uint8_t> record = cursor_.CurrentRecord();
         cursor_.DeleteRecord(record, false);
         std::erase_if(rows_, [id](const ClipRow& r) { return r.id == id; });
       }},
      {"appended behind the part found", true, [&] { AppendRow(cursor_, kGroup, "zzzz last"); }},
      {"appended before it", true, [&] { AppendRow(cursor_, kGroup, "0000 first"); }},
      {"appended by another cursor", false,
       [&] {
         TDataCursor other(table_.directory);
         other.Open("Clips", false);
         AppendRow(other, kGroup, "zzzz elsewhere");
       }},
      {"moved into the group by another cursor", false,
       [&] {
         TDataCursor other(table_.directory);
         other.Open("Clips", false);
         const auto outside = std::find_if(rows_.begin(), rows_.end(), [](const ClipRow& r) {
           return r.parent == kGroup + 2 && r.title < "m";
         });
         ASSERT_NE(outside, rows_.end());
         std::vector<std::uint8_t> record = LocateById(other, outside->id, true);
         clip_rows::PutInt(other, record, clip_rows::kParentId, kGroup);
         other.ModifyRecord(record, true, false, false);
         outside->parent = kGroup;
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ShowGroup();
    ASSERT_NO_THROW(step.write());
    ExpectView(step.own);
  }
}

}  // namespace
}  // namespace dbe::testing
