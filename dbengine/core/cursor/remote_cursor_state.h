// What a cursor of a remote session keeps between requests: its handle on the server, the
// position fields of the last reply, and the reply of a next or prior read whose further records
// later calls take in turn. The position block's and record block's wire layouts are here too,
// for the cursor and for an engine that serves it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/remote/reply_reader.h"
#include "dbengine/core/remote/request_buffer.h"
#include "dbengine/core/remote/request_codes.h"

namespace dbe {

// The position block of a reply.
struct TRemotePosition {
  std::int32_t RecordNumber = 0;
  std::int32_t PhysicalNumber = 0;
  std::int32_t RecordCount = 0;
  // The table's data-file state: record slots, last auto-increment value, last update (a
  // date-time) and the table's record count.
  std::int32_t Slots = 0;
  std::int32_t LastAutoInc = 0;
  double LastUpdate = 0;
  std::int32_t TableRecordCount = 0;
  std::vector<std::uint8_t> Key;  // the current key, key size bytes
  bool Bof = true;
  bool Eof = true;
};

// Reads a position block whose key has key_size bytes (kAnyKeySize: up to the longest key);
// 15002 for any value of another size.
inline constexpr std::int32_t kAnyKeySize = -1;
TRemotePosition ReadPositionBlock(TReplyReader& reply, std::int32_t key_size);
void WritePositionBlock(TRequestBuffer& out, const TRemotePosition& position);

// A block of records: the result (0, 8705 or 8706), the count delivered, then the records
// (count x record size) and their bookmarks (count x key size), one value each.
struct TRecordBlockResult {
  TErrorCode Result = 0;
  std::int32_t Count = 0;
};
// Fills the first count records and bookmarks; 15002 for a count outside 0..wanted, a block of
// another length, or destinations too small for wanted.
TRecordBlockResult ReadRecordBlock(TReplyReader& reply, std::int32_t wanted,
                                   std::int32_t record_size, std::int32_t key_size,
                                   std::span<std::uint8_t> records,
                                   std::span<std::uint8_t> bookmarks);
void WriteRecordBlock(TRequestBuffer& out, TRecordBlockResult result, std::int32_t record_size,
                      std::int32_t key_size, std::span<const std::uint8_t> records,
                      std::span<const std::uint8_t> bookmarks);

struct TRemoteCursorState {
  std::uint32_t Handle = 0;
  TRemotePosition Position;
  // Records one next or prior request asks for.
  std::int32_t ReadCount = 1;
  // The kept reply of a next or prior read: a copy of the frame, read in turn.
  std::vector<std::uint8_t> KeptFrame;
  std::optional<TReplyReader> Kept;
  TRequestCode KeptCode = 0;
  std::int32_t KeptGroups = 0;

  void DropKeptReply() {
    Kept.reset();
    KeptGroups = 0;
    KeptCode = 0;
  }
};

}  // namespace dbe
