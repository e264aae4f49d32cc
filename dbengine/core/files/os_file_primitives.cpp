#include "dbengine/core/files/os_file_primitives.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <utility>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/files/copy_before_write.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/files/process_region_locks.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/file_mask.h"
#include "platform/os/file_move.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace dbe {
namespace {

std::string OSPath(const std::string& name) { return ForwardSlashesToBackslashes(name); }

bool ValidRange(std::int64_t offset, std::int64_t length) {
  return offset >= 0 && length >= 1 &&
         offset <= std::numeric_limits<std::int64_t>::max() - (length - 1);
}

// False with errno set for a closed handle or a range that is empty or runs past the largest
// offset.
bool CheckRegion(const OSFileHandle& handle, std::int64_t offset, std::int64_t length) {
  if (!handle.IsOpen()) {
    errno = EBADF;
    return false;
  }
  if (!ValidRange(offset, length)) {
    errno = EINVAL;
    return false;
  }
  return true;
}

// Bits 31-25 year - 1980, 24-21 month, 20-16 day, 15-11 hour, 10-5 minute, 4-0 seconds / 2.
std::int32_t ToDosDateTime(os::FileTime time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0x00210000;  // 1980-01-01 00:00:00
  const int year = local.tm_year + 1900;
  if (year < 1980) return 0x00210000;
  if (year > 2107) return static_cast<std::int32_t>(0xFF9FBF7Du);  // 2107-12-31 23:59:58
  const std::uint32_t value = (static_cast<std::uint32_t>(year - 1980) << 25) |
                              (static_cast<std::uint32_t>(local.tm_mon + 1) << 21) |
                              (static_cast<std::uint32_t>(local.tm_mday) << 16) |
                              (static_cast<std::uint32_t>(local.tm_hour) << 11) |
                              (static_cast<std::uint32_t>(local.tm_min) << 5) |
                              static_cast<std::uint32_t>(local.tm_sec / 2);
  return static_cast<std::int32_t>(value);
}

// Claims the sharing the open asked for; a refused claim closes the descriptor.
OSFileHandle Share(os::FileDescriptor descriptor, bool read_only, bool exclusive) {
  if (!descriptor.IsOpen()) return OSFileHandle();
  const auto kind = exclusive ? os::RangeLockKind::kExclusive : os::RangeLockKind::kShared;
  if (!os::TryShareLock(descriptor.Get(), kind)) {
    const int error = errno;
    descriptor.Close();
    errno = error;
    return OSFileHandle();
  }
  return OSFileHandle(std::move(descriptor), read_only);
}

// Runs the operation on the named file while holding its share lock exclusively, so that no
// open of it, here or in another process, is cut off from its name. A file that cannot be
// opened to claim it (missing, unreadable) is left to the operation to report on.
template <typename Operation>
bool WithExclusiveClaim(const std::string& name, Operation operation) {
  os::FileDescriptor claim = os::OpenExistingFile(OSPath(name), os::FileAccess::kRead);
  if (claim.IsOpen() && !os::TryShareLock(claim.Get(), os::RangeLockKind::kExclusive)) {
    return false;  // errno EWOULDBLOCK: someone holds the file open
  }
  return operation();
}

// Every write, cut and emptying of a file goes through here first, so that a snapshot of the
// file keeps the bytes it is about to lose. end: TCopyBeforeWrite::kToTheEnd for a cut.
void BeforeWriting(const OSFileHandle& handle, std::int64_t offset, std::int64_t end) {
  TCopyBeforeWrite::Instance().BeforeWrite(handle.Identity(), offset, end);
}

// The handle's position, asked only while some snapshot is kept (-1 on failure: a write that
// fails to seek fails too).
std::int64_t PositionForSnapshots(const OSFileHandle& handle) {
  return os::SeekDescriptor(handle.Descriptor(), os::SeekOrigin::kCurrent, 0);
}

// Keeps errno across the clean-up of a failed step.
template <typename CleanUp>
bool FailWith(CleanUp clean_up) {
  const int error = errno;
  clean_up();
  errno = error;
  return false;
}

}  // namespace

bool PublishNewFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  // A hidden name beside the target, unique to this thread among the living ones.
  const auto cut = name.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  const std::string stem = folder + "." + base + "." + std::to_string(::gettid()) + ".";
  std::string temporary;
  os::FileDescriptor file;
  for (int attempt = 0; !file.IsOpen(); ++attempt) {
    temporary = stem + std::to_string(attempt) + ".tmp";
    file = os::CreateNewFile(OSPath(temporary));
    if (!file.IsOpen() && (errno != EEXIST || attempt == 99)) return false;  // a leftover
  }
  const auto remove = [&] {
    file.Close();
    os::DeleteFile(OSPath(temporary));
  };
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (os::WriteFully(file.Get(), bytes.data(), size) != size) return FailWith(remove);
  if (!os::MoveFileNoReplace(OSPath(temporary), OSPath(name))) return FailWith(remove);
  // Only the file that won goes to the disk: racing creators pay for one sync, not one each.
  return os::SyncDescriptor(file.Get()) && file.Close();
}

int GetFileReadOnly(const std::string& name) {
  const auto status = os::QueryFile(OSPath(name));
  if (!status) {
    os::SetLastErrorCode(ENOENT);
    return -1;
  }
  return status->read_only ? 1 : 0;
}

std::int32_t GetOSFileAge(const std::string& name) {
  const auto status = os::QueryFile(OSPath(name));
  if (!status || status->is_directory) return -1;
  return ToDosDateTime(status->modified);
}

bool OSFileExists(const std::string& name) { return os::IsFile(OSPath(name)); }

bool FileHandleStillNamed(const OSFileHandle& handle) {
  struct stat status{};
  return handle.IsOpen() && ::fstat(handle.Descriptor(), &status) == 0 && status.st_nlink > 0;
}

OSFileHandle OpenFileHandle(const std::string& name, bool read_only, bool exclusive,
                            bool /*temporary*/, bool /*hidden*/) {
  const auto access = read_only ? os::FileAccess::kRead : os::FileAccess::kReadWrite;
  return Share(os::OpenExistingFile(OSPath(name), access), read_only, exclusive);
}

OSFileHandle CreateFileHandle(const std::string& name, bool /*temporary*/, bool /*hidden*/) {
  // Empty the file only once the exclusive claim holds, so that a file in use stays intact.
  OSFileHandle handle = Share(os::OpenOrCreateFile(OSPath(name)), false, true);
  if (handle.IsOpen()) BeforeWriting(handle, 0, TCopyBeforeWrite::kToTheEnd);
  if (handle.IsOpen() && !os::TruncateTo(handle.Descriptor(), 0)) {
    const int error = errno;
    handle.Close();
    errno = error;
  }
  return handle;
}

OSFileHandle CreateNewFileHandle(const std::string& name) {
  return Share(os::CreateNewFile(OSPath(name)), false, true);
}

bool CloseFileHandle(OSFileHandle& handle) { return handle.Close(); }

bool DeleteFileByName(const std::string& name) {
  return WithExclusiveClaim(name, [&] { return os::DeleteFile(OSPath(name)); });
}

bool RenameFileByName(const std::string& old_name, const std::string& new_name) {
  return WithExclusiveClaim(
      old_name, [&] { return os::MoveFileNoReplace(OSPath(old_name), OSPath(new_name)); });
}

bool ReplaceFileByName(const std::string& old_name, const std::string& target_name) {
  return WithExclusiveClaim(
      target_name, [&] { return os::RenameFile(OSPath(old_name), OSPath(target_name)); });
}

bool LockFileRegion(OSFileHandle& handle, std::int64_t offset, std::int64_t length) {
  if (!CheckRegion(handle, offset, length)) return false;
  const auto kind = handle.ReadOnly() ? os::RangeLockKind::kShared : os::RangeLockKind::kExclusive;
  errno = EWOULDBLOCK;  // what a refusal by this process's own table reports
  return ProcessRegionLocks::Instance().Acquire(
      handle.Identity(), handle.LockOwner(), offset, length,
      [&] { return os::TryLockRange(handle.Descriptor(), offset, length, kind); });
}

bool UnlockFileRegion(OSFileHandle& handle, std::int64_t offset, std::int64_t length) {
  if (!CheckRegion(handle, offset, length)) return false;
  errno = ENOLCK;  // no range of this handle was locked exactly so
  return ProcessRegionLocks::Instance().Release(
      handle.Identity(), handle.LockOwner(), offset, length,
      [&] { return os::UnlockRange(handle.Descriptor(), offset, length); });
}

std::int64_t SeekFileHandle(OSFileHandle& handle, std::uint16_t origin, std::int64_t offset) {
  if (origin > 2) {
    errno = EINVAL;
    return -1;
  }
  return os::SeekDescriptor(handle.Descriptor(), static_cast<os::SeekOrigin>(origin), offset);
}

std::int32_t ReadFileHandle(OSFileHandle& handle, void* buffer, std::int32_t count) {
  return static_cast<std::int32_t>(os::ReadFully(handle.Descriptor(), buffer, count));
}

std::int32_t WriteFileHandle(OSFileHandle& handle, const void* buffer, std::int32_t count) {
  if (TCopyBeforeWrite::Instance().Active() && count > 0) {
    const std::int64_t position = PositionForSnapshots(handle);
    if (position < 0) return -1;
    BeforeWriting(handle, position, position + count);
  }
  return static_cast<std::int32_t>(os::WriteFully(handle.Descriptor(), buffer, count));
}

std::int32_t ReadFileHandleAt(OSFileHandle& handle, void* buffer, std::int32_t count,
                              std::int64_t offset) {
  return static_cast<std::int32_t>(os::ReadFullyAt(handle.Descriptor(), buffer, count, offset));
}

std::int32_t WriteFileHandleAt(OSFileHandle& handle, const void* buffer, std::int32_t count,
                               std::int64_t offset) {
  if (count > 0) BeforeWriting(handle, offset, offset + count);
  return static_cast<std::int32_t>(os::WriteFullyAt(handle.Descriptor(), buffer, count, offset));
}

std::int32_t WriteFileHandleGatheredAt(OSFileHandle& handle, std::span<const os::WritePiece> pieces,
                                       std::int64_t offset) {
  if (TCopyBeforeWrite::Instance().Active()) {
    std::int64_t count = 0;
    for (const os::WritePiece& piece : pieces) count += piece.count;
    BeforeWriting(handle, offset, offset + count);
  }
  return static_cast<std::int32_t>(os::WriteGatheredAt(handle.Descriptor(), pieces, offset));
}

bool TruncateFileHandle(OSFileHandle& handle) {
  if (TCopyBeforeWrite::Instance().Active()) {
    const std::int64_t position = PositionForSnapshots(handle);
    if (position < 0) return false;
    BeforeWriting(handle, position, TCopyBeforeWrite::kToTheEnd);
  }
  return os::TruncateAtPosition(handle.Descriptor());
}

bool FlushFileHandle(OSFileHandle& handle) { return os::SyncDescriptor(handle.Descriptor()); }

void ListFileNames(std::vector<std::string>& list, const std::string& mask, bool keep_extensions) {
  list.clear();
  const std::string path = OSPath(mask);
  const auto cut = path.rfind('/');
  const std::string folder =
      cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
  // "*.*" matches the names without an extension too.
  const std::string name_mask = cut == std::string::npos ? path : path.substr(cut + 1);
  const auto entries = os::ListDirectory(folder);
  if (!entries) return;
  for (const auto& entry : *entries) {
    // Folders and hidden files are not listed.
    if (entry.is_directory || entry.name.empty() || entry.name[0] == '.') continue;
    if (!os::MatchesFileMask(entry.name, name_mask)) continue;
    list.push_back(keep_extensions ? entry.name : RemoveFileExt(entry.name));
  }
  std::sort(list.begin(), list.end(),
            [](const std::string& a, const std::string& b) { return CompareIgnoreCase(a, b) < 0; });
}

int GetOSError() { return os::LastErrorCode(); }

bool IsNetworkFileSystemType(std::int64_t type) {
  // The kernel's magic numbers of these file systems (linux/magic.h and the file systems' own).
  static constexpr std::int64_t kNetworkTypes[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x5346414F,  // AFS (OpenAFS)
      0x6B414653,  // AFS (kernel)
      0x73757245,  // Coda
      0x00C36400,  // Ceph
      0x01021997,  // 9P
      0x0BD00BD0,  // Lustre
      0x65735546,  // FUSE: sshfs, GlusterFS and other remote mounts live here
      0x564C,      // NCP
      0x7461636F,  // OCFS2
      0x01161970,  // GFS2
  };
  return std::find(std::begin(kNetworkTypes), std::end(kNetworkTypes), type) !=
         std::end(kNetworkTypes);
}

bool OnNetworkFileSystem(const OSFileHandle& handle) {
  struct statfs info {};
  if (!handle.IsOpen() || ::fstatfs(handle.Descriptor(), &info) != 0) return true;
  // f_type is signed on some architectures: compare its 32 bits.
  return IsNetworkFileSystemType(static_cast<std::uint32_t>(info.f_type));
}

}  // namespace dbe
