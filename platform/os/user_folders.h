// The user's and the machine's well-known folders, as the XDG base-directory and user-dirs
// conventions name them: where documents, pictures, settings and data of the user live.
#pragma once

#include <string>

namespace os {

enum class UserFolder {
  kDocuments,              // XDG_DOCUMENTS_DIR of user-dirs.dirs, else $HOME/Documents
  kPictures,               // XDG_PICTURES_DIR of user-dirs.dirs, else $HOME/Pictures
  kApplicationData,        // $XDG_CONFIG_HOME, else $HOME/.config
  kLocalApplicationData,   // $XDG_DATA_HOME, else $HOME/.local/share
  kCommonApplicationData,  // /etc/xdg
  kProfile,                // $HOME, else the user database's home
  kTemporary,              // $TMPDIR, else /tmp
};

// The folder's path without a trailing '/' (the root stays "/"); empty when it cannot be
// resolved. The home folder is $HOME, or the user database's entry when HOME is unset or
// empty; folders below it never double the delimiter (HOME=/ gives "/Documents"). The folder
// need not exist.
std::string UserFolderPath(UserFolder folder);

// The folder of one "XDG_<name>_DIR" entry of a user-dirs.dirs text (UTF-8), e.g. name
// "DOCUMENTS", as Windows-1252 without a trailing '/'; empty when no valid entry exists. Values
// take the file's two forms only, "$HOME/..." and "/...", quoted; they are never handed to a shell.
// When the name occurs twice, the later line wins.
std::string UserDirsEntry(const std::string& user_dirs_text, const std::string& name,
                          const std::string& home);

}  // namespace os
