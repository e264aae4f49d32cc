// libFuzzer entry: the readers of the update check's fetched texts.
#include <cstddef>
#include <cstdint>

#include "update_text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!update::testing::FuzzUpdateTextsOnce(data, size)) __builtin_trap();
  return 0;
}
