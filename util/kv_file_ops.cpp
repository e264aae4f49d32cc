#include "kv_file_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "platform/os/c_file.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"

namespace {

// The log's head copy moves blocks of this size.
constexpr std::size_t kAppendBlockBytes = 2054;

std::int64_t FileSize(std::FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

// Where the data that starts at or after `offset` begins; `end` when only a hole follows.
// A file system that cannot tell has no holes.
std::int64_t NextDataOffset(int fd, std::int64_t offset, std::int64_t end) {
  const off_t data = lseek(fd, offset, SEEK_DATA);
  if (data >= 0) return std::min<std::int64_t>(data, end);
  return errno == ENXIO ? end : offset;
}

std::int64_t NextHoleOffset(int fd, std::int64_t offset, std::int64_t end) {
  const off_t hole = lseek(fd, offset, SEEK_HOLE);
  return hole >= 0 ? std::min<std::int64_t>(hole, end) : end;
}

// Copies bytes [offset, end) of `in` to the end of `out` in blocks; the bytes written.
std::int64_t AppendData(int in, int out, std::int64_t offset, std::int64_t end) {
  char block[kAppendBlockBytes];
  std::int64_t written = 0;
  while (offset + written < end) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(end - offset - written, static_cast<std::int64_t>(sizeof block)));
    const ssize_t got = pread(in, block, want, offset + written);
    if (got <= 0) break;
    const auto bytes = static_cast<std::int64_t>(got);
    if (os::WriteFully(out, block, bytes) != bytes) break;
    written += bytes;
  }
  return written;
}

}  // namespace

std::int64_t KV_GetFileSize(const char* path) {
  if (path == nullptr) return 0;
  const os::CFile file = os::OpenCFile(path, "rb");
  if (!file) return 0;
  return std::max<std::int64_t>(FileSize(file.get()), 0);
}

bool KV_AppendFileHead(const char* source, const char* target, std::int64_t count) {
  if (source == nullptr || target == nullptr) return false;
  const os::CFile in = os::OpenCFile(source, "rb");
  if (!in) return false;
  std::int64_t to_copy = FileSize(in.get());
  if (to_copy < 0) return false;
  if (count > 0 && count < to_copy) to_copy = count;

  const os::CFile out = os::OpenCFile(target, "a+b");
  if (!out) return false;
  // Both files are worked on through their descriptors only, so no stream buffer is involved.
  const int in_fd = fileno(in.get());
  const int out_fd = fileno(out.get());
  std::int64_t copied = 0;
  while (copied < to_copy) {
    const std::int64_t data = NextDataOffset(in_fd, copied, to_copy);
    if (data > copied) {
      // A hole: the target grows by as many zero bytes without writing them.
      const std::int64_t target_size = FileSize(out.get());
      if (target_size < 0 || ftruncate(out_fd, target_size + (data - copied)) != 0) break;
      copied = data;
      continue;
    }
    const std::int64_t data_end = NextHoleOffset(in_fd, copied, to_copy);
    const std::int64_t written = AppendData(in_fd, out_fd, copied, data_end);
    copied += written;
    if (copied < data_end) break;
  }
  return copied == to_copy;
}

bool Kvb_CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
  if (failIfExists) return os::CopyFile(source, target, true);
  return os::CopyFileReplacing(source, target);
}
