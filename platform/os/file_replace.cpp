#include "file_replace.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "descriptor_io.h"
#include "file_descriptor.h"
#include "files.h"
#include "link_target.h"

namespace os {
namespace {

namespace fs = std::filesystem;

// The file a name stands for: a symbolic link is replaced through, in its target's folder, so
// the link stays (also a dangling one, whose target is created).
fs::path ReplacedFile(const std::string& path) { return fs::path(ToNativePath(FinalLinkTarget(path))); }

std::optional<mode_t> PermissionBits(const fs::path& native) {
  struct stat info {};
  if (stat(native.c_str(), &info) != 0) return std::nullopt;
  return info.st_mode & 07777;
}

// A new file in the target's folder, created exclusively, and removed again unless it was
// renamed over the target.
class SiblingTempFile {
 public:
  SiblingTempFile(const fs::path& target, std::optional<mode_t> mode) : target_(target) {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = ".qvn-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 1000; ++attempt) {
      fs::path candidate = folder / (prefix + std::to_string(attempt) + ".tmp");
      FileDescriptor fd(open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd.IsOpen()) {
        path_ = std::move(candidate);
        fd_ = std::move(fd);
        // The umask applied at creation; the old file's bits are taken whole.
        if (mode && fchmod(fd_.Get(), *mode) != 0) Discard();
        return;
      }
      if (errno != EEXIST) return;
    }
  }
  ~SiblingTempFile() { Discard(); }
  SiblingTempFile(const SiblingTempFile&) = delete;
  SiblingTempFile& operator=(const SiblingTempFile&) = delete;

  bool valid() const { return fd_.IsOpen(); }
  int fd() const { return fd_.Get(); }

  // Flushes the contents to the disk and renames the file over the target; with kNew the
  // target must not exist by then (EEXIST otherwise).
  enum class Placing { kReplace, kNew };
  bool Commit(Placing placing = Placing::kReplace) {
    if (fsync(fd_.Get()) != 0 || !fd_.Close()) return false;
    const unsigned flags = placing == Placing::kNew ? RENAME_NOREPLACE : 0;
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), flags) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  void Discard() {
    if (path_.empty()) return;
    const int reason = errno;
    fd_.Close();
    unlink(path_.c_str());
    path_.clear();
    errno = reason;
  }

  fs::path target_;
  fs::path path_;
  FileDescriptor fd_;
};

}  // namespace

class FileReplacement::Temp : public SiblingTempFile {
 public:
  using SiblingTempFile::SiblingTempFile;
};

FileReplacement::FileReplacement(const std::string& path) {
  const fs::path target = ReplacedFile(path);
  temp_ = std::make_unique<Temp>(target, PermissionBits(target));
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::IsOpen() const { return temp_->valid(); }

bool FileReplacement::Write(std::string_view bytes) {
  return temp_->valid() && WriteBytes(temp_->fd(), bytes);
}

bool FileReplacement::Commit() { return temp_->valid() && temp_->Commit(); }

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  FileReplacement replacement(path);
  return replacement.Write(bytes) && replacement.Commit();
}

namespace {

// The copy is whole under its temporary name before it takes the target's name, so a copy cut
// short (a full disk) leaves no target behind.
bool CopyThroughTemp(const std::string& from, const std::string& to,
                     SiblingTempFile::Placing placing) {
  FileDescriptor source = OpenExistingFile(from, FileAccess::kRead);
  if (!source.IsOpen()) return false;
  struct stat info {};
  if (fstat(source.Get(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const fs::path target =
      placing == SiblingTempFile::Placing::kNew ? fs::path(ToNativePath(to)) : ReplacedFile(to);
  // Refused at once rather than after a copy that cannot be placed.
  if (placing == SiblingTempFile::Placing::kNew && access(target.c_str(), F_OK) == 0) {
    errno = EEXIST;
    return false;
  }
  SiblingTempFile temp(target, info.st_mode & 07777);
  if (!temp.valid()) return false;
  char buffer[65536];
  for (;;) {
    const std::int64_t got = ReadFully(source.Get(), buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) break;
    if (!WriteBytes(temp.fd(), std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
  }
  return temp.Commit(placing);
}

}  // namespace

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  return CopyThroughTemp(from, to, SiblingTempFile::Placing::kReplace);
}

bool CopyFileAsNew(const std::string& from, const std::string& to) {
  return CopyThroughTemp(from, to, SiblingTempFile::Placing::kNew);
}

}  // namespace os
