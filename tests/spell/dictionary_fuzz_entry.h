// One fuzz step over each dictionary reader, shared by the libFuzzer programs and the
// deterministic GoogleTest runs. The bytes become a file that the reader opens and queries:
// a first byte of 1 or 2 puts a sound header of version 4.1 or 4.0 before the rest, any other
// first byte takes the rest as the whole file.
// Each returns false when an invariant breaks; a crash or an out-of-bounds read is caught by
// the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spell::testing {

bool FuzzMainDictionaryOnce(const std::uint8_t* data, std::size_t size);
bool FuzzCustomDictionaryOnce(const std::uint8_t* data, std::size_t size);

}  // namespace spell::testing
