// One fuzz step over the rich-text reader, shared by the libFuzzer entry point and the
// deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace classlib::testing {

// Reads the bytes as RTF and writes the document as HTML. Returns false when an invariant
// breaks (markup of the text leaks into the HTML); the fuzzer aborts on it.
bool FuzzRtfReadOnce(const std::uint8_t* data, std::size_t size);

}  // namespace classlib::testing
