/*
 * Checks the clock, GUID and system queries. Clock values come from a fixed clock and are exact;
 * the rest depends on the machine, so only form and limits are checked.
 */
#include "dbengine/core/files/os_queries.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>

#include "platform/os/clock.h"
#include "support/fixed_clock.h"

namespace dbe {
namespace {

TEST(OsQueries, ClockValues) {
  // 2000-01-01 12:00:00 UTC
  testing_support::FixedClock clock(testing_support::UnixMoment(946728000), 0xFFFFFFF0u);
  os::ScopedClockOverride use(clock);
  // Days since 30 December 1899, with noon as half a day.
  EXPECT_DOUBLE_EQ(NowUTC(), 36526.5);
  EXPECT_EQ(GetTicks(), 0xFFFFFFF0u);
  // The tick counter wraps at 32 bits: 16 ticks up to zero and 16 after it make 0x20.
  EXPECT_EQ(TicksBetween(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST(OsQueries, GuidTextForm) {
  const std::string guid = NewGuidStr();
  // Two braces, 32 digits and four hyphens.
  ASSERT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), '{');
  EXPECT_EQ(guid.back(), '}');
  for (std::size_t i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      EXPECT_EQ(guid[i], '-');
    } else {
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(guid[i])) && !std::islower(guid[i]));
    }
  }
  EXPECT_NE(NewGuidStr(), guid);
}

TEST(OsQueries, SystemFacts) {
  EXPECT_EQ(GetTempDirectory().back(), '/');
  EXPECT_LE(GetComputerNameStr().size(), 15u);
  EXPECT_GT(GetProcessID(), 0u);
  EXPECT_NE(GetOSPlatform(), kWindows9xPlatform);
  EXPECT_GT(GetOSVersionNumber(), 0);
  EXPECT_FALSE(GetCurrentDirectoryStr().empty());
}

}  // namespace
}  // namespace dbe
