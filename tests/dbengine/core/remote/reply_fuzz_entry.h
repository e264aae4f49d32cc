// One fuzz step over a received reply frame: unpacking (plain or decrypted with the default key,
// decompressed by its compression byte) and reading it as the client reads its replies, a
// cursor's record blocks and position blocks included. Only the engine's errors may come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dbe {

class TDataEngine;

// false when anything but an engine error escaped.
bool RunReplyFrameStep(TDataEngine& engine, const std::uint8_t* data, std::size_t size);

// Sound frames to start from: a connect reply, an error reply, a compressed table-name list,
// a filter's add and activation reply, a prepared and executed SELECT's replies, a record block
// with its position block, and two groups of a next read.
inline constexpr std::size_t kFilterAndStatementSeeds = 2;  // those two, before the last two
std::vector<std::vector<std::uint8_t>> ReplyFrameSeeds(TDataEngine& engine);

}  // namespace dbe
