// One fuzz step over the expression scanner, parser and verifier, shared by the libFuzzer entry
// point and the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbe::testing {

// The first byte picks the permission flags (its two high bits the verifier's boolean rewrite
// and NULL permission), the rest is the text. Scans the text to its end, then parses it and
// verifies the tree twice against a small field list; an error must be the engine error with a
// position inside the text.
// Returns false when an invariant breaks (the fuzzer aborts on it).
// Requires: an engine instance exists.
bool FuzzExpressionOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
