// libFuzzer entry: SQL statement text parsed, prepared and run.
#include <cstddef>
#include <cstdint>

#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!dbe::testing::FuzzStatementOnce(data, size)) __builtin_trap();
  return 0;
}
