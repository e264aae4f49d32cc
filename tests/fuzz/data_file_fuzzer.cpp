// libFuzzer entry: the data file's header and definition readers and checks.
#include <cstddef>
#include <cstdint>

#include "data_file_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!dbe::testing::FuzzDataFileHeaderOnce(data, size).Sound) __builtin_trap();
  return 0;
}
