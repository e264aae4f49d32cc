// The user database's entry for the user the process runs as: the account's name and home
// folder, whatever the environment says (USER, LOGNAME and HOME may be unset or stale under a
// service manager or a switched user).
#pragma once

#include <optional>
#include <string>

namespace os {

struct UserAccount {
  std::string name;  // the login name, as Windows-1252 text
  std::string home;  // the home folder, as Windows-1252 text; may be empty
};

// Nothing when the user database has no entry for the real user id.
std::optional<UserAccount> CurrentUserAccount();

}  // namespace os
