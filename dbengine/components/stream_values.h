// Little-endian values of the streams the components store of themselves (query parameters,
// table definitions). A stream that ends early or holds a negative length gives the class
// library's "Stream read error".
#pragma once

#include <cstdint>
#include <string>

namespace classlib {
class TStream;
}

namespace dbc {

std::int32_t ReadStreamInt32(classlib::TStream& stream);
std::uint8_t ReadStreamByte(classlib::TStream& stream);
// length bytes, checked against what the stream still holds.
std::string ReadStreamString(classlib::TStream& stream, std::int32_t length);
// A 32-bit length, then that many bytes.
std::string ReadStreamText(classlib::TStream& stream);

void WriteStreamInt32(classlib::TStream& stream, std::int32_t value);
void WriteStreamByte(classlib::TStream& stream, std::uint8_t value);
void WriteStreamText(classlib::TStream& stream, const std::string& text);

}  // namespace dbc
