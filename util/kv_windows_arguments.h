// Taking an argument text apart the way a Windows program's start-up code does, so command
// templates written for Windows keep their meaning when they become an argv here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Blanks and tabs outside double quotes separate arguments. A double quote switches quoting
// on and off; inside quotes, two double quotes give one literal quote. Backslashes are
// literal except before a double quote: 2n of them give n backslashes and the quote acts,
// 2n+1 give n backslashes and a literal quote. A pair of quotes alone gives an empty argument.
std::vector<std::string> KV_SplitWindowsArguments(std::string_view text);
