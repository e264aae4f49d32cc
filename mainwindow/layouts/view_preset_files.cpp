// Reading, writing and deleting the files of a view preset.
#include "mainwindow/layouts/view_preset_files.h"

#include <cstdio>

#include "mainwindow/layouts/view_layout.h"
#include "platform/classlib/exception.h"
#include "platform/os/c_file.h"
#include "platform/os/file_replace.h"
#include "util/kv_existence.h"
#include "util/kv_file_delete.h"

namespace mainwindow {

void WritePresetFile(const std::string& path, const std::string& bytes) {
  if (!os::ReplaceFileContents(path, bytes)) {
    throw classlib::Exception("Cannot write the file " + path);
  }
}

void DeletePresetFile(const std::string& path) {
  // A path with no file counts as already deleted, so deleting it twice raises nothing.
  if (!KV_FileExists(path.c_str())) return;
  if (!KV_RemoveFile(path.c_str())) throw classlib::Exception("Cannot delete the file " + path);
}

std::optional<std::string> ReadPresetFile(const std::string& path) {
  if (!KV_FileExists(path.c_str())) return std::nullopt;
  const os::CFile file = os::OpenCFile(path, "rb");
  if (!file) return std::nullopt;
  std::string bytes(kMaxLayoutFileBytes, '\0');
  // The buffer starts at the full limit and shrinks to the count read: a 10-byte file gives 10
  // bytes, an empty one an empty string, not nullopt.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  // A short count may just mean the end of the file; ferror tells a failed read apart.
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return bytes;
}

}  // namespace mainwindow
