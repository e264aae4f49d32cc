#include "util/kv_time_format.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/os/clock.h"

namespace kv_time_format_test {

class FixedClock : public os::ClockSource {
 public:
  FixedClock(int hour, int minute) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 9;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    now_ = std::chrono::system_clock::from_time_t(std::mktime(&local));
  }
  std::chrono::system_clock::time_point Now() const override { return now_; }
  std::uint32_t TickCountMs() const override { return 0; }

 private:
  std::chrono::system_clock::time_point now_;
};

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
    FixedClock clock(row.hour, row.minute);
    os::ScopedClockOverride use(clock);
    EXPECT_EQ(KV_ExpandTimeFormat(row.pattern), row.expected);
  }
}

TEST(ExpandTimeFormatTest, ALongResultIsNotCut) {
  FixedClock clock(9, 0);
  os::ScopedClockOverride use(clock);
  std::string pattern;
  for (int i = 0; i < 600; ++i) pattern += "%Y";
  EXPECT_EQ(KV_ExpandTimeFormat(pattern).size(), 2400u);
}

}  // namespace kv_time_format_test
