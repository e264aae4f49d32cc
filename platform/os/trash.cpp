#include "trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "clock.h"
#include "environment.h"
#include "descriptor_io.h"
#include "file_descriptor.h"
#include "files.h"

namespace os {
namespace {

namespace fs = std::filesystem;

// Percent-encodes a UTF-8 path as the trash info's Path key wants it; '/' stays.
std::string EncodeInfoPath(std::string_view native_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : native_path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || std::string_view("/-_.~").find(c) != std::string_view::npos;
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string DeletionDate() {
  const LocalDateTime now = LocalNow();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

std::optional<dev_t> DeviceOf(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_dev;
}

// The top folder of the file system that holds path: the highest folder above it on the same
// device.
fs::path TopDirectoryOf(const fs::path& path, dev_t device) {
  fs::path top = path;
  while (top.has_parent_path() && top.parent_path() != top) {
    const auto parent_device = DeviceOf(top.parent_path());
    if (!parent_device || *parent_device != device) break;
    top = top.parent_path();
  }
  return top;
}

// "$topdir/.Trash" may hold per-user Trash folders only when the administrator made it a
// sticky folder; a link there could lead anywhere and is never followed.
bool IsSharedTrashUsable(const fs::path& shared) {
  struct stat status {};
  return lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         (status.st_mode & S_ISVTX) != 0;
}

// Makes a user's Trash folder under topdir if needed and checks it is a real folder of the
// user's own.
bool EnsurePrivateFolder(const fs::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat status {};
  return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == getuid();
}

struct TrashPlace {
  fs::path directory;
  fs::path info_base;  // recorded paths are relative to it; empty: absolute
};

std::optional<TrashPlace> TrashPlaceFor(const fs::path& source) {
  const fs::path home_trash(ToNativePath(HomeTrashDirectory()));
  const auto source_device = DeviceOf(source.parent_path());
  if (!source_device) return std::nullopt;
  // The home Trash's device is that of its nearest existing folder.
  fs::path home_probe = home_trash;
  std::optional<dev_t> home_device;
  while (!(home_device = DeviceOf(home_probe)) && home_probe.has_parent_path() &&
         home_probe.parent_path() != home_probe) {
    home_probe = home_probe.parent_path();
  }
  if (home_device && *home_device == *source_device) return TrashPlace{home_trash, {}};

  const fs::path top = TopDirectoryOf(source.parent_path(), *source_device);
  const std::string uid = std::to_string(getuid());
  const fs::path shared = top / ".Trash";
  if (IsSharedTrashUsable(shared) && EnsurePrivateFolder(shared / uid)) {
    return TrashPlace{shared / uid, top};
  }
  const fs::path own = top / (".Trash-" + uid);
  if (EnsurePrivateFolder(own)) return TrashPlace{own, top};
  return std::nullopt;
}

}  // namespace

std::string HomeTrashDirectory() {
  if (const auto data_home = GetEnvironmentVariable("XDG_DATA_HOME"); data_home && !data_home->empty()) {
    return *data_home + "/Trash";
  }
  return GetEnvironmentVariable("HOME").value_or("") + "/.local/share/Trash";
}

bool MoveToTrash(const std::string& path) {
  std::error_code error;
  const fs::path source = fs::absolute(fs::path(ToNativePath(path)), error).lexically_normal();
  if (error || !fs::exists(fs::symlink_status(source, error))) {
    errno = error ? error.value() : ENOENT;
    return false;
  }
  const auto place = TrashPlaceFor(source);
  if (!place) {
    errno = EXDEV;
    return false;
  }
  const fs::path& trash = place->directory;
  const std::string recorded =
      place->info_base.empty() ? source.native() : source.lexically_relative(place->info_base).native();
  fs::create_directories(trash / "files", error);
  if (!error) fs::create_directories(trash / "info", error);
  if (error) {
    errno = error.value();
    return false;
  }

  // The info file is created exclusively first: it reserves the name in files/.
  const std::string base = source.filename().native();
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
    const fs::path info_path = trash / "info" / (name + ".trashinfo");
    FileDescriptor info(open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (info.Get() < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (fs::exists(fs::symlink_status(trash / "files" / name, error))) {
      unlink(info_path.c_str());
      continue;
    }
    const std::string record = "[Trash Info]\nPath=" + EncodeInfoPath(recorded) +
                               "\nDeletionDate=" + DeletionDate() + "\n";
    if (!WriteBytes(info.Get(), record) || !info.Close() ||
        rename(source.c_str(), (trash / "files" / name).c_str()) != 0) {
      const int reason = errno;
      unlink(info_path.c_str());
      errno = reason;
      return false;
    }
    return true;
  }
  errno = EEXIST;
  return false;
}

}  // namespace os
