// libFuzzer entry: tool command lines, environment lines and tool output.
#include <cstddef>
#include <cstdint>

#include "tool_text_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!runner_test::FuzzToolTextOnce(data, size)) __builtin_trap();
  return 0;
}
