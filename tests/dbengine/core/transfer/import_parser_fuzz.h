// One fuzz step over the delimited-text tokenizer, shared by the libFuzzer entry point and the
// deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbe::testing {

// The first byte is the delimiter, the rest the text. Tokenizes to the end of the text, taking
// every line end as the import does; a failure must be the import error at a line and column
// inside the text. Returns false when an invariant breaks.
// Requires: an engine instance exists.
bool FuzzImportParserOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
