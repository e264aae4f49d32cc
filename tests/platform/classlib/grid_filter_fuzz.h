// One fuzz step over the grid filter's reader, shared by the libFuzzer entry point and the
// deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace classlib::testing {

// Reads the bytes as a filter text: refused, or read back the same from its own spelling; a
// column's choice added to it reads back as that choice. False when an invariant breaks.
bool FuzzGridFilterOnce(const std::uint8_t* data, std::size_t size);

}  // namespace classlib::testing
