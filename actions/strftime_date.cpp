/*
 * Turns points in time and date-time values into text through strftime. FormatTimePoint breaks its
 * moment down in local time and FormatDateTimeStrftime reads its value as it stands; both then
 * pass a std::tm to FormatTmStrftime, which retries with a larger buffer while the output does not
 * fit. The field help is built separately from a constant table.
 */
#include "actions/strftime_date.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "actions/text_placeholders.h"
#include "platform/os/clock.h"

namespace actions {
namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDay = 25569;
constexpr double kSecondsPerDay = 86400;
// 0001-01-01 and 10000-01-01 as date-time values: the range the class library's dates cover.
constexpr double kFirstDay = -693593;
constexpr double kEndDay = 2958466;
// The original buffer held 254 bytes; output that needs more grows the buffer instead of being
// lost.
constexpr std::size_t kFirstBufferBytes = 254;
constexpr std::size_t kMaxBytesPerFormatByte = 64;

struct HelpLine {
  const char* field;
  const char* description;
};

constexpr char kHelpHeading[] =
    "Fields for use in custom date format (from strftime function in c library):";
// The space after each \x96 ends the escape; a hex digit directly behind it would be read as part
// of the same character.
constexpr HelpLine kHelpLines[] = {
    {"%a", "Abbreviated weekday name"},
    {"%A", "Full weekday name"},
    {"%b", "Abbreviated month name"},
    {"%B", "Full month name"},
    {"%c", "Date and time representation appropriate for locale"},
    {"%d", "Day of month as decimal number (01 \x96 31) [%e no leading 0]"},
    {"%H", "Hour in 24-hour format (00 \x96 23)"},
    {"%I", "Hour in 12-hour format (01 \x96 12)"},
    {"%j", "Day of year as decimal number (001 \x96 366)"},
    {"%m", "Month as decimal number (01 \x96 12)"},
    {"%M", "Minute as decimal number (00 \x96 59)"},
    {"%p", "Current locale's A.M./P.M. indicator for 12-hour clock"},
    {"%S", "Second as decimal number (00 \x96 59)"},
    {"%U", "Week of year as decimal number, with Sunday as first day of week (00 \x96 53)"},
    {"%w", "Weekday as decimal number (0 \x96 6; Sunday is 0)"},
    {"%W", "Week of year as decimal number, with Monday as first day of week (00 \x96 53)"},
    {"%x", "Date representation for current locale"},
    {"%X", "Time representation for current locale"},
    {"%y", "Year without century, as decimal number (00 \x96 99)"},
    {"%Y", "Year with century, as decimal number"},
    {"%z", "Time-zone name (%Z for abbreviation)"},
};

}  // namespace

std::string FormatCurrentTime(const std::string& format) { return FormatTimePoint(format, os::Now()); }

std::string FormatTimePoint(const std::string& format,
                            std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm fields{};
  if (localtime_r(&seconds, &fields) == nullptr) return "";
  return FormatTmStrftime(fields, format);
}

std::string FormatDateTimeStrftime(const std::string& format, classlib::TDateTime date_time) {
  // NaN makes both range comparisons false, so only the isfinite test keeps it away from the
  // rounding below. The upper bound itself is refused.
  if (!std::isfinite(date_time) || date_time < kFirstDay || date_time >= kEndDay) return "";
  // 25570.5 is 1.5 days after the epoch day, giving 129600 seconds, or 1970-01-02 12:00. Rounding
  // matters because most times of day are not exact binary fractions, and cutting off could lose a
  // second.
  const auto seconds =
      static_cast<std::time_t>(std::llround((date_time - kUnixEpochDay) * kSecondsPerDay));
  std::tm fields{};
  // The seconds were counted as if the value were UTC, so gmtime_r gives its own fields back;
  // localtime_r would shift them by the zone's offset.
  if (gmtime_r(&seconds, &fields) == nullptr) return "";
  std::string expanded = format;
  if (expanded.find("%e") != std::string::npos) {
    ReplaceAllOccurrences(expanded, "%e", std::to_string(fields.tm_mday), true);
  }
  return FormatTmStrftime(fields, expanded);
}

std::string FormatTmStrftime(const std::tm& fields, const std::string& format) {
  if (format.empty()) return "";
  // Bounds the growth, since strftime also returns 0 for output that is truly empty. For "%Y" the
  // limit is 254 + 2 * 64 = 382, so the buffer sizes tried are 254 and then 382.
  const std::size_t max_bytes = kFirstBufferBytes + format.size() * kMaxBytesPerFormatByte;
  std::vector<char> buffer(kFirstBufferBytes);
  while (true) {
    // The size includes the terminating zero, so the first buffer holds at most 253 characters of
    // output. On 0 the buffer's contents are unspecified, and the zero length keeps them out of
    // the result.
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), format.c_str(), &fields);
    // 0 is also the length of an output that is really empty; a larger buffer tells them apart.
    if (length > 0 || buffer.size() >= max_bytes) return std::string(buffer.data(), length);
    buffer.resize(std::min(buffer.size() * 4, max_bytes));
  }
}

std::string GetCustomDateFormatHelp() {
  std::string help = kHelpHeading;
  help += "\r\n";
  for (const auto& line : kHelpLines) {
    help += "  ";
    help += line.field;
    help += "\t ";
    help += line.description;
    help += "\r\n";
  }
  return help;
}

}  // namespace actions
