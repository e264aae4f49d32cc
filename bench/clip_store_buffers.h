// The buffer caches the clip store gives its tables, within the engine's settings: benchmarks
// that stand for the program's own queries run the engine as the program configures it.
#pragma once

#include "dbengine/core/engine/data_engine.h"

namespace bench {

// The clip store's own figure; the SELECT benchmark, which links the clip store, checks they agree.
inline constexpr std::int32_t kClipStoreBufferBytes = 4 << 20;

inline void ApplyClipStoreBuffers(dbe::TDataEngine& engine) {
  engine.MaxDataBufferSize = kClipStoreBufferBytes;
  engine.MaxIndexBufferSize = kClipStoreBufferBytes;
  engine.MaxBlobBufferSize = kClipStoreBufferBytes;
}

}  // namespace bench
