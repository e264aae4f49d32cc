// libFuzzer entry: the expression scanner, parser and verifier.
#include <cstddef>
#include <cstdint>

#include "dbengine/core/engine/engine_instance.h"
#include "expression_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The parser raises through the process's engine.
  static dbe::TEngineInstance engine;
  if (!dbe::testing::FuzzExpressionOnce(data, size)) __builtin_trap();
  return 0;
}
