/*
 * Maps the shell's numeric folder identifiers to this platform's user folders. The lookup keeps no
 * state and asks the system again on each call.
 */
#include "util/kv_shell_folders.h"

#include "platform/os/user_folders.h"

namespace util {

std::string ShellFolderPath(int folder_id) {
  using os::UserFolder;
  switch (folder_id) {
    case kCsidlPersonal:
      return os::UserFolderPath(UserFolder::kDocuments);
    case kCsidlMyPictures:
      return os::UserFolderPath(UserFolder::kPictures);
    case kCsidlAppData:
      return os::UserFolderPath(UserFolder::kApplicationData);
    case kCsidlLocalAppData:
      return os::UserFolderPath(UserFolder::kLocalApplicationData);
    case kCsidlCommonAppData:
      return os::UserFolderPath(UserFolder::kCommonApplicationData);
    case kCsidlProfile:
      return os::UserFolderPath(UserFolder::kProfile);
    // Identifiers without a counterpart end here; callers see the empty text and may try a
    // fallback.
    default:
      return {};
  }
}

}  // namespace util

std::string KV_GetSpecialFolderPath(int folderId, const std::string& suffix) {
  // No delimiter is inserted, so suffix must bring its own, as in "/data".
  return util::ShellFolderPath(folderId) + suffix;
}
