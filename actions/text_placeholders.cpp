/*
 * Replaces placeholders and escapes in byte texts. ExpandTextVariables gathers the current date
 * and time, the custom date and the window facts into an ordered table, then sends one working
 * copy through ReplaceAllOccurrences row by row. That method leaves the plain case to
 * KV_ReplaceAll and does the delete-later case itself.
 */
#include "actions/text_placeholders.h"

#include "actions/strftime_date.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/format_settings.h"
#include "util/kv_text.h"

namespace actions {
namespace {

// Texts shorter than this cannot hold a placeholder.
constexpr std::size_t kMinPlaceholderTextLength = 4;

}  // namespace

int ReplaceAllOccurrences(std::string& text, const std::string& search,
                          const std::string& replacement, bool delete_later) {
  if (!delete_later) return KV_ReplaceAll(text, search, replacement, false);
  const std::size_t first = search.empty() ? std::string::npos : text.find(search);
  if (first == std::string::npos) return 0;
  text.replace(first, search.size(), replacement);
  // Only the text behind the replacement is searched for later hits. With "x-x-x", search "x" and
  // replacement "xy", the text becomes "xy-x-x", the rest "-x-x" shrinks to "--", and the result
  // is "xy--" with 3 returned.
  const std::size_t after_first = first + replacement.size();
  std::string rest = text.substr(after_first);
  const int removed = KV_ReplaceAll(rest, search, "", false);
  text.replace(after_first, std::string::npos, rest);
  return 1 + removed;
}

DateAndTimeTexts CurrentDateAndTimeTexts() {
  // Read once for both texts: two readings around midnight could pair the old date with the new
  // time.
  const classlib::TDateTime now = classlib::Now();
  const classlib::TFormatSettings& settings = classlib::FormatSettings();
  return {classlib::FormatDateTime(settings.ShortDateFormat, now),
          classlib::FormatDateTime(settings.LongTimeFormat, now)};
}

std::string ExpandTextVariables(const std::string& text, bool delete_later,
                                const capture::LastActiveWindowInfo& window,
                                const std::string& custom_date_format) {
  if (text.size() < kMinPlaceholderTextLength) return text;
  const auto [date, time] = CurrentDateAndTimeTexts();

  // The order matters because values are expanded too: a window title holding "%company%" has it
  // replaced by a later row, while "%date%" in a title stays, its row being done.
  const std::pair<const char*, std::string> values[] = {
      {"%datetime%", date + " , " + time},
      {"%date%", date},
      {"%time%", time},
      {"%customdate%", GetCustomDateText(custom_date_format)},
      {"%windowtitle%", window.ActiveWindowTitle},
      {"%fullfilename%", window.ActiveAppPath},
      {"%filename%", window.ActiveAppFileName},
      {"%description%", window.ActiveAppDescription},
      {"%fileversion%", window.ActiveAppFileVersion},
      {"%ActiveWindowInternalName%", window.ActiveAppInternalName},
      {"%ActiveWindowBrowserUrl%", window.ActiveBrowserUrl},
      {"%company%", window.ActiveAppCompany},
      {"%productname%", window.ActiveAppProductName},
      {"%versionstring%", window.ActiveAppVersionString},
      {"%nicename%", window.ActiveAppNiceName},
  };
  std::string expanded = text;
  // delete_later counts per placeholder: "%date% %date% %time%" keeps the first date and the time.
  for (const auto& [placeholder, value] : values) {
    ReplaceAllOccurrences(expanded, placeholder, value, delete_later);
  }
  return expanded;
}

std::string GetCustomDateText(const std::string& custom_date_format) {
  return FormatCurrentTime(custom_date_format);
}

std::string UnescapeNewlinesAndTabs(const std::string& text, bool crlf) {
  std::string result = text;
  // Neither line ending holds a backslash, so the second pass cannot mistake inserted text for a
  // tab escape.
  ReplaceAllOccurrences(result, "\\n", crlf ? "\r\n" : "\n", false);
  ReplaceAllOccurrences(result, "\\t", "\t", false);
  return result;
}

}  // namespace actions
