/*
 * Owns one temporary download file: its path and the descriptor that writes it. Ownership passes
 * by move, and whichever object holds the path last deletes the file.
 */
#include "update/downloaded_file.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/os/files.h"
#include "platform/os/user_folders.h"

namespace update {

TDownloadedFile::~TDownloadedFile() { Remove(); }

TDownloadedFile::TDownloadedFile(TDownloadedFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), write_fd_(std::move(other.write_fd_)) {}

TDownloadedFile& TDownloadedFile::operator=(TDownloadedFile&& other) noexcept {
  if (this != &other) {
    // The file held so far would stay on disk if its path were simply overwritten.
    Remove();
    path_ = std::exchange(other.path_, {});
    write_fd_ = std::move(other.write_fd_);
  }
  return *this;
}

TDownloadedFile TDownloadedFile::Create() {
  std::string folder = os::UserFolderPath(os::UserFolder::kTemporary);
  if (folder.empty()) folder = "/tmp";
  std::string native = os::ToNativePath(folder) + "/qvn-download-XXXXXX";
  // Replaces the X's in native with the chosen name, so the path is taken from it afterwards.
  // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  const int fd = mkostemp(native.data(), O_CLOEXEC);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot make a download file in " + folder);
  }
  TDownloadedFile file;
  file.write_fd_ = os::FileDescriptor(fd);
  file.path_ = os::FromNativePath(native);
  return file;
}

bool TDownloadedFile::CloseForWriting() { return write_fd_.Close(); }

void TDownloadedFile::Remove() {
  write_fd_.Close();
  // Emptying the path makes a second call, such as the destructor's after an explicit Remove, do
  // nothing.
  if (!path_.empty()) os::DeleteFile(std::exchange(path_, {}));
}

}  // namespace update
