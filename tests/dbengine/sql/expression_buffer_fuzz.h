// One fuzz step over the expression tree buffer reader, shared by the libFuzzer entry point and
// the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbe::testing {

// Reads the bytes as a written tree. A damaged buffer must raise EExpressionBufferCorrupt and
// nothing else; a tree that reads must write back to the same bytes it was read from (up to the
// end the reader reported) and read again into the same tree.
// Returns false when an invariant breaks (the fuzzer aborts on it).
bool FuzzExpressionBufferOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
