// libFuzzer entry: the main dictionary reader and its phonetic walk.
#include <cstddef>
#include <cstdint>

#include "dictionary_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!spell::testing::FuzzMainDictionaryOnce(data, size)) __builtin_trap();
  return 0;
}
