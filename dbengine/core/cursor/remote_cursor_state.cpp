/*
 * Reads and writes the two blocks that a remote cursor's replies carry: the position block and the
 * record block. The wire holds no field names, so each reader must take the values in the order
 * and with the types its writer used, and a change to one side needs the same change to the other.
 * Sizes that arrive are checked against what the caller expects, and a mismatch goes to the
 * reply's Damaged.
 */
#include "dbengine/core/cursor/remote_cursor_state.h"

#include <cstring>

#include "dbengine/core/cursor/table_definition_checks.h"

namespace dbe {
namespace {

// A value whose length must be exactly the bytes expected.
std::vector<std::uint8_t> ReadExact(TReplyReader& reply, std::size_t size) {
  std::vector<std::uint8_t> bytes = reply.ReadBytes();
  if (bytes.size() != size) reply.Damaged();
  return bytes;
}

}  // namespace

// The key is the one part of variable length. With kAnyKeySize its length comes from the reply and
// is capped at kMaxKeyLength; otherwise it must match key_size exactly. Any other negative
// key_size turns into a huge size_t and so matches no key.
TRemotePosition ReadPositionBlock(TReplyReader& reply, std::int32_t key_size) {
  TRemotePosition position;
  position.RecordNumber = reply.ReadValue<std::int32_t>();
  position.PhysicalNumber = reply.ReadValue<std::int32_t>();
  position.RecordCount = reply.ReadValue<std::int32_t>();
  position.Slots = reply.ReadValue<std::int32_t>();
  position.LastAutoInc = reply.ReadValue<std::int32_t>();
  position.LastUpdate = reply.ReadValue<double>();
  position.TableRecordCount = reply.ReadValue<std::int32_t>();
  if (key_size == kAnyKeySize) {
    position.Key = reply.ReadBytes();
    if (position.Key.size() > static_cast<std::size_t>(kMaxKeyLength)) reply.Damaged();
  } else {
    position.Key = ReadExact(reply, static_cast<std::size_t>(key_size));
  }
  position.Bof = reply.ReadValue<bool>();
  position.Eof = reply.ReadValue<bool>();
  return position;
}

// The key goes out at whatever length it has, so the reading side must expect that length or pass
// kAnyKeySize.
void WritePositionBlock(TRequestBuffer& out, const TRemotePosition& position) {
  out.WriteValue(position.RecordNumber);
  out.WriteValue(position.PhysicalNumber);
  out.WriteValue(position.RecordCount);
  out.WriteValue(position.Slots);
  out.WriteValue(position.LastAutoInc);
  out.WriteValue(position.LastUpdate);
  out.WriteValue(position.TableRecordCount);
  out.WriteData(position.Key);
  out.WriteValue(position.Bof);
  out.WriteValue(position.Eof);
}

TRecordBlockResult ReadRecordBlock(TReplyReader& reply, std::int32_t wanted,
                                   std::int32_t record_size, std::int32_t key_size,
                                   std::span<std::uint8_t> records,
                                   std::span<std::uint8_t> bookmarks) {
  // Tests the caller's buffers for the full wanted count before anything is read: 10 records of
  // 100 bytes with keys of 8 need 1000 and 80 bytes. The copies below rely on this.
  if (wanted < 0 || record_size <= 0 || key_size <= 0 ||
      records.size() < static_cast<std::size_t>(wanted) * static_cast<std::size_t>(record_size) ||
      bookmarks.size() < static_cast<std::size_t>(wanted) * static_cast<std::size_t>(key_size)) {
    reply.Damaged();
  }
  TRecordBlockResult result;
  result.Result = reply.ReadValue<std::uint16_t>();
  result.Count = reply.ReadValue<std::int32_t>();
  // Has to come before the cast to size_t, which would turn a negative count into a huge one.
  if (result.Count < 0 || result.Count > wanted) reply.Damaged();
  const auto count = static_cast<std::size_t>(result.Count);
  // Both blocks are read and measured before either is copied, so a bad key block doesn't leave
  // new records beside old bookmarks. A count of 3 with 100-byte records must bring exactly 300
  // bytes.
  const std::vector<std::uint8_t> record_bytes =
      ReadExact(reply, count * static_cast<std::size_t>(record_size));
  const std::vector<std::uint8_t> key_bytes =
      ReadExact(reply, count * static_cast<std::size_t>(key_size));
  // A count of 0 gives empty vectors, whose data() may be null, and memcpy must not be given a
  // null pointer even for 0 bytes.
  if (!record_bytes.empty()) std::memcpy(records.data(), record_bytes.data(), record_bytes.size());
  if (!key_bytes.empty()) std::memcpy(bookmarks.data(), key_bytes.data(), key_bytes.size());
  return result;
}

// Count must not be negative, and both spans must hold at least Count entries, since first()
// requires it. Entries after Count are not sent.
void WriteRecordBlock(TRequestBuffer& out, TRecordBlockResult result, std::int32_t record_size,
                      std::int32_t key_size, std::span<const std::uint8_t> records,
                      std::span<const std::uint8_t> bookmarks) {
  const auto count = static_cast<std::size_t>(result.Count);
  out.WriteValue(static_cast<std::uint16_t>(result.Result));
  out.WriteValue(result.Count);
  out.WriteData(records.first(count * static_cast<std::size_t>(record_size)));
  out.WriteData(bookmarks.first(count * static_cast<std::size_t>(key_size)));
}

}  // namespace dbe
