// Replacing a filter by a narrower one: the new filter tests only the records the old one
// passed, every record when the caller makes no such promise, and rows written since the old
// build, by this cursor or another, are found.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filter_fixture.h"

namespace dbe::testing {
namespace {

bool TextHolds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class NarrowingFilterTest : public OwnTableTest {
 protected:
  // The filter of the text, added and put in the place of old.
  TFilter& Replace(TFilter& old, const std::string& text, bool narrows) {
    TFilter& added =
        Filters().AddFilter(nullptr, text, nullptr, nullptr, false, true, false, false);
    Filters().ReplaceFilter(&old, added, narrows);
    EXPECT_EQ(Filters().FilterCount(), 1);
    EXPECT_TRUE(added.Active());
    return added;
  }

  void AppendRow(TDataCursor& cursor, const std::string& text) {
    ClipRow added = rows_.front();
    added.id = static_cast<std::int32_t>(rows_.size()) + 1;
    added.text = text;
    clip_rows::Append(cursor, added);
    rows_.push_back(added);
  }
};

TEST_F(NarrowingFilterTest, ANarrowerFilterShowsWhatAFullBuildShows) {
  const struct {
    const char* name;
    std::string wider;
    std::string narrower;
    std::function<bool(const ClipRow&)> passes;
  } cases[] = {
      {"a longer word", "ClipText LIKE '%ta%'", "ClipText LIKE '%eta%'",
       [](const ClipRow& row) { return TextHolds(row.text, "eta"); }},
      {"one part of an OR kept", "ParentId = 3 OR ClipText LIKE '%mail%'", "ParentId = 3",
       [](const ClipRow& row) { return row.parent == 3; }},
      {"a shorter negated word", "NOT (ClipText LIKE '%alpha%')", "NOT (ClipText LIKE '%al%')",
       [](const ClipRow& row) { return !TextHolds(row.text, "al"); }},
      {"a word added to a group", "ParentId = 4",
       "ParentId = 4 AND ClipText LIKE '%copy%'",
       [](const ClipRow& row) { return row.parent == 4 && TextHolds(row.text, "copy"); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TFilter& wider = AddActive(row.wider);
    Replace(wider, row.narrower, true);
    EXPECT_EQ(Shown(), Expected(row.passes, 0));
    Filters().DropFilter(nullptr);
  }
}

// A narrower filter that is not one shows whether the old records alone were tested.
TEST_F(NarrowingFilterTest, OnlyTheOldRecordsAreTestedWhileTheTableIsUnchanged) {
  const auto both = [](const ClipRow& row) {
    return TextHolds(row.text, "alpha") && TextHolds(row.text, "beta");
  };
  const auto beta = [](const ClipRow& row) { return TextHolds(row.text, "beta"); };
  ASSERT_NE(Expected(both, 0), Expected(beta, 0));

  Replace(AddActive("ClipText LIKE '%alpha%'"), "ClipText LIKE '%beta%'", true);
  EXPECT_EQ(Shown(), Expected(both, 0));
  Filters().DropFilter(nullptr);

  // Without the promise every record is tested.
  Replace(AddActive("ClipText LIKE '%alpha%'"), "ClipText LIKE '%beta%'", false);
  EXPECT_EQ(Shown(), Expected(beta, 0));
  Filters().DropFilter(nullptr);
}

// Rows written since the old filter was built are found: a row added that passes, by this
// cursor or another, and a row another cursor changed so that it passes now.
TEST_F(NarrowingFilterTest, RowsWrittenSinceTheOldBuildAreFound) {
  const auto both = [](const ClipRow& row) {
    return TextHolds(row.text, "alpha") && TextHolds(row.text, "beta");
  };
  for (const bool other_writes : {false, true}) {
    SCOPED_TRACE(other_writes ? "another cursor wrote" : "this cursor wrote");
    TFilter& wider = AddActive("ClipText LIKE '%alpha%'");
    TDataCursor other(table_.directory);
    other.Open("Clips", false);
    TDataCursor& writer = other_writes ? other : cursor_;
    AppendRow(writer, "alpha beta added");

    // The first row without alpha gets it (this cursor's filter hides that row from it).
    const auto missing = std::find_if(rows_.begin(), rows_.end(), [](const ClipRow& row) {
      return !TextHolds(row.text, "alpha");
    });
    ASSERT_NE(missing, rows_.end());
    std::vector<std::uint8_t> record(static_cast<std::size_t>(other.GetRecordSize()));
    other.SetIndexNumber(0);
    other.SetToBegin();
    bool found = false;
    while (!found && other.GetNextRecord(record) == 0) {
      found = clip_rows::IdOf(other, record) == missing->id;
    }
    ASSERT_TRUE(found);
    record = other.CurrentRecord();
    ASSERT_EQ(other.GetCurrentRecord(record, true), 0);
    missing->text = "alpha beta changed";
    clip_rows::PutText(other, record, clip_rows::kClipText, missing->text);
    other.ModifyRecord(record, true, false, false);

    Replace(wider, "ClipText LIKE '%alpha%' AND ClipText LIKE '%beta%'", true);
    EXPECT_EQ(Shown(), Expected(both, 0));
    Filters().DropFilter(nullptr);
  }
}

}  // namespace
}  // namespace dbe::testing
