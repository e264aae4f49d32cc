// The settings storage's value grammar (ini_file.h lists it): a property value to the text of
// its INI line and back. Decoding is told the kind it expects and gives nothing for a value
// that does not fit it, so a damaged entry leaves its property alone. Locale-independent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/classlib/property_value.h"

namespace classlib {

std::string EncodeIniValue(const TPropertyValue& value);
// `like` gives the kind expected (its own value does not matter).
std::optional<TPropertyValue> DecodeIniValue(std::string_view stored, const TPropertyValue& like);

// A line or value without its leading and trailing blanks and tabs.
std::string_view TrimIniBlanks(std::string_view text);

// The text rules alone.
std::string EncodeIniText(std::string_view text);
// Nothing for a text: form with a broken "$" escape.
std::optional<std::string> DecodeIniText(std::string_view stored);

// A memo's lines as one text (each line and CR LF) and back (lines end at CR LF, CR or LF).
std::string JoinLines(const TStringLines& lines);
TStringLines SplitLines(std::string_view text);

}  // namespace classlib
