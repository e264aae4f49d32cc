// Showing a folder in the desktop's file manager.
#pragma once

// Starts the desktop's opener ("xdg-open") on the folder and returns at once; nothing happens
// for a null or empty folder or when the opener cannot be started.
void KV_OpenFolderInExplorer(const char* folder);
