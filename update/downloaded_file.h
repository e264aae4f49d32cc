// A local copy of a downloaded address: a file of its own, made fresh in the temporary folder
// and removed when the object goes, so no download outlives its reader.
#pragma once

#include <string>

#include "platform/os/file_descriptor.h"

namespace update {

class TDownloadedFile {
 public:
  // Holds no file.
  TDownloadedFile() = default;
  ~TDownloadedFile();
  TDownloadedFile(TDownloadedFile&& other) noexcept;
  TDownloadedFile& operator=(TDownloadedFile&& other) noexcept;
  TDownloadedFile(const TDownloadedFile&) = delete;
  TDownloadedFile& operator=(const TDownloadedFile&) = delete;

  // A new empty file, created exclusively under a name nobody else has; throws
  // std::system_error when it cannot be made.
  static TDownloadedFile Create();

  // The file's path (Windows-1252); empty when the object holds none.
  const std::string& Path() const { return path_; }
  bool HoldsFile() const { return !path_.empty(); }
  // The descriptor the contents are written through; closed by CloseForWriting.
  int WriteFd() const { return write_fd_.Get(); }
  // Closes the writing descriptor; false when the system reports that the contents were not
  // written whole.
  bool CloseForWriting();
  // Removes the file now.
  void Remove();

 private:
  std::string path_;
  os::FileDescriptor write_fd_;
};

}  // namespace update
