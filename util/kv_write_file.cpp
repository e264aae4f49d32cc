#include "util/kv_write_file.h"

#include <cstdio>
#include <memory>
#include <random>

#include "platform/os/files.h"
#include "util/kv_convert.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A fresh file next to the target, created exclusively so no other file is ever overwritten.
FilePtr CreateTemporaryBeside(const std::string& fileName, std::string& temporaryName) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporaryName = fileName + ".tmp" + KV_ULongToHex8(entropy());
    FilePtr file(std::fopen(os::ToNativePath(temporaryName).c_str(), "wbx"));
    if (file) return file;
  }
  return nullptr;
}

}  // namespace

void KV_WriteBufferToFile(const std::string& fileName, const void* data, std::size_t sizeBytes) {
  if (fileName.empty() || (data == nullptr && sizeBytes > 0)) return;
  std::string temporaryName;
  FilePtr file = CreateTemporaryBeside(fileName, temporaryName);
  if (!file) return;
  bool written = sizeBytes == 0 || std::fwrite(data, 1, sizeBytes, file.get()) == sizeBytes;
  written = std::fclose(file.release()) == 0 && written;
  if (!written || !os::RenameFile(temporaryName, fileName)) os::DeleteFile(temporaryName);
}
