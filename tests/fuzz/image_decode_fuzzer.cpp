// libFuzzer entry: the BMP, PNG and JPEG readers.
#include <cstddef>
#include <cstdint>

#include "image_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!classlib::testing::FuzzImageDecodeOnce(data, size)) __builtin_trap();
  return 0;
}
