// The class library's message formatting: fills the "%s", "%d" and "%u" markers of a message
// pattern with the given texts in order ("%%" is one percent sign), and raises database errors.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace classlib {

// Markers without a text left are removed; extra texts are ignored.
std::string FormatMessageText(std::string_view pattern,
                              std::initializer_list<std::string_view> args = {});

// Raises EDatabaseError with the formatted message.
[[noreturn]] void DatabaseError(std::string_view pattern,
                                std::initializer_list<std::string_view> args = {});

}  // namespace classlib
