/*
 * Builds an English date line from a local moment: name tables give the day and month words,
 * zero-padded numbers fill in the rest, and a 12-hour time may follow. Kvb_NowAsText reads the
 * clock once, so the date and the time come from the same moment.
 */
#include "util/kv_now_text.h"

#include <array>

#include "platform/os/clock.h"
#include "util/kv_convert.h"

namespace {

constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The short forms are the first three letters of the long ones.
std::string Name(const char* full, bool longForm) {
  // Reading three characters needs names at least that long; "May" just fits.
  return longForm ? std::string(full) : std::string(full, 3);
}

}  // namespace

namespace util {

std::string DateText(const os::LocalDateTime& moment, bool longForm, bool withTime) {
  // Sunday counts as 0; the remainder keeps the index inside the table.
  const auto day = static_cast<std::size_t>(moment.day_of_week) % kDayNames.size();
  // Months count from 1: 1 gives 12 % 12 = 0, January, and 12 gives 23 % 12 = 11, December.
  const auto month = static_cast<std::size_t>(moment.month + 11) % kMonthNames.size();
  std::string text = Name(kDayNames[day], longForm) + " " + Name(kMonthNames[month], longForm) +
                     " " + KV_IntToZeroPadded(moment.day, 2) + ", " +
                     KV_IntToZeroPadded(moment.year, 4);
  if (withTime) {
    // 12-hour clock: midnight and noon read 12.
    const int hour12 = moment.hour % 12 == 0 ? 12 : moment.hour % 12;
    // Hour 0 reads 12 and "am", hour 12 reads 12 and "pm", hour 15 reads 03 and "pm".
    text += " at " + KV_IntToZeroPadded(hour12, 2) + ":" + KV_IntToZeroPadded(moment.minute, 2) +
            (moment.hour < 12 ? "am" : "pm");
  }
  return text;
}

}  // namespace util

std::string Kvb_NowAsText(bool longForm, bool withTime) {
  return util::DateText(os::LocalNow(), longForm, withTime);
}
