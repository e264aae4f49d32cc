// The files paste as file wrote for one paste: kept until the next paste as file or the end
// of the program, so a slow receiver still finds the file it was handed.
#pragma once

#include <string>
#include <vector>

#include "util/kv_file_delete.h"

namespace mainwindow {

class PastedTempFiles {
 public:
  PastedTempFiles() = default;
  ~PastedTempFiles() { DeleteAll(); }
  PastedTempFiles(const PastedTempFiles&) = delete;
  PastedTempFiles& operator=(const PastedTempFiles&) = delete;

  void Add(std::string path) { paths_.push_back(std::move(path)); }
  void DeleteAll() {
    for (const std::string& path : paths_) KV_RemoveFile(path.c_str());
    paths_.clear();
  }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};

}  // namespace mainwindow
