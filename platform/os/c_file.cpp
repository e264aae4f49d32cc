#include "c_file.h"

#include "files.h"

namespace os {

CFile OpenCFile(const std::string& path, const char* mode) {
  return CFile(std::fopen(ToNativePath(path).c_str(), mode));
}

}  // namespace os
