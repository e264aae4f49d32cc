/*
 * Walks a frame's payload value by value, with position_ on the next length prefix. The read
 * methods go through NextValue, which checks the prefix and the bytes against frame_end_ before it
 * moves on; a mismatch ends in Damaged.
 */
#include "dbengine/core/remote/reply_reader.h"

#include <algorithm>

#include "dbengine/core/remote/frame_header.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

TReplyReader::TReplyReader(TFileEngine& engine, std::span<const std::uint8_t> frame,
                           std::int32_t frame_end)
    : engine_(&engine), frame_(frame), frame_end_(frame_end), position_(kFrameHeaderSize) {
  if (frame_end_ < kFrameHeaderSize || static_cast<std::size_t>(frame_end_) > frame_.size()) {
    Damaged();
  }
}

void TReplyReader::Damaged() const { engine_->RaiseError(LEDRA_UNCOMPRESS); }

std::span<const std::uint8_t> TReplyReader::NextValue() {
  if (BytesLeft() < 4) Damaged();
  const std::int32_t length =
      ReadInt32LE(frame_.subspan(static_cast<std::size_t>(position_), 4));
  // Subtracting from the bytes left avoids the overflow that adding 4 to a huge length could
  // cause. With 10 bytes left, a length of 6 passes and 7 is refused.
  if (length < 0 || length > BytesLeft() - 4) Damaged();
  const auto start = static_cast<std::size_t>(position_ + 4);
  position_ += 4 + length;
  return frame_.subspan(start, static_cast<std::size_t>(length));
}

std::int32_t TReplyReader::ReadData(std::span<std::uint8_t> destination) {
  const std::span<const std::uint8_t> bytes = NextValue();
  // The position has already passed the value here, so a refused value is not read again.
  if (bytes.size() > destination.size()) Damaged();
  std::copy(bytes.begin(), bytes.end(), destination.begin());
  return static_cast<std::int32_t>(bytes.size());
}

std::string TReplyReader::ReadString() {
  const std::span<const std::uint8_t> bytes = NextValue();
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> TReplyReader::ReadBytes() {
  const std::span<const std::uint8_t> bytes = NextValue();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace dbe
