// The text placeholders that clip titles, paste templates, separators and tool command lines
// share: the current date and time, a custom strftime-style date, and the facts of the window that
// was active last; a plain replace-all with a count; and the \n and \t escapes. Texts are
// Windows-1252 bytes; every search is case-sensitive and byte-exact.
#pragma once

#include <string>

#include "capture/last_active_window.h"

namespace actions {

// Replaces every occurrence of search, resuming after each inserted replacement, so a
// replacement that holds the search text is never searched again. With delete_later only the
// first hit gets the replacement and every later hit is removed. Returns the number of hits; an
// empty search text finds nothing.
int ReplaceAllOccurrences(std::string& text, const std::string& search,
                          const std::string& replacement, bool delete_later);

// Expands, in this order, "%datetime%", "%date%", "%time%", "%customdate%" and the window
// placeholders "%windowtitle%", "%fullfilename%", "%filename%", "%description%", "%fileversion%",
// "%ActiveWindowInternalName%", "%ActiveWindowBrowserUrl%", "%company%", "%productname%",
// "%versionstring%" and "%nicename%", each on the result of the one before. The date and time
// use the class library's short date and long time formats at one moment; the custom date uses
// custom_date_format. A text shorter than 4 characters comes back unchanged.
std::string ExpandTextVariables(const std::string& text, bool delete_later,
                                const capture::LastActiveWindowInfo& window,
                                const std::string& custom_date_format);

// The current date in the short date format and the time in the long time format, taken at
// one moment, as "%date%" and "%time%" give them.
struct DateAndTimeTexts {
  std::string date;
  std::string time;
};
DateAndTimeTexts CurrentDateAndTimeTexts();

// The current local time in the custom date format of the options.
std::string GetCustomDateText(const std::string& custom_date_format);

// Every backslash-n becomes a LF (CR LF with crlf), then every backslash-t a TAB. Other
// backslash sequences, a doubled backslash among them, stay as they are.
std::string UnescapeNewlinesAndTabs(const std::string& text, bool crlf);

}  // namespace actions
