/*
 * Turns a text or command line into a detached process: either "xdg-open" with one target, or a
 * program with its own argv. Kvb_ShellOpen, Kvb_LaunchCommand and Kvb_OpenCommandLine differ in
 * how they obtain a program part and arguments, and all lead to OpenWithArguments, which picks the
 * way to open. Command lines and templates pass through util::SplitCommandLine first. No state is
 * kept between calls.
 */
#include "util/kv_launch.h"

#include <algorithm>
#include <array>

#include "platform/os/detached_process.h"
#include "platform/os/files.h"
#include "util/kv_command_line.h"
#include "util/kv_existence.h"
#include "util/kv_paths.h"
#include "util/kv_text.h"
#include "util/kv_windows_arguments.h"
#include "util/path_delimiter.h"

namespace {

constexpr std::string_view kArgumentMarker = "$$1";
constexpr std::array<std::string_view, 4> kOpenableSchemes = {"http", "https", "mailto", "file"};

bool IsSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

bool StartOpener(const std::string& target) { return os::SpawnDetached({"xdg-open", target}); }

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv;
  argv.reserve(arguments.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return os::SpawnDetached(argv);
}

// The shell's "open" of one file with its parameters: programs get the arguments, documents
// and folders open in their application (which takes no arguments from us).
bool OpenWithArguments(const std::string& file, const std::vector<std::string>& arguments) {
  if (file.empty()) return false;
  // The order of the tests decides: an existing file or folder wins over an address or a program
  // name spelled the same way.
  if (KV_FileExists(file.c_str())) {
    const std::string absolute = util::AbsolutePath(file);
    if (os::IsDocumentFile(absolute)) return StartOpener(absolute);
    return StartProgram(absolute, arguments);
  }
  if (KV_FolderExists(file.c_str())) return StartOpener(util::AbsolutePath(file));
  if (!util::AddressScheme(file).empty()) {
    return util::IsOpenableAddress(file) && StartOpener(file);
  }
  // A bare name: the program search path decides.
  if (file.find(util::kPathDelimiter) == std::string::npos && file.front() != '-') {
    // Only names without '/' get here, so "bin/tool" that names no file is not started, nor is a
    // name that begins with '-'.
    return StartProgram(file, arguments);
  }
  return false;
}

// "://" at one of the first 9 positions: an address with its scheme in front.
bool LooksLikeAddress(const std::string& text) {
  const std::size_t at = text.find("://");
  return at != std::string::npos && at < 9;
}

}  // namespace

namespace util {

std::string AddressScheme(std::string_view text) {
  const std::size_t colon = text.find(':');
  // In "C:/x" the colon is at 1, so there is no scheme. Passing this test also proves that text is
  // not empty, which front() below needs.
  if (colon == std::string_view::npos || colon < 2) return {};
  const char first = text.front();
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return {};
  if (!std::all_of(text.begin(), text.begin() + colon, IsSchemeCharacter)) return {};
  return std::string(text.substr(0, colon));
}

bool IsOpenableAddress(std::string_view text) {
  // A text without a scheme yields an empty string, which matches no entry of the list.
  const std::string scheme = KV_ToLower(AddressScheme(text));
  return std::find(kOpenableSchemes.begin(), kOpenableSchemes.end(), scheme) !=
         kOpenableSchemes.end();
}

CommandParts SplitCommandLine(const std::string& command) {
  CommandParts parts;
  std::string rest;
  if (KvFindProgramFile(command, parts.program, rest)) {
    parts.arguments = KV_SplitWindowsArguments(rest);
    return parts;
  }
  std::vector<std::string> words = KV_SplitWindowsArguments(command);
  if (words.empty()) return parts;
  parts.program = std::move(words.front());
  // The first word has already been moved into program, so the arguments start at the second.
  parts.arguments.assign(std::make_move_iterator(words.begin() + 1),
                         std::make_move_iterator(words.end()));
  return parts;
}

}  // namespace util

bool Kvb_ShellOpen(const std::string& text) { return OpenWithArguments(text, {}); }

bool Kvb_LaunchCommand(const std::string& program, const std::string& arguments) {
  const std::string marker(kArgumentMarker);
  if (program.find(marker) != std::string::npos) {
    // Splitting comes before replacing, so blanks in the argument text cannot create new
    // arguments: "tool -f $$1" with "a b" gives "-f" and "a b".
    util::CommandParts parts = util::SplitCommandLine(program);
    Kvb_ReplaceAll(parts.program, marker, arguments);
    // Tested after the replacement, because the marker may supply the address or part of it. The
    // template's other arguments are not used in this case.
    if (LooksLikeAddress(parts.program)) {
      Kvb_ShellOpen(parts.program);
      return true;
    }
    for (auto& argument : parts.arguments) Kvb_ReplaceAll(argument, marker, arguments);
    OpenWithArguments(parts.program, parts.arguments);
    return true;
  }

  std::vector<std::string> argv;
  // So "my file.txt" stays one argument, while a text that begins with a double quote, such as
  // "\"a b\" c", goes to the splitter. A lone blank goes there too.
  const bool one_argument = arguments.size() > 1 && arguments.find(' ') != std::string::npos &&
                            arguments.front() != '"';
  if (one_argument) {
    argv.push_back(arguments);
  } else {
    argv = KV_SplitWindowsArguments(arguments);
  }
  OpenWithArguments(program, argv);
  return true;
}

void Kvb_OpenCommandLine(const std::string& command) {
  // Tested on the whole command before any splitting, so an address that contains blanks is passed
  // on in one piece.
  if (LooksLikeAddress(command)) {
    Kvb_ShellOpen(command);
    return;
  }
  const util::CommandParts parts = util::SplitCommandLine(command);
  OpenWithArguments(parts.program, parts.arguments);
}
