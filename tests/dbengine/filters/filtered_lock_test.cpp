// Locking the record a step through a filtered view reached, on a shared table: the lock
// refuses (8708) only a record that another cursor changed or deleted after the step, and a
// step that went past either end of the view leaves nothing to lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/engine_error.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

class FilteredLockTest : public OwnTableTest {
 protected:
  static constexpr std::int32_t kGroup = 7;

  std::vector<std::int32_t> GroupIds(std::int32_t index_number) const {
    return Expected([](const ClipRow& row) { return row.parent == kGroup; }, index_number);
  }

  // The first record of the group, by a filter the group index answers.
  std::vector<std::uint8_t> StepToFirstOfGroup(std::int32_t index_number) {
    Filters().DropFilter(nullptr);
    cursor_.SetIndexNumber(index_number);
    AddActive("ParentId = " + std::to_string(kGroup));
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    EXPECT_EQ(cursor_.GetNextRecord(record), 0);
    EXPECT_EQ(clip_rows::IdOf(cursor_, record), GroupIds(index_number).front());
    return record;
  }

  // The code GetCurrentRecord for an edit returns or raises.
  std::int32_t LockCodeOf(std::vector<std::uint8_t>& record) {
    try {
      return cursor_.GetCurrentRecord(record, true);
    } catch (const ELEDRAEngineError& error) {
      return error.ErrorCode();
    }
  }

  void SetTitle(TDataCursor& cursor, std::int32_t id, const std::string& title) {
    std::vector<std::uint8_t> record = LocateById(cursor, id, true);
    clip_rows::PutText(cursor, record, clip_rows::kTitle, title);
    cursor.ModifyRecord(record, true, false, false);
  }

  std::string TitleOf(std::int32_t id) {
    Filters().DropFilter(nullptr);
    cursor_.SetIndexNumber(0);
    const std::vector<std::uint8_t> record = LocateById(cursor_, id, false);
    std::vector<std::uint8_t> title(61, 0);
    cursor_.GetField(clip_rows::kTitle, record, title);
    return reinterpret_cast<const char*>(title.data());
  }
};

TEST_F(FilteredLockTest, AStepThenALockWritesTheRecord) {
  for (const std::int32_t index_number : {0, clip_rows::kByParent, clip_rows::kByTitle}) {
    SCOPED_TRACE(index_number);
    std::vector<std::uint8_t> record = StepToFirstOfGroup(index_number);
    const std::int32_t id = clip_rows::IdOf(cursor_, record);
    ASSERT_EQ(LockCodeOf(record), 0);
    const std::string title = "locked after a step " + std::to_string(index_number);
    clip_rows::PutText(cursor_, record, clip_rows::kTitle, title);
    cursor_.ModifyRecord(record, true, false, false);
    RowById(id)->title = title;
    EXPECT_EQ(TitleOf(id), title);
  }
}

// At either end the cursor still knows the record next to it, but the caller was given none:
// the edit returns the end's code and leaves that record unlocked for other cursors.
TEST_F(FilteredLockTest, AStepPastAnEndLocksNothing) {
  struct Case {
    const char* name;
    bool forward;
    TErrorCode code;
  };
  for (const Case& each : {Case{"past the last", true, TDataCursor::kAtEnd},
                           Case{"before the first", false, TDataCursor::kAtBeginning}}) {
    SCOPED_TRACE(each.name);
    StepToFirstOfGroup(clip_rows::kByParent);
    const std::vector<std::int32_t> ids = GroupIds(clip_rows::kByParent);
    const std::int32_t end_id = each.forward ? ids.back() : ids.front();
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    if (each.forward) {
      cursor_.SetToEnd();
      ASSERT_EQ(cursor_.GetPriorRecord(record), 0);
      ASSERT_EQ(cursor_.GetNextRecord(record), TDataCursor::kAtEnd);
    } else {
      ASSERT_EQ(cursor_.GetPriorRecord(record), TDataCursor::kAtBeginning);
    }
    EXPECT_EQ(LockCodeOf(record), each.code);

    TDataCursor other(table_.directory);
    other.Open("Clips", false);
    SetTitle(other, end_id, "written by another cursor");
    EXPECT_EQ(TitleOf(end_id), "written by another cursor");
    RowById(end_id)->title = "written by another cursor";
  }
}

TEST_F(FilteredLockTest, AWriteOfAnotherCursorAfterTheStepStopsTheLock) {
  struct Case {
    const char* name;
    bool remove;
  };
  for (const Case& each : {Case{"modified", false}, Case{"deleted", true}}) {
    SCOPED_TRACE(each.name);
    std::vector<std::uint8_t> record = StepToFirstOfGroup(clip_rows::kByParent);
    const std::int32_t id = clip_rows::IdOf(cursor_, record);
    {
      TDataCursor other(table_.directory);
      other.Open("Clips", false);
      if (each.remove) {
        std::vector<std::uint8_t> theirs = LocateById(other, id, false);
        other.DeleteRecord(theirs, false);
        std::erase_if(rows_, [id](const ClipRow& row) { return row.id == id; });
      } else {
        SetTitle(other, id, "changed elsewhere");
        RowById(id)->title = "changed elsewhere";
      }
    }
    EXPECT_EQ(LockCodeOf(record), LEDRA_KEYORRECDELETED);
    // The refused lock was given back: this cursor can edit the record once it reads it anew.
    if (!each.remove) {
      SetTitle(cursor_, id, "changed here");
      RowById(id)->title = "changed here";
      EXPECT_EQ(TitleOf(id), "changed here");
    }
  }
}

}  // namespace
}  // namespace dbe::testing
