// Tool command lines whose macros are filled in per argument: the template is split by the
// Windows quoting rules first and each argument is quoted again after its macros are expanded,
// so a clip text with blanks and quotes stays one argument.
#pragma once

#include <functional>
#include <string>

namespace formatting {

// The argument quoted so that the Windows splitting rules give it back exactly.
std::string QuoteWindowsArgument(const std::string& argument);

// Splits the template, expands each argument, quotes each and joins them with blanks.
std::string ExpandArgumentsOneByOne(const std::string& arguments,
                                    const std::function<std::string(const std::string&)>& expand);

}  // namespace formatting
