// Reading and writing a test file's exact bytes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// In one copy: a character at a time through istreambuf_iterator took seconds for the tables
// of some tests in a sanitized build.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in.peek() != std::ifstream::traits_type::eof()) bytes << in.rdbuf();
  return std::move(bytes).str();
}

// The same bytes in another container of bytes (std::vector<std::uint8_t>, std::vector<char>).
template <typename Bytes>
Bytes ReadFileBytesAs(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  return Bytes(bytes.begin(), bytes.end());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testing_support
