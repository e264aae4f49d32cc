// Sparse files of several gigabytes for tests of 64-bit sizes: holes everywhere except for a
// few pieces of text, so they cost no disk space and no time to make.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

struct FilePiece {
  std::int64_t offset;
  std::string bytes;
};

inline void MakeSparseFile(const std::string& path, std::int64_t size_bytes,
                           const std::vector<FilePiece>& pieces) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  bool ok = ftruncate(fd, size_bytes) == 0;
  for (const FilePiece& piece : pieces) {
    ok = ok && pwrite(fd, piece.bytes.data(), piece.bytes.size(), piece.offset) ==
                   static_cast<ssize_t>(piece.bytes.size());
  }
  close(fd);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

// `count` bytes of a file from `offset`; fewer at its end.
inline std::string ReadFileRange(const std::string& path, std::int64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace testing_support
