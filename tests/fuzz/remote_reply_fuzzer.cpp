// libFuzzer entry: a remote reply frame, unpacked and read as the client reads its replies.
#include <cstddef>
#include <cstdint>

#include "dbengine/core/engine/engine_instance.h"
#include "reply_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static dbe::TEngineInstance instance;
  if (!dbe::RunReplyFrameStep(instance.DataEngine(), data, size)) __builtin_trap();
  return 0;
}
