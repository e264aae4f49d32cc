// One fuzz step over the outside texts the formatting dialog takes apart: a tool argument made
// safe and split again, a tool's output directive, a user's regular expression over a text,
// and the line steps. False when an invariant fails.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formatting_test {

bool FuzzFormattingOnce(const std::uint8_t* data, std::size_t size);

}  // namespace formatting_test
