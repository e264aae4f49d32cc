// The shell's folder identifiers that placeholders name, and their folders on this platform.
#pragma once

#include <string>

namespace util {

// Identifiers keep the shell's numbers, since stored settings and callers pass them as numbers.
inline constexpr int kCsidlPersonal = 5;
inline constexpr int kCsidlFavorites = 6;
inline constexpr int kCsidlStartMenu = 11;
inline constexpr int kCsidlDrives = 17;
inline constexpr int kCsidlAppData = 26;
inline constexpr int kCsidlLocalAppData = 28;
inline constexpr int kCsidlCommonAppData = 35;
inline constexpr int kCsidlSystem = 37;
inline constexpr int kCsidlProgramFiles = 38;
inline constexpr int kCsidlMyPictures = 39;
inline constexpr int kCsidlProfile = 40;
inline constexpr int kCsidlProgramFilesX86 = 42;

// The folder of an identifier without a trailing delimiter; empty for an identifier that has no
// folder here (system, program files, start menu, favourites, drives) or that cannot be resolved.
std::string ShellFolderPath(int folder_id);

}  // namespace util

// The folder's path followed by suffix; an unresolved folder gives the suffix alone.
std::string KV_GetSpecialFolderPath(int folderId, const std::string& suffix);
