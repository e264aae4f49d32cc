// Fuzz steps over the two readers of stored and outside data in capture: the clip blob's
// binary reader and the format rules' text reader. Shared by the libFuzzer entry points and the
// fixed-seed GoogleTest runs. Each returns false when an invariant breaks (the fuzzer aborts).
#pragma once

#include <cstddef>
#include <cstdint>

namespace capture::testing {

// Loads the bytes as a binary blob: a failure must be one of the blob's own errors, with its
// text; a success must write a blob that loads again and writes the same bytes, and the
// reports and queries must run over whatever was read.
bool FuzzClipBlobReaderOnce(const std::uint8_t* data, std::size_t size);

// Reads the bytes as rule text and evaluates every rule against a few chunks; a text without
// double quotes (and no value ending in a bar) must write a text that reads back to the same
// rules.
bool FuzzRuleTextReaderOnce(const std::uint8_t* data, std::size_t size);

}  // namespace capture::testing
