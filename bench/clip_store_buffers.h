// The buffer caches the clip store gives its tables, within the engine's settings: benchmarks
// that stand for the program's own queries run the engine as the program configures it.
#pragma once

#include "clipstore/clip_store.h"
#include "dbengine/core/engine/data_engine.h"

namespace bench {

inline void ApplyClipStoreBuffers(dbe::TDataEngine& engine) {
  engine.MaxDataBufferSize = clipstore::kClipStoreBufferBytes;
  engine.MaxIndexBufferSize = clipstore::kClipStoreBufferBytes;
  engine.MaxBlobBufferSize = clipstore::kClipStoreBufferBytes;
}

}  // namespace bench
