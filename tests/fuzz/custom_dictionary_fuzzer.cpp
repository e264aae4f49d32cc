// libFuzzer entry: the custom dictionary reader, its table and its write-back.
#include <cstddef>
#include <cstdint>

#include "dictionary_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!spell::testing::FuzzCustomDictionaryOnce(data, size)) __builtin_trap();
  return 0;
}
