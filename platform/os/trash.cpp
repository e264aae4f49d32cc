#include "trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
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
  const fs::path trash(ToNativePath(HomeTrashDirectory()));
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
    const std::string record = "[Trash Info]\nPath=" + EncodeInfoPath(source.native()) +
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
