// One fuzz step over taking a command template apart, shared by the libFuzzer entry point and
// the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace util::testing {

// Splits the bytes as an argument text; the arguments together never hold more bytes than the
// text, and none holds a blank or tab that stood outside quotes. False when that breaks.
bool FuzzWindowsArgumentsOnce(const std::uint8_t* data, std::size_t size);

}  // namespace util::testing
