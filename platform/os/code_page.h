// Windows-1252, the 8-bit code page of all of the program's text, and its conversion to the
// UTF-8 that Linux file names, the environment and the desktop speak.
//
// Outside text (file names, environment values, user folders, the program's path) may hold
// characters the code page lacks, or bytes that are not UTF-8 at all. Each of those is carried
// in the 8-bit text as a five-byte escape, so every such text survives the trip into the
// program and back:
//
//   offset  size  meaning
//   0       1     0x81, one of the code page's undefined bytes, which no real text holds
//   1       4     a value in base 36, most significant digit first, digits "0".."9" and
//                 "A".."Z" (decoded in either letter case, so case mapping leaves it intact)
//
//   value 0 .. 0x10FFFF           the code point of a character the code page cannot hold
//                                 (U+0081 itself only where a lone 0x81 would read as an escape)
//   value 0x110080 .. 0x1100FF    one byte (0x80..0xFF) that is not part of valid UTF-8
//
// Example: "Д" (U+0414 = 1044) is 0x81 "00T0". A five-byte sequence that does not hold one of
// these values is no escape; a lone 0x81 stands for U+0081 like the other undefined bytes
// (0x8D, 0x8F, 0x90, 0x9D), which map one-to-one to the C1 controls of the same number.
// The escape uses no blank, dot, quote, colon, percent sign or delimiter, so the path and text
// helpers split, join, trim and compare around it without changing it.
#pragma once

#include <string>
#include <string_view>

namespace os {

// The escape's first byte, and its length in bytes.
inline constexpr unsigned char kCp1252EscapeByte = 0x81;
inline constexpr std::size_t kCp1252EscapeBytes = 5;

// The bytes of the one character that begins at `pos` of 8-bit text: kCp1252EscapeBytes for an
// escape, else 1. Requires pos < text.size().
std::size_t Cp1252CharacterBytes(std::string_view text, std::size_t pos);

// The first max_chars characters of 8-bit text, an escape counting as one character.
std::string_view Cp1252Head(std::string_view text, std::size_t max_chars);

// The longest head of at most max_bytes bytes that cuts no escape in two.
std::string_view Cp1252HeadBytes(std::string_view text, std::size_t max_bytes);

// The number of characters of 8-bit text, an escape counting as one.
std::size_t Cp1252Length(std::string_view text);

// The text as the code page alone can hold it, for output that is plain Windows-1252 (files
// other programs read as such, typed keys): each escape becomes '?', as Utf8ToCp1252 gives.
std::string Cp1252WithoutEscapes(std::string_view text);

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);

// The Windows-1252 byte of a code point, or '?' when the code page has none.
char CodePointToCp1252(char32_t code_point);

// Escapes are restored: a character to its UTF-8 form, a carried byte to that byte.
std::string Cp1252ToUtf8(std::string_view text);

// For outside text that must come back unchanged (file names, the environment, user folders):
// what the code page cannot hold is escaped, so Cp1252ToUtf8 of the result gives back `text`
// byte for byte, whatever bytes it holds.
std::string Utf8ToCp1252Lossless(std::string_view text);

// UTF-16LE text (up to its first zero unit; an odd last byte is dropped) in the same lossless
// form; a lone surrogate, which no character is, becomes '?'.
std::string Utf16LeToCp1252Lossless(std::string_view bytes);

// 8-bit text as UTF-16LE (no terminator), escapes restored to their characters; a carried
// byte that is no character becomes U+FFFD.
std::string Cp1252ToUtf16Le(std::string_view text);

// For text whose own form carries the real text elsewhere (the clipboard's Unicode chunk) or
// is only shown (system messages): invalid UTF-8 sequences and characters outside the code
// page become '?'.
std::string Utf8ToCp1252(std::string_view text);

// Case mapping of the code page's letters, as the Windows ANSI functions do it
// (ß and µ have no upper-case form in the code page and stay).
unsigned char Cp1252ToUpper(unsigned char byte);
unsigned char Cp1252ToLower(unsigned char byte);
// Whether two texts are equal but for the letter case of the code page's letters.
bool Cp1252SameText(std::string_view a, std::string_view b);

}  // namespace os
