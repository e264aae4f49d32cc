// libFuzzer entry: the BLOB chain reader and writer.
#include <cstddef>
#include <cstdint>

#include "blob_chain_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static dbe::testing::TBlobChainFuzzer fuzzer;
  if (!fuzzer.RunOnce(data, size).Sound) __builtin_trap();
  return 0;
}
