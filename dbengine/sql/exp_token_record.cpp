// The record of one node in a written tree (layout in exp_token.h).
#include <algorithm>
#include <cstring>
#include <limits>

#include "dbengine/sql/exp_token.h"

namespace dbe {
namespace {

// Converts the fields of one node to a run of length-prefixed items and back. The items carry no
// tags, so WriteRecord and ReadRecord must go through the same items in the same order, and
// kRecordOverhead must follow any change. The writer grows the caller's buffer as it goes, while
// the reader checks each length before it touches the bytes. Operands and arguments are not
// written here: only their offsets and the argument count travel.
constexpr std::int64_t kMaxPosition = std::numeric_limits<std::int32_t>::max();

class RecordWriter {
 public:
  RecordWriter(std::vector<std::uint8_t>& buffer, std::int64_t position)
      : buffer_(buffer), position_(position) {}

  // length bytes of data, then zeros up to padded_length.
  void Item(const void* data, std::size_t length, std::size_t padded_length) {
    // Summed in 64 bits, so the limit is tested before the position is narrowed to 32 bits.
    const std::int64_t end = position_ + 4 + static_cast<std::int64_t>(padded_length);
    if (end > kMaxPosition) throw std::length_error("expression tree buffer too large");
    // The buffer only grows, so a record can also be written over earlier bytes. Resizing may move
    // the storage, so the pointer is taken afterwards.
    if (buffer_.size() < static_cast<std::size_t>(end)) buffer_.resize(static_cast<std::size_t>(end), 0);
    std::uint8_t* at = buffer_.data() + position_;
    // The prefix holds the padded length, low byte first: 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(padded_length >> (8 * i));
    if (length > 0) std::memcpy(at + 4, data, length);
    // The padding is cleared explicitly because an overwritten region may still hold old bytes.
    std::fill(at + 4 + length, at + 4 + padded_length, std::uint8_t{0});
    position_ = end;
  }
  void Bytes(const void* data, std::size_t length) { Item(data, length, length); }
  void Text(const std::string& text) { Bytes(text.data(), text.size()); }
  void Byte(std::uint8_t value) { Bytes(&value, 1); }
  // The width must not exceed 4, the size of the local array.
  void Int(std::uint32_t value, std::size_t width) {
    std::uint8_t bytes[4];
    for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    Bytes(bytes, width);
  }
  std::int32_t Position() const { return static_cast<std::int32_t>(position_); }

 private:
  std::vector<std::uint8_t>& buffer_;
  std::int64_t position_;
};

class RecordReader {
 public:
  RecordReader(std::span<const std::uint8_t> buffer, std::int32_t position)
      : buffer_(buffer), position_(position) {
    // A position equal to the buffer size passes here; the first Item then raises, as no length
    // prefix is left.
    if (position < 0 || static_cast<std::size_t>(position) > buffer.size()) {
      throw EExpressionBufferCorrupt();
    }
  }

  // The next item, which must be expected_length bytes long unless that is negative.
  std::span<const std::uint8_t> Item(std::int64_t expected_length = -1) {
    // position_ never passes the end of the buffer, so this unsigned subtraction cannot wrap.
    if (buffer_.size() - position_ < 4) throw EExpressionBufferCorrupt();
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | buffer_[position_ + static_cast<std::size_t>(i)];
    position_ += 4;
    // Compared with what remains rather than by adding to the position, which leaves no sum to
    // overflow.
    if (length > buffer_.size() - position_) throw EExpressionBufferCorrupt();
    if (expected_length >= 0 && length != expected_length) throw EExpressionBufferCorrupt();
    const std::span<const std::uint8_t> item = buffer_.subspan(position_, length);
    position_ += length;
    return item;
  }
  std::string Text() {
    const std::span<const std::uint8_t> item = Item();
    return std::string(item.begin(), item.end());
  }
  std::uint8_t Byte() { return Item(1)[0]; }
  std::uint32_t Int(std::size_t width) {
    const std::span<const std::uint8_t> item = Item(static_cast<std::int64_t>(width));
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | item[i];
    return value;
  }
  std::size_t Remaining() const { return buffer_.size() - position_; }
  std::int32_t Position() const { return static_cast<std::int32_t>(position_); }

 private:
  std::span<const std::uint8_t> buffer_;
  std::size_t position_;
};

}  // namespace

// Counts DataSize, not the allocated buffer: two characters in Text, two in ColumnName and a
// DataSize of 4 give 111 + 2 + 2 + 4 = 119.
std::int64_t TExpToken::GetRecordSize() const {
  return kRecordOverhead + static_cast<std::int64_t>(Text.size()) +
         static_cast<std::int64_t>(ColumnName.size()) + std::max(DataSize, 0);
}

// The offsets are written as they stand at the call. They have a fixed width, so writing the node
// again with new offsets gives a record of the same length.
std::int32_t TExpToken::WriteRecord(std::vector<std::uint8_t>& buffer, std::int32_t position) {
  RecordWriter writer(buffer, position);
  writer.Text(Text);
  writer.Byte(Kind);
  writer.Byte(Code);
  writer.Byte(OptimizeLevel);
  writer.Text(ColumnName);
  writer.Int(static_cast<std::uint16_t>(FieldNo), 2);
  const std::size_t size = static_cast<std::size_t>(std::max(DataSize, 0));
  writer.Int(static_cast<std::uint32_t>(size), 4);
  // A size that is only a result type (the value never evaluated) is written as zeros.
  writer.Item(Value.data(), std::min(size, Value.size()), size);
  writer.Byte(IsNull);
  writer.Int(static_cast<std::uint32_t>(PartialLength), 4);
  writer.Byte(CaseInsensitive);
  writer.Byte(Reserved);
  writer.Byte(DataType);
  writer.Byte(SubType);
  writer.Byte(Scale);
  writer.Int(static_cast<std::uint32_t>(LeftOffset), 4);
  writer.Int(static_cast<std::uint32_t>(RightOffset), 4);
  writer.Int(static_cast<std::uint32_t>(ArgumentCount()), 4);
  writer.Int(static_cast<std::uint32_t>(ArgumentsOffset), 4);
  WritePos = writer.Position();
  return WritePos;
}

std::int32_t TExpToken::ReadRecord(std::span<const std::uint8_t> buffer, std::int32_t position) {
  RecordReader reader(buffer, position);
  Text = reader.Text();
  Kind = reader.Byte();
  Code = reader.Byte();
  OptimizeLevel = reader.Byte();
  ColumnName = reader.Text();
  FieldNo = static_cast<std::int16_t>(reader.Int(2));
  const std::uint32_t size = reader.Int(4);
  const std::span<const std::uint8_t> value = reader.Item(size);  // checked against the buffer
  DataSize = static_cast<std::int32_t>(size);
  // Reached only once the value's bytes are known to be present, so a damaged size raises before
  // it can cause a large allocation.
  SetBufferSize(DataSize);
  if (!value.empty()) std::memcpy(Value.data(), value.data(), value.size());
  IsNull = reader.Byte();
  PartialLength = static_cast<std::int32_t>(reader.Int(4));
  CaseInsensitive = reader.Byte();
  Reserved = reader.Byte();
  DataType = reader.Byte();
  SubType = reader.Byte();
  Scale = reader.Byte();
  LeftOffset = static_cast<std::int32_t>(reader.Int(4));
  RightOffset = static_cast<std::int32_t>(reader.Int(4));
  // With 250 bytes left after the record, at most 250 / 111 = 2 arguments are accepted.
  const std::uint32_t count = reader.Int(4);
  ArgumentsOffset = static_cast<std::int32_t>(reader.Int(4));
  // Every argument is a record of its own: a count the rest of the buffer cannot hold is damage.
  if (count > reader.Remaining() / kRecordOverhead) throw EExpressionBufferCorrupt();
  // Clearing first frees the old argument nodes; resizing alone would keep them in the leading
  // entries.
  Arguments.clear();
  Arguments.resize(count);
  ReadPos = reader.Position();
  return ReadPos;
}

}  // namespace dbe
