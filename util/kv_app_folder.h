// The folder of the running program file, the base of the paths the program keeps beside it.
#pragma once

#include <string>

// The program file's folder, ending with '/'; when relative is neither null nor empty it is
// appended, followed by '/'. Empty when the program file cannot be read.
std::string KV_GetAppDirectory(const char* relative);

// Makes KV_GetAppDirectory(relative) the current folder; a failure leaves the current folder.
void KV_SetCurrentDirToAppDir(const char* relative);
