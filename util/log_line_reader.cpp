/*
 * Reads a file byte by byte into bounded pieces while counting offsets, and strips line ends
 * separately so that the count stays exact.
 */
#include "log_line_reader.h"

namespace util {

LogLineReader::LogLineReader(std::FILE* file, std::int64_t start_offset)
    : file_(file), next_offset_(start_offset) {}

bool LogLineReader::Next(std::string* piece) {
  piece->clear();
  // A line of 3000 bytes comes back as 2022 bytes, then 978.
  while (piece->size() < kMaxPieceBytes) {
    const int c = std::getc(file_);
    if (c == EOF) break;
    piece->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (piece->empty()) return false;
  piece_offset_ = next_offset_;
  next_offset_ += static_cast<std::int64_t>(piece->size());
  return true;
}

void StripLineEnd(std::string* line) {
  while (!line->empty() && static_cast<unsigned char>(line->back()) <= 13) line->pop_back();
}

}  // namespace util
