// The icon the desktop shows for a file, as file managers and menus find it: a program run by
// one of the desktop entries (".desktop" files) gets that entry's Icon; other files and folders
// get the icon theme's generic names. An icon is a theme icon name or an absolute picture path.
#pragma once

#include <string>
#include <vector>

namespace os {

// The folders that hold desktop entries, most important first: $XDG_DATA_HOME/applications
// (else ~/.local/share/applications), then "applications" in each folder of $XDG_DATA_DIRS
// (else /usr/local/share and /usr/share).
std::vector<std::string> DesktopEntryFolders();
// The entry folders of the given data folders.
std::vector<std::string> DesktopEntryFolders(std::vector<std::string> data_folders);
// The data folders themselves, in the same order (icon themes and "pixmaps" live there too).
std::vector<std::string> DesktopDataFolders();

// The Icon of the first entry in the folders whose TryExec or Exec program (past an "env") is
// the program: the same path or file, or its file name when the entry names no folder. Empty
// when none is.
std::string DesktopEntryIconOf(const std::string& program_path,
                               const std::vector<std::string>& entry_folders);

// For an absolute picture path (".png", ".svg", ".xpm", ".ico") the path itself; else the Icon
// of the first entry in the folders whose TryExec or Exec program is the file (the same file,
// or one of the same name when the entry names no folder); else "folder" for a folder, "application-x-executable" for a file the user may run, "text-x-generic" for any
// other file. Empty when the path names nothing.
std::string DesktopIconOf(const std::string& path, const std::vector<std::string>& entry_folders);

}  // namespace os
