// One fuzz step over the texts a tool run takes apart: a stored command line, environment lines
// and the tool's output in two reads. False when an invariant of the result fails.
#pragma once

#include <cstddef>
#include <cstdint>

namespace runner_test {

bool FuzzToolTextOnce(const std::uint8_t* data, std::size_t size);

}  // namespace runner_test
