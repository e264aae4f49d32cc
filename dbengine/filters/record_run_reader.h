// The stored records of a scan read from the data file in runs of consecutive slots, into
// storage of its own rather than through the file's buffer cache: a scan of a table larger
// than the cache would otherwise push out what the cursor's view needs next, and copy every
// record twice on its way. Slots the cache holds are left to the cache (they may be newer than
// the file). Used by one scan under the table's read; Forget() whenever the read is given up.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/format/blob_read_ahead.h"

namespace dbe {

class TDataFile;

class TRecordRunReader {
 public:
  // Slots read in one transfer at most.
  static constexpr std::int32_t kRunBytes = 256 * 1024;

  explicit TRecordRunReader(TDataFile& file);

  // Whether the file's bytes are the records as stored (an encrypted file's are not): when
  // false, Stored always answers empty.
  bool Usable() const { return usable_; }
  // The stored record of the slot, or empty when the cache holds the slot or the file ends
  // before it: the caller then reads it through the cache.
  std::span<const std::uint8_t> Stored(std::int32_t slot);
  // The stored record of the slot where the last run holds it, without reading; else empty.
  std::span<const std::uint8_t> Held(std::int32_t slot) const;
  // The stored records of the slot and of up to most - 1 slots behind it that the last run
  // holds, without reading; none (Count 0) where it does not hold the slot's.
  TStoredRecords HeldFrom(std::int32_t slot, std::int32_t most) const;
  // The bytes read so far may be outdated (the table's read was given up).
  void Forget() { run_count_ = 0; }

 private:
  // Reads count slots from first on, in one transfer; returns the whole slots read.
  std::int32_t ReadRun(std::int32_t first, std::int32_t count);

  TDataFile& file_;
  bool usable_ = false;
  std::int32_t buffer_size_ = 0;
  std::int32_t data_size_ = 0;
  std::vector<std::uint8_t> run_;
  std::int32_t run_first_ = 0;
  std::int32_t run_count_ = 0;
};

}  // namespace dbe
