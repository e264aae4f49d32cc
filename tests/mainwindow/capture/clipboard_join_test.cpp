// The join rule on its own: which change notices are scheduled as captures and when the
// clipboard still holds what it held before the watch began.
#include <gtest/gtest.h>

#include <cstdint>

#include "mainwindow/capture/clipboard_join.h"

namespace mainwindow {
namespace {

constexpr desktop::ClipboardChange kSetBefore{.SetBeforeWatching = true};
constexpr desktop::ClipboardChange kCopiedSince{.SetBeforeWatching = false};

TEST(ClipboardJoinTest, ANoticeOfWhatWasThereBeforeIsScheduledOnlyAfter100Ms) {
  const struct {
    const char* name;
    bool reset;  // else a join for a new source window
    desktop::ClipboardChange change;
    std::uint32_t after_join_ms;
    bool scheduled;
    bool holds_what_was_there;
  } rows[] = {
      {"reset, the join's own notice", true, kSetBefore, 0, false, true},
      {"reset, set before, at 99 ms", true, kSetBefore, 99, false, true},
      {"reset, set before, at 100 ms", true, kSetBefore, 100, true, true},
      {"reset, copied since, at once", true, kCopiedSince, 0, true, false},
      {"new window, the join's own notice", false, kSetBefore, 0, false, false},
      {"new window, set before, at 100 ms", false, kSetBefore, 100, true, false},
      {"new window, copied since, at once", false, kCopiedSince, 0, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The tick count wraps: differences still count.
    const std::uint32_t joined_at = 0xFFFFFFF0u;
    ClipboardJoin join;
    if (row.reset) {
      join.Reset(joined_at);
    } else {
      join.Rejoined(joined_at);
    }
    EXPECT_EQ(join.TakeNotice(row.change, joined_at + row.after_join_ms), row.scheduled);
    EXPECT_EQ(join.HoldsWhatWasThereBefore(), row.holds_what_was_there);
  }
}

TEST(ClipboardJoinTest, OnlyTheNextResetPassesOverWhatTheClipboardHoldsAgain) {
  ClipboardJoin join;
  join.Reset(1000);
  EXPECT_TRUE(join.TakeNotice(kCopiedSince, 1010));
  EXPECT_FALSE(join.HoldsWhatWasThereBefore());
  join.Rejoined(5000);
  EXPECT_FALSE(join.TakeNotice(kSetBefore, 5010));
  EXPECT_FALSE(join.HoldsWhatWasThereBefore());
  join.Reset(9000);
  EXPECT_TRUE(join.HoldsWhatWasThereBefore());
}

}  // namespace
}  // namespace mainwindow
