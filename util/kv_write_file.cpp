#include "util/kv_write_file.h"

#include <string_view>

#include "platform/os/file_replace.h"

bool KV_WriteBufferToFile(const std::string& fileName, const void* data, std::size_t sizeBytes) {
  if (fileName.empty() || (data == nullptr && sizeBytes > 0)) return false;
  // No bytes: data may be null, which a string view must not hold with a size.
  const std::string_view bytes =
      sizeBytes == 0 ? std::string_view()
                     : std::string_view(static_cast<const char*>(data), sizeBytes);
  return os::ReplaceFileContents(fileName, bytes);
}
