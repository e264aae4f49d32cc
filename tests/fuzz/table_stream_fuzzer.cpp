// libFuzzer entry: loading an outside table stream.
#include <cstddef>
#include <cstdint>

#include "table_stream_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static dbe::testing::TStreamFuzzTable table;
  if (!table.LoadOnce(data, size)) __builtin_trap();
  return 0;
}
