// Reads a log file in pieces of at most one line each, the way the log has always read its
// file: a line longer than the read buffer arrives as several pieces. Each piece keeps its
// line end so callers can count exact byte offsets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace util {

class LogLineReader {
 public:
  // The read buffer of the log: a piece holds at most this many bytes, line end included.
  static constexpr std::size_t kMaxPieceBytes = 2022;

  // Requires: `file` is open for reading and positioned at `start_offset`; it stays owned by
  // the caller.
  LogLineReader(std::FILE* file, std::int64_t start_offset);

  // The next piece, line end included; false at the end of the file.
  bool Next(std::string* piece);

  // Byte offset in the file of the first byte of the piece last returned.
  std::int64_t piece_offset() const { return piece_offset_; }

 private:
  std::FILE* file_;
  std::int64_t next_offset_;
  std::int64_t piece_offset_ = -1;
};

// Removes every trailing byte from 0 to 13, so CR and LF (and stray controls) go.
void StripLineEnd(std::string* line);

}  // namespace util
