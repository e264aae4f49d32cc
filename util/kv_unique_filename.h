// Full file paths from a folder pattern and a name pattern that the user can set: placeholders for
// the configuration, current and top folders, an identifier, a running number and the date and
// time, relative folders resolved, a missing folder made, and the name numbered until free.
#pragma once

#include <cstdint>
#include <string>

// number -1 means none ("%num%" then marks where a running number goes, as "_NUM_"); extension
// comes without its dot. With makeUnique the returned file has been created, empty, under a name no
// file had (exclusive creation, so no other writer takes it before the caller writes). When the
// folder cannot be made, the user is told once (desktop::ShowMessageBox) and the path is still
// returned.
std::string KV_MakeUniqueFilename(const std::string& configDir, const std::string& curDir,
                                  const std::string& topDir, std::string folderPattern,
                                  const std::string& extension, std::string namePattern,
                                  const std::string& identifier, std::int32_t number,
                                  bool makeUnique, bool prefixIdentifier, bool expandTime);

// The folder path (defaultPath when path is empty) with its placeholders expanded and, when
// relative, resolved against baseFolder; with create, a missing folder is made.
std::string KV_ResolveFolder(std::string path, const std::string& defaultPath,
                             const std::string& baseFolder, const std::string& configDir,
                             const std::string& curDir, const std::string& topDir, bool create);

// path joined to baseFolder, its leading ".." levels taking levels off the base.
std::string KV_ResolveRelativePath(std::string path, std::string baseFolder);

// '\' when the text holds backslashes only, '/' when it holds slashes only, else defaultSeparator.
char KV_DetectPathSeparator(const std::string& text, char defaultSeparator);

// The text without one leading backslash (unless two separators begin it) and without one trailing
// separator. A leading '/' is the root here and stays, and "/" stays whole.
std::string KV_StripOuterSeparators(std::string text);

// The first free numbered form of path: the "_NUM_" marker in it (or its end) takes nothing, then
// 001 to 998; on the first try a "_" before the marker goes too. The chosen name is created empty
// and exclusively. When all 999 names are taken: path as given, marker kept, no extension.
// extension comes with its dot.
std::string KV_NumberUntilFree(const std::string& path, const std::string& extension);
