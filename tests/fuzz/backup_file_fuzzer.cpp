// libFuzzer entry: the backup file's reader, through the backup information and a restore.
#include <cstddef>
#include <cstdint>

#include "backup_fuzz_entry.h"
#include "dbengine/core/engine/engine_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static dbe::TEngineInstance instance;
  static dbe::testing::TBackupFuzzHarness harness(instance.DataEngine());
  if (!harness.RunOnce(data, size).Contained) __builtin_trap();
  return 0;
}
