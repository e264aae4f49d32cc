// Counting the set bits of a run of 32-bit words, with the processor's bit-count instruction
// where it has one (builds do not assume it) and a portable count elsewhere.
#pragma once

#include <cstdint>
#include <span>

namespace dbe {

std::int64_t CountSetBits(std::span<const std::uint32_t> words);
// The portable count, which every processor runs; it skips empty words.
std::int64_t CountSetBitsPortable(std::span<const std::uint32_t> words);
// Whether CountSetBits uses the instruction on this processor.
bool HasBitCountInstruction();

}  // namespace dbe
