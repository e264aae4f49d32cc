// Word lists for building dictionaries and for checking them: reading a UTF-8 list, one word a
// line, and making near misses of its words that the list does not hold.
#pragma once

#include <string>
#include <vector>

namespace adm_build {

// The non-empty lines of a UTF-8 file (a CR before the LF is dropped); throws
// std::runtime_error when the file cannot be read.
std::vector<std::string> ReadUtf8WordList(const std::string& path);

// Each word with one letter changed, inserted or dropped (in turn, at positions spread over the
// word), keeping only results that are not empty and not in `words`. Byte-wise: give the words
// in the encoding the results should have.
std::vector<std::string> NearMisses(const std::vector<std::string>& words);

}  // namespace adm_build
