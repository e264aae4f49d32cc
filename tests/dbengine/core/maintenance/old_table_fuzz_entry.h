// One fuzz step over the readers of older table files, shared by the libFuzzer entry point and
// the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbe::testing {

// The first byte chooses the reader (data file, index file with its parameter chain, BLOB
// file), the rest is the file. Damage must come out as the old-format corruption error, and
// whatever reads must stay inside the bytes. Returns false when that breaks.
bool FuzzOldTableOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
