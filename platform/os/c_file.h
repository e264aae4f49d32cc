// The C run time's buffered files, opened by a program path and closed when the handle goes.
// Only regular files open: a FIFO, device or socket under a file's name would block the
// program or never end, so it is refused like a file that cannot be opened.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace os {

struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// fopen with the C run time's mode letters ("rb", "a+b", "wxb" ...); empty when it fails or
// the path is not a regular file (links followed). "w" empties only a regular file.
CFile OpenCFile(const std::string& path, const char* mode);

}  // namespace os
