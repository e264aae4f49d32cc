#include "util/kv_key_value_file.h"

#include <cstdio>

#include "platform/os/c_file.h"
#include "util/kv_split.h"

namespace {

// The line buffer holds 2022 bytes and the terminating zero.
constexpr std::size_t kMaxLinePieceBytes = 2022;
constexpr std::size_t kMinLineLength = 3;

// The next piece of a line as a fixed line buffer reads it: up to and including '\n', or
// kMaxLinePieceBytes bytes. False at the end of the file or on a read error.
bool ReadLinePiece(std::FILE* in, std::string& piece) {
  piece.clear();
  while (piece.size() < kMaxLinePieceBytes) {
    const int c = std::getc(in);
    if (c == EOF) break;
    piece += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !piece.empty();
}

void CutTrailingControls(std::string& line) {
  // The buffer is a C string: text after a zero byte does not count.
  const std::size_t zero = line.find('\0');
  if (zero != std::string::npos) line.resize(zero);
  while (!line.empty()) {
    const auto last = static_cast<unsigned char>(line.back());
    if (last < 1 || last > 32) break;
    line.pop_back();
  }
}

}  // namespace

bool KV_ReadKeyValueFromFile(const std::string& fileName, const std::string& key,
                             std::string& value) {
  value.clear();
  // Only a regular file is read: a FIFO or device under the name has no keys.
  const os::CFile in = os::OpenCFile(fileName, "rb");
  if (!in) return false;
  for (std::string line; ReadLinePiece(in.get(), line);) {
    CutTrailingControls(line);
    if (line.size() < kMinLineLength || line.compare(0, 2, "//") == 0) continue;
    std::string line_key;
    KV_SplitAtChar(line, line_key, '=');
    if (line_key == key) {
      value = line;
      return true;
    }
  }
  return false;
}
