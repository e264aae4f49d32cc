/*
 * Reads and writes the integers, bytes and texts of component streams, with each read checked
 * against the bytes left before it touches the stream.
 */
#include "dbengine/components/stream_values.h"

#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/stream.h"

namespace dbc {
namespace {

// With size 10 and position 8, a count of 4 exceeds the 2 bytes left and raises the error; a count
// of 2 passes.
void NeedBytes(classlib::TStream& stream, std::int64_t count) {
  if (count < 0 || count > stream.Size() - stream.Position()) {
    classlib::DatabaseError("Stream read error");
  }
}

}  // namespace

std::int32_t ReadStreamInt32(classlib::TStream& stream) {
  NeedBytes(stream, 4);
  std::uint8_t bytes[4];
  stream.ReadBuffer(bytes, 4);
  return dbe::ReadInt32LE(bytes);
}

std::uint8_t ReadStreamByte(classlib::TStream& stream) {
  NeedBytes(stream, 1);
  std::uint8_t byte = 0;
  stream.ReadBuffer(&byte, 1);
  return byte;
}

// The check comes before the allocation, so a damaged length raises an error instead of reserving
// a huge string.
std::string ReadStreamString(classlib::TStream& stream, std::int32_t length) {
  NeedBytes(stream, length);
  std::string text(static_cast<std::size_t>(length), '\0');
  if (length > 0) stream.ReadBuffer(text.data(), length);
  return text;
}

std::string ReadStreamText(classlib::TStream& stream) {
  return ReadStreamString(stream, ReadStreamInt32(stream));
}

void WriteStreamInt32(classlib::TStream& stream, std::int32_t value) {
  std::uint8_t bytes[4];
  dbe::WriteInt32LE(value, bytes);
  stream.WriteBuffer(bytes, 4);
}

void WriteStreamByte(classlib::TStream& stream, std::uint8_t value) {
  stream.WriteBuffer(&value, 1);
}

// "abc" becomes 3, 0, 0, 0 and then its three bytes; an empty text is just four zero bytes.
void WriteStreamText(classlib::TStream& stream, const std::string& text) {
  WriteStreamInt32(stream, static_cast<std::int32_t>(text.size()));
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

}  // namespace dbc
