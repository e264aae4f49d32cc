// The C run time's buffered files, opened by a program path and closed when the handle goes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace os {

struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// fopen with the C run time's mode letters ("rb", "a+b" ...); empty when it fails.
CFile OpenCFile(const std::string& path, const char* mode);

}  // namespace os
