// libFuzzer entry: tool arguments, tool output directives, regular expressions and line steps
// of the formatting dialog.
#include <cstddef>
#include <cstdint>

#include "formatting_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!formatting_test::FuzzFormattingOnce(data, size)) __builtin_trap();
  return 0;
}
