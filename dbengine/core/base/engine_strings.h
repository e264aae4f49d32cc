// The engine's string functions on Windows-1252 text. Positions are 1-based and 0 means
// "not found", as everywhere in the engine.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbe {

// A set of 8-bit characters: bit n for character n (stored as 32 bytes where it is stored).
using TCharSet = std::bitset<256>;

// Prefixes the character until the text has the length; a longer text stays as it is.
std::string PadLeftStr(std::string_view text, std::int32_t length, char fill);

// The first / last n characters (all of them when n exceeds the length, none when n <= 0).
std::string HeadStr(std::string_view text, std::int32_t n);
std::string TailStr(std::string_view text, std::int32_t n);

// The substring from a 1-based start; a start before 1 counts as 1, and the count is cut at the
// end of the text.
std::string CopyStr(std::string_view text, std::int32_t start, std::int32_t count);

// 1-based position of the first / last occurrence; 0 when absent or when sub is empty.
std::int32_t PosStr(std::string_view sub, std::string_view text);
std::int32_t LastPosStr(std::string_view sub, std::string_view text);

// item := the text before the first delimiter, text := the text after it; without a delimiter
// the whole text becomes the item and the text becomes empty.
void SplitFirst(std::string& text, std::string_view delimiter, std::string& item);

// Clears the list, then adds the items of SplitFirst until the text is used up (so a trailing
// delimiter adds no empty item).
void SplitToStrings(std::string text, std::string_view delimiter, std::vector<std::string>& list);

TCharSet StrToCharSet(std::string_view text);
// The characters 1..255 of the set in ascending order (character 0 cannot be in a text).
std::string CharSetToStr(const TCharSet& set);

// Blanks (every character up to the space) removed from both ends.
std::string TrimBlanks(std::string_view text);
std::string_view TrimmedBlanks(std::string_view text);

// A copy with every from character changed to to.
std::string ReplacedChar(std::string_view text, char from, char to);

// A copy with the ASCII letters a..z raised; every other byte stays.
std::string UpperAscii(std::string_view text);

// A name of a field or index starts with a letter, "_" or a character from 128 to 254; letter
// case is folded for ASCII letters only, as everywhere names are compared.
bool HasValidFirstCharacter(std::string_view name);

// Remove every occurrence of the character from the end / start of a null-terminated text,
// in place.
void TrimTrailingChars(char* text, char c);
void TrimLeadingChars(char* text, char c);

// Bits 0..31 of a 32-bit set; other bit numbers test false and change nothing.
bool BitIsSet(std::uint32_t set, std::int32_t bit);
void SetBit(std::uint32_t& set, std::int32_t bit, bool on);

// The text as an SQL string literal; a control character leaves the literal and is written as
// #code, so a carriage return reads '...'+#13+'...'.
std::string QuotedSQLStr(std::string_view text);

// The next value of a change counter: 2147483647 is followed by 1.
std::int32_t IncrementWrapped(std::int32_t n);

}  // namespace dbe
