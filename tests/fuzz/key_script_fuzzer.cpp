// libFuzzer entry: the keystroke-script interpreter.
#include <cstddef>
#include <cstdint>

#include "key_script_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A false result traps, so libFuzzer stops and reports the input behind it.
  if (!capture::testing::FuzzKeyScriptOnce(data, size)) __builtin_trap();
  return 0;
}
