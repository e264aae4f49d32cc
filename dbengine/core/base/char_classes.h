// The engine's classes of 8-bit characters: identifiers of its SQL and the default word
// separators of its text indexes.
#pragma once

namespace dbe {

// Letters, '_' and the characters 128..254 (255 is left out).
constexpr bool IsIdentifierStartChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == '_' ||
         (code >= 128 && code <= 254);
}

constexpr bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsIdentifierChar(char c) { return IsIdentifierStartChar(c) || IsDigitChar(c); }

// '!', '$' and '@'.
constexpr bool IsIdentifierSymbolChar(char c) { return c == '!' || c == '$' || c == '@'; }

// Punctuation that separates words; with the characters 1..32 it forms the default word
// separators of a text index.
constexpr bool IsSpaceSymbolChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (code >= 42 && code <= 47) || (code >= 58 && code <= 62) || code == 92 || code == 96;
}

}  // namespace dbe
