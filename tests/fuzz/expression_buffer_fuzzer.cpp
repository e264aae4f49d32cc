// libFuzzer entry: the expression tree buffer reader.
#include <cstddef>
#include <cstdint>

#include "expression_buffer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!dbe::testing::FuzzExpressionBufferOnce(data, size)) __builtin_trap();
  return 0;
}
