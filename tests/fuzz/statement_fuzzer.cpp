// libFuzzer entry: SQL statement text parsed, prepared and run.
#include <cstddef>
#include <cstdint>

#include "query_fixture.h"
#include "statement_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<dbe::testing::QueryDatabase> database =
      dbe::testing::MakeFuzzDatabase();
  if (!dbe::testing::FuzzStatementOnce(database, data, size)) __builtin_trap();
  return 0;
}
