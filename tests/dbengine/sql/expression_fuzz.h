// One fuzz step over the expression scanner and parser, shared by the libFuzzer entry point and
// the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbe::testing {

// The first byte picks the permission flags, the rest is the text. Scans the text to its end,
// then parses it; a parse error must be the engine error with a position inside the text.
// Returns false when an invariant breaks (the fuzzer aborts on it).
// Requires: an engine instance exists.
bool FuzzExpressionOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
