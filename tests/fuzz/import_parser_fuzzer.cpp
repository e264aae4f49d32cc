// libFuzzer entry: the delimited-text tokenizer.
#include <cstddef>
#include <cstdint>

#include "dbengine/core/engine/engine_instance.h"
#include "import_parser_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The tokenizer raises through the process's engine.
  static dbe::TEngineInstance engine;
  if (!dbe::testing::FuzzImportParserOnce(data, size)) __builtin_trap();
  return 0;
}
