/*
 * Finds where the program path ends and its arguments begin by asking the disk. The quote-aware
 * functions share PeelArguments, which shortens the text from its end, and they read an empty rest
 * as "no file found". Kvb_SplitExistingFileAndArgs shortens the text without regard to quotes and
 * cuts the arguments out of the untouched command instead of joining words again.
 */
#include "util/kv_command_line.h"

#include <algorithm>

#include "util/kv_existence.h"
#include "util/kvb_split.h"

namespace {

// Peels words off the end of rest into arguments until rest names an existing file.
void PeelArguments(std::string& rest, std::string& arguments) {
  while (true) {
    rest = Kvb_Unquote(rest);
    // Text that still holds a quote is never tried as a file; another word is peeled off first.
    if (rest.find('"') == std::string::npos && KV_FileExists(rest.c_str())) return;
    std::string word;
    if (!Kvb_SplitAtLastUnquoted(rest, word, " ", true)) return;
    // Words arrive last first, so each goes in front: "prog x y" gives "y" and then "x y".
    arguments = arguments.empty() ? word : word + " " + arguments;
  }
}

void SplitFolderAndName(const std::string& rest, std::string& folder, std::string& name) {
  // The delimiter goes to neither part: "/opt/run.sh" gives "/opt" and "run.sh", while "/run.sh"
  // gives an empty folder.
  const std::size_t last = rest.find_last_of("/\\");
  if (last == std::string::npos) {
    folder.clear();
    name = rest;
  } else {
    folder = rest.substr(0, last);
    name = rest.substr(last + 1);
  }
}

void SplitNameAndExtension(std::string& name, std::string& extension) {
  // A name that begins with a dot is all extension: ".profile" gives an empty name and "profile".
  if (!name.empty() && name.front() == '.') {
    extension = name.substr(1);
    name.clear();
    return;
  }
  Kvb_SplitAtLast(name, extension, ".", false);
  // When the split leaves no name, the text it put in the extension is the name.
  if (name.empty()) {
    name = std::move(extension);
    extension.clear();
  }
}

}  // namespace

void KvExtractFilenamePiecesEx(bool wholeIsFile, const std::string& command, std::string& folder,
                               std::string& name, std::string& extension,
                               std::string& arguments, bool isAddress) {
  arguments.clear();
  std::string rest = command;
  if (!wholeIsFile) PeelArguments(rest, arguments);
  rest = Kvb_Unquote(rest);
  if (!rest.empty()) {
    SplitFolderAndName(rest, folder, name);
  } else {
    // The search used up the text, so the peeled words are dropped and the command is taken
    // afresh.
    arguments.clear();
    rest = command;
    if (isAddress) {
      folder.clear();
      name = rest;
      const std::size_t dot = rest.find('.');
      const std::size_t blank = dot == std::string::npos ? dot : rest.find(' ', dot + 1);
      if (blank != std::string::npos) {
        name = rest.substr(0, blank);
        arguments = rest.substr(blank + 1);
      }
    } else {
      SplitFolderAndName(rest, folder, name);
    }
  }
  SplitNameAndExtension(name, extension);
}

bool KvFindProgramFile(const std::string& command, std::string& file, std::string& arguments) {
  arguments.clear();
  file = command;
  PeelArguments(file, arguments);
  file = Kvb_Unquote(file);
  if (file.empty()) arguments.clear();
  return !file.empty();
}

void KvExtractFilenamePieces(bool wholeIsFile, const std::string& command, std::string& folder,
                             std::string& name, std::string& extension, std::string& arguments) {
  KvExtractFilenamePiecesEx(wholeIsFile, command, folder, name, extension, arguments, false);
}

std::string Kvb_ExtractFileExtension(const std::string& command) {
  std::string folder, name, extension, arguments;
  KvExtractFilenamePieces(false, command, folder, name, extension, arguments);
  return extension;
}

void Kvb_SplitExistingFileAndArgs(const std::string& command, std::string& file,
                                  std::string& arguments) {
  std::string text = command;
  std::string dropped;
  while (!KV_FileExists(text.c_str())) {
    if (!Kvb_SplitAtLast(text, dropped, " ", false)) break;
  }
  if (text.empty() || text.size() >= command.size()) {
    file = command;
    arguments.clear();
  } else {
    file = text;
    // The added 1 steps over the blank: with "prog" found in "prog a b", the arguments start at 5.
    arguments = command.substr(std::min(text.size() + 1, command.size()));
  }
}
