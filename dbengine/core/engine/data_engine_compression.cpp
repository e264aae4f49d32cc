// The compression operations of TDataEngine.
#include "dbengine/core/base/compression.h"
#include "dbengine/core/engine/data_engine.h"

namespace dbe {

std::vector<std::uint8_t> TDataEngine::Compress(std::span<const std::uint8_t> source,
                                                std::uint8_t level) {
  try {
    if (compress_hook_.Installed()) {
      return compress_hook_.Function(compress_hook_.UserData, source, level);
    }
    return CompressBuffer(source, level);
  } catch (...) {
    // Whatever failed, callers see the engine's compression error.
  }
  RaiseError(LEDRA_COMPRESS);
}

std::vector<std::uint8_t> TDataEngine::Decompress(std::span<const std::uint8_t> source,
                                                  std::size_t max_output_bytes) {
  try {
    if (!decompress_hook_.Installed()) return DecompressBuffer(source, max_output_bytes);
    std::vector<std::uint8_t> result =
        decompress_hook_.Function(decompress_hook_.UserData, source, max_output_bytes);
    // Callers size their buffers by the stored length: a longer result is a damaged one.
    if (result.size() <= max_output_bytes) return result;
  } catch (...) {
  }
  RaiseError(LEDRA_UNCOMPRESS);
}

}  // namespace dbe
