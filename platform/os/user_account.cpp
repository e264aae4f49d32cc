/*
 * Looks up the real user id in the user database, growing the buffer as needed, and converts the
 * entry's name and home.
 */
#include "user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "files.h"

namespace os {
namespace {

// A user database entry is a few hundred bytes; the buffer stops growing here.
constexpr std::size_t kMaxUserDatabaseEntryBytes = 1024 * 1024;

}  // namespace

std::optional<UserAccount> CurrentUserAccount() {
  long room = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit.
  if (room <= 0) room = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(room));
  passwd entry {};
  passwd* found = nullptr;
  int error = 0;
  // ERANGE means the buffer was too small; from 16384 bytes, six doublings reach the cap.
  while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < kMaxUserDatabaseEntryBytes) {
    buffer.resize(buffer.size() * 2);
  }
  // For an unknown id the call may return 0 with found null.
  if (error != 0 || found == nullptr) return std::nullopt;
  UserAccount account;
  // The entry's strings lie in buffer, which dies on return.
  if (entry.pw_name != nullptr) account.name = FromNativePath(entry.pw_name);
  if (entry.pw_dir != nullptr) account.home = FromNativePath(entry.pw_dir);
  return account;
}

}  // namespace os
