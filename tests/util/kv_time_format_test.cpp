#include "util/kv_time_format.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/os/clock.h"
#include "support/fixed_clock.h"

namespace kv_time_format_test {

using testing_support::FixedClock;

FixedClock ClockAt(int hour, int minute) {
  return FixedClock(testing_support::LocalMoment(2024, 3, 9, hour, minute));
}

TEST(ExpandTimeFormatTest, FillsFieldsAndTheTwelveHourClock) {
  struct Row {
    const char* name;
    int hour;
    int minute;
    const char* pattern;
    const char* expected;
  };
  const Row rows[] = {
      {"afternoon", 14, 5, "%H-%M-%l", "14-05-2"},
      {"half past midnight", 0, 30, "%l:%M", "12:30"},
      {"noon", 12, 0, "%l", "12"},
      {"date fields", 9, 0, "%Y%m%d_%l", "20240309_9"},
      {"no percent", 9, 0, "plain %", "plain %"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FixedClock clock = ClockAt(row.hour, row.minute);
    os::ScopedClockOverride use(clock);
    EXPECT_EQ(KV_ExpandTimeFormat(row.pattern), row.expected);
  }
}

TEST(ExpandTimeFormatTest, ALongResultIsNotCut) {
  FixedClock clock = ClockAt(9, 0);
  os::ScopedClockOverride use(clock);
  std::string pattern;
  for (int i = 0; i < 600; ++i) pattern += "%Y";
  EXPECT_EQ(KV_ExpandTimeFormat(pattern).size(), 2400u);
}

}  // namespace kv_time_format_test
