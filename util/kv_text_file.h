// Whole text files: 8-bit text whose lines end in CR LF on disk.
#pragma once

#include <string>

// Writes the text as the whole new contents of the file (replacing it through a temporary
// file). Every line break of the text (CR LF, CR or LF) reaches the disk as CR LF; the text's
// last line gets a line end only when the text ends with a break. False when it cannot be
// written; the old file then stays.
bool Kvb_SaveTextFile(const std::string& text, const std::string& path);

// Reads a text file into `text`, each line followed by CR LF, also a last line that has no line
// end in the file. False, with `text` empty, when the file cannot be opened or read.
bool Kvb_LoadTextFile(std::string& text, const std::string& path);

// The first 256,000 bytes of a file at most, without trailing control characters and cut at
// the first zero byte; empty when it cannot be opened.
std::string Kvb_ReadTextFileHead(const std::string& path);
