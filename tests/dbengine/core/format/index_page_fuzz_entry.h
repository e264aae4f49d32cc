// One fuzz step over the index file's readers, shared by the libFuzzer entry point and the
// deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbe::testing {

// The first bytes choose the page format, the rest is a page image, an index header and index
// definitions. Whatever expands must pack into the page again and expand to the same keys.
// Returns false when that invariant breaks.
bool FuzzIndexPageOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
