// One fuzz step over the picture readers, shared by the libFuzzer entry point and the
// deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace classlib::testing {

// Decodes the bytes as each format; a picture that comes back must have a size within the
// limits. Returns false when an invariant breaks (the fuzzer aborts on it).
bool FuzzImageDecodeOnce(const std::uint8_t* data, std::size_t size);

}  // namespace classlib::testing
