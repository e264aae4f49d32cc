// libFuzzer entry: the format rules' text reader.
#include <cstddef>
#include <cstdint>

#include "clip_blob_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!capture::testing::FuzzRuleTextReaderOnce(data, size)) __builtin_trap();
  return 0;
}
