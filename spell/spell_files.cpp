/*
 * Wraps the operating system's file calls for the spelling code: naming a custom dictionary,
 * testing whether a file can be written, making folders, moving a file to the Trash and taking a
 * stamp of an open file.
 */
#include "spell_files.h"

#include <sys/stat.h>

#include "platform/os/descriptor_io.h"
#include "platform/os/files.h"
#include "platform/os/trash.h"

namespace spell {

// Only the last extension goes: "/tmp/my.words.txt" gives "my.words.adu". An empty name gives just
// ".adu".
std::string CustomDictionaryFileName(const std::string& typed) {
  const std::size_t slash = typed.rfind('/');
  const std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".adu";
}


bool CanCreateFile(const std::string& path, bool delete_on_close) {
  if (path.empty()) return false;
  // Creating comes first, so that delete_on_close can only remove a file made by this call.
  if (os::FileDescriptor created = os::CreateNewFile(path); created.IsOpen()) {
    created.Close();
    if (delete_on_close) os::DeleteFile(path);
    return true;
  }
  return os::OpenExistingFile(path, os::FileAccess::kReadWrite).IsOpen();
}

void ForceFolders(const std::string& path) {
  if (path.empty() || os::IsDirectory(path)) return;
  os::CreateDirectories(path);
}

bool DeleteToRecycleBin(const std::string& path, bool /*confirm*/) { return os::MoveToTrash(path); }

std::optional<FileStamp> StampOfDescriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  FileStamp stamp;
  // Widened to 64 bits before multiplying, so the nanosecond count does not overflow where tv_sec
  // is narrower.
  stamp.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                      info.st_mtim.tv_nsec;
  stamp.size_bytes = info.st_size;
  stamp.file_number = info.st_ino;
  stamp.device = info.st_dev;
  return stamp;
}

}  // namespace spell
