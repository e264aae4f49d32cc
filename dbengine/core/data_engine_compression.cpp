// The compression operations of TDataEngine.
#include "dbengine/core/compression.h"
#include "dbengine/core/data_engine.h"

namespace dbe {

std::vector<std::uint8_t> TDataEngine::Compress(std::span<const std::uint8_t> source,
                                                std::uint8_t level) {
  try {
    return CompressBuffer(source, level);
  } catch (...) {
    // Whatever failed, callers see the engine's compression error.
  }
  RaiseError(LEDRA_COMPRESS);
}

std::vector<std::uint8_t> TDataEngine::Decompress(std::span<const std::uint8_t> source,
                                                  std::size_t max_output_bytes) {
  try {
    return DecompressBuffer(source, max_output_bytes);
  } catch (...) {
  }
  RaiseError(LEDRA_UNCOMPRESS);
}

}  // namespace dbe
