// One fuzz step over the readers of the texts the update check fetches from the web: tag lines,
// version texts and the what's-new file. Shared by the libFuzzer entry point and the
// deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace update::testing {

// Returns false when an invariant breaks.
bool FuzzUpdateTextsOnce(const std::uint8_t* data, std::size_t size);

}  // namespace update::testing
