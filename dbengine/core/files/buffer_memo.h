// Where a reader last found a buffer of a file's cache, so that its next visit to the same
// number takes no lookup (TBufferedFile::Remember, PinRemembered). Holds no pin: the cache may
// let the buffer go at any time, and the memo then no longer answers.
#pragma once

#include <cstdint>

namespace dbe {

class TBuffer;

struct TBufferMemo {
  // Not owned; read only while the cache's generation is still Generation, which proves the
  // buffer alive and still in the cache.
  TBuffer* Buffer = nullptr;
  std::int32_t Number = 0;  // the number it held; an eviction gives it another
  std::uint64_t Generation = 0;
};

}  // namespace dbe
