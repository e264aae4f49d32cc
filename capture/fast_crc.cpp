/*
 * Runs zlib's CRC-32 over blocks, skipping empty ones, whose null pointer would restart it at 0.
 */
#include "capture/fast_crc.h"

#include <zlib.h>

namespace capture {

std::uint32_t UpdateFastCrc(std::uint32_t running, const void* data, std::size_t length) {
  if (length == 0) return running;
  return static_cast<std::uint32_t>(crc32_z(running, static_cast<const Bytef*>(data), length));
}

}  // namespace capture
