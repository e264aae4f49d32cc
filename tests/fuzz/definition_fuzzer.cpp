// libFuzzer entry: table definition statements run against a small table that must stay whole.
#include <cstddef>
#include <cstdint>

#include "definition_fuzz.h"
#include "query_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<dbe::testing::QueryDatabase> database =
      dbe::testing::MakeDefinitionFuzzDatabase();
  if (!dbe::testing::FuzzDefinitionOnce(database, data, size)) __builtin_trap();
  return 0;
}
