// Adding and removing the one delimiter at the end of a folder path. Folder paths handed
// between the library and its callers end with a delimiter.
#pragma once

#include <string>

// Removes one trailing '/' or '\' when the text has at least 2 characters, so a lone "/"
// stays the root.
void KV_RemoveTrailingSlash(std::string& text);

// Appends '/' unless the text is empty or already ends in '/' or '\'.
void KV_AddTrailingBackslash(std::string& text);
