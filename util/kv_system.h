// Answers to the program's questions about the Windows system it was written for, as this
// platform gives them.
#pragma once

#include <string>

// The program relies on the newer shell behaviour everywhere; this platform always has it.
bool KV_OSIsVistaOrLater();

// A text value of the machine-wide settings store. This platform has no such store, so the
// value is always missing: an empty text.
std::string KV_ReadRegistryStringHKLM(const std::string& keyPath, const std::string& valueName);

// The program entry calls this before anything else.
void KV_InitCommonControls();
