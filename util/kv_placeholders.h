// Placeholders in paths that the user or the program keeps in settings: environment variables, the
// user's and the machine's folders, and the program's own folder, between percent signs. Nothing
// here raises: unknown placeholders stay, unresolved folders and unset variables become empty texts
// (with the exceptions each function names).
#pragma once

#include <string>

// The system's environment expansion, then KV_LaunchFileReplaceEnvVars. A text without '%' comes
// back unchanged.
std::string KV_ExpandAllPlaceholders(std::string text);

// The folder placeholders ("%MyDocuments%", "%APPDATA%", ...; exact letter case) in their fixed
// order, then KV_LaunchFileReplace_Specials. A text without '%' is left alone.
void KV_LaunchFileReplaceEnvVars(std::string& text);

// Replaces every occurrence of placeholder ("%NAME%", 3 to 2023 characters) by the value of the
// variable NAME, empty when unset. True when it occurred.
bool KV_ReplaceEnvVarPlaceholder(std::string& text, const std::string& placeholder);

// Replaces every occurrence of placeholder by the folder of folderId or, when that is empty and
// fallbackId is not -1, by the fallback's folder (possibly empty). True when it occurred.
bool KV_ReplaceShellFolderPlaceholder(std::string& text, const std::string& placeholder,
                                      int folderId, int fallbackId);

// "%APPDIR%", "%APPDRIVE%", "%COMPUTERNAME%" and "%ENV:name%", scanned from the first '%' again
// after each replacement (at most 26); the first token without a value stops the scan. True when at
// least one replacement was made.
bool KV_LaunchFileReplace_Specials(std::string& text);

// The variable's value; defaultValue when unset. "%NAME%" (more than 2 characters) names NAME.
std::string KV_GetEnvVar(std::string name, const std::string& defaultValue);

namespace util {

// Replaces every occurrence of placeholder by folder (without a trailing delimiter; the root is
// "/"). With the root, a delimiter after the placeholder merges with it: "//x" would be a
// network name.
void ReplaceFolderPlaceholder(std::string& text, const std::string& placeholder,
                              const std::string& folder);

// KV_LaunchFileReplace_Specials with the program folder given (without a trailing delimiter);
// the root merges with a delimiter after its token as above.
bool ReplaceSpecialPlaceholders(std::string& text, const std::string& programFolder);

}  // namespace util
