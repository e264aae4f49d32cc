// The buffer caches the clip store gives its tables, within the engine's settings: benchmarks
// that stand for the program's own queries run the engine as the program configures it.
#pragma once

#include "dbengine/core/engine/data_engine.h"

namespace bench {

inline void ApplyClipStoreBuffers(dbe::TDataEngine& engine) {
  engine.MaxDataBufferSize = 16 << 20;
  engine.MaxIndexBufferSize = 16 << 20;
  engine.MaxBlobBufferSize = 16 << 20;
}

}  // namespace bench
