/*
 * Paths are converted to native names just before they reach the system, and names read back pass
 * through FromNativePath. QueryFile gathers the status that IsFile, IsDirectory and IsDocumentFile
 * judge by. Plain system calls set errno themselves, while CreateDirectories, SetReadOnly and
 * ListDirectory get an error_code that Report carries over, so callers find the reason in the same
 * place.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "code_page.h"
#include "file_replace.h"

namespace os {
namespace {

namespace fs = std::filesystem;

fs::path Native(const std::string& path) { return fs::path(ToNativePath(path)); }

// Success leaves errno untouched, so errno means something only after a false result.
bool Report(const std::error_code& error) {
  if (error) {
    errno = error.value();
    return false;
  }
  return true;
}

FileTime FromTimespec(std::int64_t seconds, std::uint32_t nanoseconds) {
  return FileTime(std::chrono::duration_cast<FileTime::duration>(
      std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

}  // namespace

std::string ToNativePath(std::string_view path) { return Cp1252ToUtf8(path); }

std::string FromNativePath(std::string_view native_path) {
  return Utf8ToCp1252Lossless(native_path);
}

std::optional<FileStatus> QueryFile(const std::string& path) {
  struct statx info {};
  const std::string native = ToNativePath(path);
  if (native.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  if (statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    return std::nullopt;
  }
  FileStatus status;
  status.is_directory = S_ISDIR(info.stx_mode);
  status.is_regular = S_ISREG(info.stx_mode);
  status.read_only = (info.stx_mode & S_IWUSR) == 0;
  // The name is taken from the path as given, so a link called ".cfg" is hidden whatever its
  // target is called. A path ending in '/' gives an empty name, hence the test before name[0].
  const auto name = fs::path(native).filename().native();
  status.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  status.size_bytes = static_cast<std::int64_t>(info.stx_size);
  status.modified = FromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  // Asking for the birth time does not guarantee it; the returned mask tells whether the file
  // system filled it in.
  status.created = (info.stx_mask & STATX_BTIME)
                       ? FromTimespec(info.stx_btime.tv_sec, info.stx_btime.tv_nsec)
                       : FromTimespec(info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec);
  return status;
}

bool IsFile(const std::string& path) {
  const auto status = QueryFile(path);
  return status && status->is_regular;
}

bool IsDirectory(const std::string& path) {
  const auto status = QueryFile(path);
  return status && status->is_directory;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(Native(a), Native(b), error) && !error;
}

bool IsDocumentFile(const std::string& path) {
  // access also fails for a missing path, so IsFile must hold first or a missing file would pass
  // as a document.
  return IsFile(path) && access(ToNativePath(path).c_str(), X_OK) != 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool fail_if_exists) {
  return fail_if_exists ? CopyFileAsNew(from, to) : CopyFileReplacing(from, to);
}

bool DeleteFile(const std::string& path) {
  return unlink(ToNativePath(path).c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  // An existing file at the new name is replaced; MoveFileNoReplace is the call that refuses.
  return rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
  return mkdir(ToNativePath(path).c_str(), 0777) == 0;
}

bool CreateDirectories(const std::string& path) {
  std::error_code error;
  // The returned bool is false also when the folder already exists, so only the error code
  // decides.
  fs::create_directories(Native(path), error);
  return Report(error);
}

bool RemoveDirectory(const std::string& path) {
  return rmdir(ToNativePath(path).c_str()) == 0;
}

bool SetReadOnly(const std::string& path, bool read_only) {
  std::error_code error;
  // Removing takes the write bit from everyone, but restoring gives it to the owner alone: 0664
  // becomes 0444, then 0644.
  const auto write_bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if (read_only) {
    fs::permissions(Native(path), write_bits, fs::perm_options::remove, error);
  } else {
    fs::permissions(Native(path), fs::perms::owner_write, fs::perm_options::add, error);
  }
  return Report(error);
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& path) {
  std::error_code error;
  fs::directory_iterator it(Native(path), error);
  if (!Report(error)) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    std::error_code type_error;
    const bool is_directory = it->is_directory(type_error);
    // type_error is ignored, so an entry whose type cannot be read is still listed; a dangling
    // link shows as a link and not a folder.
    const bool is_symlink = it->is_symlink(type_error);
    entries.push_back({FromNativePath(it->path().filename().native()), is_directory, is_symlink});
  }
  // An error while stepping discards what was gathered, so callers never take a partial listing
  // for a whole one.
  if (!Report(error)) return std::nullopt;
  return entries;
}

std::string CurrentDirectory() {
  std::error_code error;
  const auto current = fs::current_path(error);
  return error ? std::string() : FromNativePath(current.native());
}

bool SetCurrentDirectory(const std::string& path) {
  return chdir(ToNativePath(path).c_str()) == 0;
}

}  // namespace os
