/*
 * Resolves symbolic links on a path's last name one hop at a time, working on the native form of
 * the path and converting back only if a link was followed.
 */
#include "link_target.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "files.h"

namespace os {
namespace {

namespace fs = std::filesystem;

// The kernel's own limit on links followed while resolving one name.
constexpr int kMaxLinkHops = 40;

}  // namespace

std::string FinalLinkTarget(const std::string& path) {
  fs::path native(ToNativePath(path));
  bool followed = false;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    // A missing name ends the walk too, so a dangling link yields its target.
    if (lstat(native.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::error_code error;
    const fs::path target = fs::read_symlink(native, error);
    if (error) break;
    // A link /a/b holding c/d leads to /a/c/d.
    native = target.is_absolute() ? target : native.parent_path() / target;
    followed = true;
  }
  return followed ? FromNativePath(native.native()) : path;
}

}  // namespace os
