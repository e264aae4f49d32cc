#include "kv_file_ops.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>

#include "platform/os/c_file.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"

namespace {

// The log's head copy moves blocks of this size.
constexpr std::size_t kAppendBlockBytes = 2054;

// The size of an open file by seeking to its end; the position is left there. -1 on failure.
std::int64_t SeekToEnd(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
}

bool IsFolder(std::FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::int32_t KV_GetFileSize(const char* path) {
  if (path == nullptr) return 0;
  const os::CFile file = os::OpenCFile(path, "rb");
  if (!file || IsFolder(file.get())) return 0;
  const std::int64_t size = SeekToEnd(file.get());
  if (size < 0) return 0;
  if (size > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(size);
}

bool KV_AppendFileHead(const char* source, const char* target, std::int32_t count) {
  if (source == nullptr || target == nullptr) return false;
  const os::CFile in = os::OpenCFile(source, "rb");
  if (!in || IsFolder(in.get())) return false;
  std::int64_t to_copy = SeekToEnd(in.get());
  if (to_copy < 0 || fseeko(in.get(), 0, SEEK_SET) != 0) return false;
  if (count > 0 && count < to_copy) to_copy = count;

  const os::CFile out = os::OpenCFile(target, "a+b");
  if (!out) return false;
  char block[kAppendBlockBytes];
  std::int64_t written = 0;
  while (written < to_copy) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(to_copy - written, static_cast<std::int64_t>(sizeof block)));
    const std::size_t got = std::fread(block, 1, want, in.get());
    if (got == 0) break;
    const std::size_t put = std::fwrite(block, 1, got, out.get());
    written += static_cast<std::int64_t>(put);
    if (put < got) break;
  }
  // Buffered bytes that fail to reach the file are not written either.
  return std::fflush(out.get()) == 0 && written == to_copy;
}

bool Kvb_CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
  if (failIfExists) return os::CopyFile(source, target, true);
  return os::CopyFileReplacing(source, target);
}
