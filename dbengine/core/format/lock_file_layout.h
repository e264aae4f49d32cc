// The lock file of a database directory: its byte layout, and where every lock range of a
// directory and of a table's data file lies. Locks are never written: each is an exclusively held
// byte range far beyond the end of its file.
//
// Lock file, little-endian:
//   offset  size   field
//   0       4      ChangeCount, signed 32-bit: 1 after creation, +1 per rewrite, 2^31-1 -> 1
//   4       4      L, signed 32-bit: 4 + the byte length of the name list
//   8       L - 4  name list: per table, in table-id order, a length byte n and n characters
// The file never shrinks; a table's id is its 1-based position in the list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dbe {

inline constexpr std::int32_t kLockFileHeaderBytes = 8;
inline constexpr std::int32_t kMaxLockFileTables = 4096;
// Readers of a table (or of the lock file's contents) draw one slot of this many.
inline constexpr std::int64_t kLockSlotSpan = 65535;
inline constexpr std::uint16_t kMaxLockSlot = 65534;
// The largest name list: every table's name at its longest.
inline constexpr std::int32_t kMaxLockFileListBytes = kMaxLockFileTables * 256;

// The counter value that follows count.
std::int32_t NextLockFileChangeCount(std::int32_t count);

// The whole file for the change count and names; each name is cut to 255 characters.
std::vector<std::uint8_t> EncodeLockFile(std::int32_t change_count,
                                         const std::vector<std::string>& names);

std::int32_t DecodeLockFileInt(std::span<const std::uint8_t, 4> bytes);

// The names of a name list. False when a length byte runs past the list's end or there are more
// than kMaxLockFileTables names: the list is damaged.
bool DecodeLockFileNames(std::span<const std::uint8_t> list, std::vector<std::string>& names);

struct TLockRange {
  std::int64_t Offset;
  std::int64_t Length;
  friend bool operator==(const TLockRange&, const TLockRange&) = default;
};

// Lock ranges below a lock top T (2^63-1 with large-file support, else 2^32-1). Table ids run
// 1..4096, slots 1..65534.
class TLockLayout {
 public:
  explicit TLockLayout(std::int64_t lock_top) : top_(lock_top) {}

  std::int64_t Top() const { return top_; }

  // Lock file: slot s of the contents lies at ContentsReadSlotBase() + s - 1.
  std::int64_t ContentsReadSlotBase() const { return top_ - kLockSlotSpan; }
  TLockRange ContentsWriteRange() const { return {top_ - kLockSlotSpan, kLockSlotSpan}; }
  TLockRange TransByte(std::int32_t table_id) const {
    return {top_ - kLockSlotSpan - table_id, 1};
  }
  TLockRange TransAll() const { return {top_ - kLockSlotSpan - kMaxLockFileTables, kMaxLockFileTables}; }
  // Slot s of table i lies at TableReadSlotBase(i) + s - 1; the table's write range covers them.
  std::int64_t TableReadSlotBase(std::int32_t table_id) const {
    return top_ - kTablesBase - kLockSlotSpan * table_id;
  }
  TLockRange TableWriteRange(std::int32_t table_id) const {
    return {TableReadSlotBase(table_id), kLockSlotSpan};
  }
  TLockRange WriteAll() const {
    return {top_ - kTablesBase - kLockSlotSpan * kMaxLockFileTables,
            kLockSlotSpan * kMaxLockFileTables};
  }

  // Data file of a table, with the engine's MaxRecords; record numbers from 1, semaphores
  // 1..1024.
  TLockRange RecordLock(std::int64_t record_no) const { return {top_ - record_no, 1}; }
  TLockRange AllRecords(std::int64_t max_records) const {
    return {top_ - max_records, max_records};
  }
  TLockRange Semaphore(std::int64_t max_records, std::int32_t semaphore) const {
    return {top_ - max_records - semaphore, 1};
  }

 private:
  // The contents' slots and the transaction bytes lie above the tables' ranges.
  static constexpr std::int64_t kTablesBase = kLockSlotSpan + kMaxLockFileTables;

  std::int64_t top_;
};

}  // namespace dbe
