// The freedesktop.org Trash of the user's home, where recycled files go.
#pragma once

#include <string>

namespace os {

// The Trash folder: $XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash.
std::string HomeTrashDirectory();

// Moves a file or folder into the Trash with its ".trashinfo" record (original path and
// deletion time), under a name no other trashed item has. False when it could not be moved;
// the file then stays where it was.
bool MoveToTrash(const std::string& path);

}  // namespace os
