// One fuzz step over the program-file version reader, shared by the libFuzzer entry point and
// the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace util::testing {

// Takes the bytes as a program image and, found or not, as a version block; looks up the
// translation and a few strings. Returns false when an invariant breaks.
bool FuzzVersionResourceOnce(const std::uint8_t* data, std::size_t size);

}  // namespace util::testing
