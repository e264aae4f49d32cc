// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), as a running update: a chain of
// updates that starts from 0 equals the CRC-32 of all bytes fed in order. Clip blob hashes and
// the hash of a clip's text use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace capture {

std::uint32_t UpdateFastCrc(std::uint32_t running, const void* data, std::size_t length);

}  // namespace capture
