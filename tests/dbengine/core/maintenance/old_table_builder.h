// Byte-level writers of small tables in the engine's older formats (versions 0 to 5), laid
// out field by field little-endian, for the upgrade and the old-format readers' fuzz seeds.
// The table: Name (string 10), Id (auto-increment), Price (BCD, 2 decimals), Notes (memo);
// three record slots, the second one deleted; the first one's note "hello" in BLOB block 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbe::old_tables {

using Bytes = std::vector<std::uint8_t>;

struct TOldTableOptions {
  std::uint8_t Version = 5;
  bool Encrypted = false;
  std::string FirstFieldName = "Name";
};

struct TOldTableFiles {
  Bytes Data;
  Bytes Index;
  Bytes Blob;
};

inline constexpr std::int32_t kOldBlockSize = 100;  // the upgrade rounds it to 104
inline constexpr std::int32_t kOldBlobRevision = 9;
inline constexpr std::int32_t kFirstNoteTag = 7;  // versions 4 and 5 store it

TOldTableFiles BuildOldTable(const TOldTableOptions& options);

}  // namespace dbe::old_tables
