// The freedesktop.org Trash, where recycled files go: the home Trash for files on the home
// Trash's file system, and on any other file system that file system's own Trash
// ("$topdir/.Trash/$uid" when "$topdir/.Trash" is a sticky folder and not a link, else
// "$topdir/.Trash-$uid"), so a file is never copied across file systems to be recycled.
#pragma once

#include <string>

namespace os {

// The Trash folder: $XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash.
std::string HomeTrashDirectory();

// Moves a file or folder into its Trash with its ".trashinfo" record (original path, relative
// to the top folder in a file system's own Trash, and deletion time), under a name no other
// trashed item has. False when it could not be moved; the file then stays where it was.
bool MoveToTrash(const std::string& path);

}  // namespace os
