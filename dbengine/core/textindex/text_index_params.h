// The text index's parameters (stop words, space and include characters) as the index file
// keeps them: a byte stream over a chain of parameter pages (type 4) whose first page the index
// header records for the text index.
//
// Stream (little-endian), each item wholly on one page; an item that does not fit the rest of
// a page starts at the next page of the chain:
//   int32 stop-word count (not negative)
//   per word: int32 length n, n characters
//   int32 32, the 32-byte space set (character c: bit c % 8 of byte c / 8)
//   int32 32, the 32-byte include set
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/base/engine_strings.h"

namespace dbe {

class TIndexFile;

inline constexpr std::int32_t kCharSetBytes = 32;

struct TTextIndexParams {
  std::vector<std::string> StopWords;
  TCharSet SpaceChars;
  TCharSet IncludeChars;
  bool operator==(const TTextIndexParams&) const = default;
};

std::array<std::uint8_t, kCharSetBytes> EncodeCharSet(const TCharSet& set);
TCharSet DecodeCharSet(const std::uint8_t* bytes);

// The engine's defaults: its stop words (compared under the locale) and character sets.
TTextIndexParams DefaultTextIndexParams(std::uint32_t locale);

// Nothing when the index has no chain. A chain that cannot be right raises 8965: a page that
// is not a parameter page, a negative count or length, a length beyond a page, or more page
// changes than the file has pages.
std::optional<TTextIndexParams> ReadTextIndexParams(TIndexFile& file);
// Writes over the chain's pages, taking new ones as needed; a file without a chain gets one.
void WriteTextIndexParams(TIndexFile& file, const TTextIndexParams& params);

}  // namespace dbe
