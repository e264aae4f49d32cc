// Windows-1252, the 8-bit code page of all of the program's text, and its conversion to the
// UTF-8 that Linux file names, the environment and the desktop speak. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map one-to-one to U+0081 and so
// on, so every byte string survives a round trip.
#pragma once

#include <string>
#include <string_view>

namespace os {

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);

// The Windows-1252 byte of a code point, or '?' when the code page has none.
char CodePointToCp1252(char32_t code_point);

std::string Cp1252ToUtf8(std::string_view text);

// Invalid UTF-8 sequences and characters outside the code page become '?'.
std::string Utf8ToCp1252(std::string_view text);

// Case mapping of the code page's letters, as the Windows ANSI functions do it
// (ß and µ have no upper-case form in the code page and stay).
unsigned char Cp1252ToUpper(unsigned char byte);
unsigned char Cp1252ToLower(unsigned char byte);

}  // namespace os
