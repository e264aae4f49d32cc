// String search, replacement and trimming behind the query language's string functions. Texts
// are Windows-1252; positions are 1-based and 0 means "not found". Functions that write a
// destination buffer write the text and its terminator and throw std::out_of_range, writing
// nothing, when the buffer is too small for them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dbe {

// Removes the character from both ends of the buffer's null-terminated text, in place.
void TrimChars(std::span<std::uint8_t> buffer, char c);

// The first n characters (all when n exceeds the length, none when n <= 0).
void StrLeftChars(std::string_view source, std::int32_t n, std::span<std::uint8_t> dest);
// The last n characters (all when n exceeds the length, none when n <= 0).
void StrRightChars(std::string_view source, std::int32_t n, std::span<std::uint8_t> dest);
// The source n times, but at least once.
void StrRepeat(std::string_view source, std::int32_t n, std::span<std::uint8_t> dest);
// s n times; empty for n <= 0.
std::string ReplicateStr(std::string_view s, std::int32_t n);

// Position of the first occurrence; 0 when absent or when sub is empty.
std::int32_t StrPosition(std::string_view sub, std::string_view s);
// Non-overlapping occurrences, the search going on after each one found; 0 for an empty sub.
std::int32_t StrOccurrences(std::string_view sub, std::string_view s);
// Length of s once StrReplaceAll has replaced every occurrence of find.
std::int64_t StrReplacedLength(std::string_view find, std::string_view replace,
                               std::string_view s);
// s with every non-overlapping occurrence of find, scanning left to right, replaced; s
// unchanged when find is empty or equal to replace. dest needs StrReplacedLength + 1 bytes.
void StrReplaceAll(std::string_view find, std::string_view replace, std::string_view s,
                   std::span<std::uint8_t> dest);

// s without carriage returns and line feeds.
std::string RemoveLineBreaks(std::string_view s);
// Every doubled quote character made single (a run of k quotes keeps k - k div 2). quote '"'
// or '\'' undoubles that one; any other quote argument undoubles both.
std::string RemoveDoubledQuotes(char quote, std::string_view s);

}  // namespace dbe
