// The hash, probe step and table sizes of the custom dictionary's open-addressing table. Their
// results are stored in the dictionary files, so they are reproduced bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace spell {

// The largest prime below each power of two from 2^8 to 2^31.
inline constexpr std::array<std::int32_t, 24> kHashTableSizes = {
    251,       509,       1021,      2039,      4093,      8191,       16381,      32749,
    65521,     131071,    262139,    524287,    1048573,   2097143,    4194301,    8388593,
    16777213,  33554393,  67108859,  134217689, 268435399, 536870909, 1073741789, 2147483647};

// The smallest table size greater than count (251 for counts below 251); counts of
// 2147483647 and above have no larger size and get the largest.
std::int32_t NextHashSize(std::int64_t count);

// True for 0 and for every size of the table above: the sizes a stored table may have.
bool IsStoredHashSize(std::int64_t size);

// The home slot of a text (its bytes up to the first NUL) in a table of `size` slots, from 0
// to size - 1. Products and sums wrap in 32 bits; remainders keep the dividend's sign.
// A size below 2 gives 0.
std::int32_t HashText(std::string_view text, std::int32_t size);

// The probe step of a home slot: 1 to 97, never 0.
inline std::int32_t HashStep(std::int32_t hash) { return hash % 97 + 1; }

}  // namespace spell
