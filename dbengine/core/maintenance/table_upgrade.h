// The upgrade of a closed table written in one of the engine's older formats (versions 0 to 5)
// to the current one: the old files are read whole and checked, a table with the converted
// definitions is made under a temporary name beside them and filled with the converted records
// (deleted ones come back), the BLOB blocks are copied, and only then the old files step aside
// under the upgrade extensions and the new ones take the table's names; a repair then builds
// the indexes and text-index words and mends what the old table got wrong. Old encrypted tables are refused: their scrambling seeds are unknown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/textindex/text_index_params.h"

namespace dbe {

class TDataCursor;

class TTableUpgrade {
 public:
  explicit TTableUpgrade(TDataCursor& cursor);
  // Requires a closed (10031), exclusive (10253), writable (11013) cursor. 10498 for an old
  // encrypted table; the old files' corruption codes for damaged ones.
  void Run();

 private:
  TDataCursor& cursor_;
};

// The text-index parameters of an old parameter chain (each page's data part, in order).
// 8965 for a stream that cannot be right.
TTextIndexParams DecodeOldTextIndexParams(const std::vector<std::vector<std::uint8_t>>& pages);

}  // namespace dbe
