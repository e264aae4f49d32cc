// Splitting a text in place at a separator that stands outside double quotes. A double quote
// switches an inside-quotes state on and the next one off; the quotes stay in the pieces.
// Both pieces are trimmed as KV_Trim trims. Every function returns false only for an empty
// text (the out piece is then emptied); without a separator outside quotes the whole trimmed
// text goes to the out piece and text becomes empty.
#pragma once

#include <string>

// head := the part before the first separator outside quotes; text := the part after it.
bool KV_SplitAtChar(std::string& text, std::string& head, char separator);

// tail := the part after the last separator outside quotes; text := the part before it.
bool KV_SplitAtLastChar(std::string& text, std::string& tail, char separator);

// As KV_SplitAtChar with a separator of several characters; an empty separator never matches.
bool KV_SplitAtString(std::string& text, std::string& head, const std::string& separator);

namespace util {

// As KV_SplitAtLastChar at the last path delimiter outside quotes, '/' or '\'.
bool SplitAtLastDelimiter(std::string& text, std::string& tail);

}  // namespace util
