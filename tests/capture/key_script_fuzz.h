// The fuzz step over the keystroke-script interpreter, shared by the libFuzzer entry point and
// the fixed-seed GoogleTest run. Returns false when an invariant breaks (the fuzzer aborts).
#pragma once

#include <cstddef>
#include <cstdint>

namespace capture::testing {

// Pushes the bytes as a script on a simulated desktop (the first byte picks console mode and
// a held modifier); no script may leave a key down: every key-down in the trace is followed
// by its key-up. Scripts with counts of five digits or more are skipped (they only take time).
bool FuzzKeyScriptOnce(const std::uint8_t* data, std::size_t size);

}  // namespace capture::testing
