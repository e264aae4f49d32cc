// A filtered view stays exact while records change: the cursor's own appends, modifies and
// deletes update the bitmaps and the visible keys record by record, and a change by another
// cursor makes the filters evaluate again before the view is used.
#include <gtest/gtest.h>

#include "filter_fixture.h"

namespace dbe::testing {
namespace {

class FilterUpkeepTest : public OwnTableTest {
 protected:
  // Writes the row's parent and title over the visible record with its id.
  void Modify(const ClipRow& row) {
    std::vector<std::uint8_t> record = LocateById(cursor_, row.id, true);
    clip_rows::PutInt(cursor_, record, clip_rows::kParentId, row.parent);
    clip_rows::PutText(cursor_, record, clip_rows::kTitle, row.title);
    cursor_.ModifyRecord(record, true, false, false);
  }

  // A new row of the group in rows_, appended through the cursor.
  void AppendRow(TDataCursor& cursor, const std::string& title) {
    ClipRow added = rows_.front();
    added.id = static_cast<std::int32_t>(rows_.size()) + 1;
    added.parent = 3;
    added.title = title;
    clip_rows::Append(cursor, added);
    rows_.push_back(added);
  }

  void ExpectView(const char* step) {
    SCOPED_TRACE(step);
    const auto passes = [](const ClipRow& r) { return r.parent == 3 || r.title.starts_with("zz"); };
    const std::vector<std::int32_t> expected = Expected(passes, clip_rows::kByTitle);
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(cursor_.GetRecordCount(), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(Filters().FilteredCount(), static_cast<std::int32_t>(expected.size()));
  }
};

TEST_F(FilterUpkeepTest, OwnChangesKeepTheViewExact) {
  cursor_.SetIndexNumber(clip_rows::kByTitle);
  AddActive("ParentId = 3 OR Title LIKE 'zz%'");
  ExpectView("activated");

  AppendRow(cursor_, "middle");
  ExpectView("appended into the view");

  const std::int32_t leaving = Shown().at(1);
  RowById(leaving)->parent = 4;
  RowById(leaving)->title = "aaa";
  Modify(*RowById(leaving));
  ExpectView("modified out of the view");

  const std::int32_t staying = Shown().at(0);
  RowById(staying)->title = "zz top";
  Modify(*RowById(staying));
  ExpectView("modified, moved within the view");

  const std::int32_t deleted = Shown().back();
  std::vector<std::uint8_t> record = LocateById(cursor_, deleted, false);
  cursor_.DeleteRecord(record, false);
  std::erase_if(rows_, [deleted](const ClipRow& r) { return r.id == deleted; });
  ExpectView("deleted");
}

TEST_F(FilterUpkeepTest, ChangesByAnotherCursorAreSeen) {
  cursor_.SetIndexNumber(clip_rows::kByTitle);
  AddActive("ParentId = 3 OR Title LIKE 'zz%'");
  TDataCursor other(table_.directory);
  other.Open("Clips", false);
  AppendRow(other, "from elsewhere");
  ExpectView("appended by another cursor");

  std::vector<std::uint8_t> record(static_cast<std::size_t>(other.GetRecordSize()));
  other.SetToBegin();
  ASSERT_EQ(other.GetNextRecord(record), 0);
  record = other.CurrentRecord();
  ASSERT_EQ(other.GetCurrentRecord(record, true), 0);
  const std::int32_t id = clip_rows::IdOf(other, record);
  clip_rows::PutText(other, record, clip_rows::kTitle, "zz changed");
  other.ModifyRecord(record, true, false, false);
  RowById(id)->title = "zz changed";
  ExpectView("modified by another cursor");
}

}  // namespace
}  // namespace dbe::testing
