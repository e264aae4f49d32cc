// One fuzz step over the table stream reader: loading an outside stream into a small table of
// every value type, shared by the libFuzzer entry point and the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/engine_instance.h"
#include "support/temp_dir.h"

namespace dbe::testing {

class TStreamFuzzTable {
 public:
  // A fresh engine (none may exist) with the table in a temporary folder.
  TStreamFuzzTable();

  // The first byte picks the mode (its value modulo 3), the rest is the stream. False when
  // anything but an engine error escapes the load.
  bool LoadOnce(const std::uint8_t* data, std::size_t size);

  // Streams the table saves of two records in each mode, the mode byte in front.
  std::vector<std::vector<std::uint8_t>> Seeds();

 private:
  TEngineInstance engine_;
  testing_support::TempDir folder_;
  TDataDirectory directory_;
  TDataCursor cursor_;
};

}  // namespace dbe::testing
