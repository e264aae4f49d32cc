// Word lists for building dictionaries and for checking them: reading a UTF-8 list, one word a
// line, and making near misses of its words that the list does not hold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace adm_build {

// The non-empty lines of a UTF-8 file (a CR before the LF is dropped); throws
// std::runtime_error when the file cannot be read.
std::vector<std::string> ReadUtf8WordList(const std::string& path);

// Each word with one letter changed, inserted or dropped (in turn, at positions spread over the
// word), keeping only results that are not empty and not in `words`. Byte-wise: give the words
// in the encoding the results should have.
std::vector<std::string> NearMisses(const std::vector<std::string>& words);

// Up to `count` (misspelling, word) pairs: words of 4 to 10 lower-case ASCII letters drawn at
// random from `words` with `seed`, each with two letters swapped, one dropped, changed or
// inserted (in turn), keeping only misspellings `is_word` rejects. The same seed gives the same
// pairs, so measured rates can be compared between runs.
std::vector<std::pair<std::string, std::string>> SingleEditMisspellings(
    const std::vector<std::string>& words, const std::function<bool(const std::string&)>& is_word,
    std::size_t count, std::uint32_t seed);

}  // namespace adm_build
