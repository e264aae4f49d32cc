// Taking a command line apart into the program file and its arguments. A program path may
// hold blanks without quotes: shorter and shorter prefixes are tried until one names an
// existing file (KV_FileExists).
#pragma once

#include <string>

// Peels words off the end of command (quote-aware) until the rest names an existing file,
// unless wholeIsFile; then splits that file into folder (before the last '/' or '\'), name
// and extension (after the name's last dot). When no prefix names a file the whole command is
// taken apart and arguments is empty.
void KvExtractFilenamePieces(bool wholeIsFile, const std::string& command, std::string& folder,
                             std::string& name, std::string& extension, std::string& arguments);

// As KvExtractFilenamePieces; when no prefix names a file and isAddress is set, the command
// is taken as a web address: no folder, and after a "." the first blank ends the name and
// starts the arguments.
void KvExtractFilenamePiecesEx(bool wholeIsFile, const std::string& command, std::string& folder,
                               std::string& name, std::string& extension,
                               std::string& arguments, bool isAddress);

// file := the longest beginning of command (quoted or not) that names an existing file,
// arguments := the words after it (quotes kept, one blank between words). False, with both
// emptied, when no beginning names a file.
bool KvFindProgramFile(const std::string& command, std::string& file, std::string& arguments);

// The extension of the program file a command line names.
std::string Kvb_ExtractFileExtension(const std::string& command);

// file := the longest blank-ended prefix of command that names an existing file (without
// quote handling), arguments := what follows it after one blank. No such prefix: the whole
// command is the file and there are no arguments.
void Kvb_SplitExistingFileAndArgs(const std::string& command, std::string& file,
                                  std::string& arguments);
