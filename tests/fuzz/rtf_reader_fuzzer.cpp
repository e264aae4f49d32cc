// libFuzzer entry: the rich-text reader and its HTML writer.
#include <cstddef>
#include <cstdint>

#include "rtf_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!classlib::testing::FuzzRtfReadOnce(data, size)) __builtin_trap();
  return 0;
}
