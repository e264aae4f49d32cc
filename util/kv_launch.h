// Handing a document, an address or a program to the desktop. Programs start through
// posix_spawn with an argv array and never through a shell; documents, folders and addresses
// open through the desktop's opener ("xdg-open"), and only http, https, mailto and file
// addresses are opened. Started programs run on detached from the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Opens one thing as the desktop's "open" verb does: an existing executable file runs, any
// other existing file or folder opens in its application, an address with an accepted scheme
// opens in the browser or mailer, and a bare program name is looked up on PATH. True when
// something was started.
bool Kvb_ShellOpen(const std::string& text);

// Runs a program with an argument text. When program holds "$$1", program is a command
// template: it is taken apart into arguments first and then every "$$1" in each of them is
// replaced by arguments, so the argument text always stays inside the one argument it was put
// in; when the template's program part then reads as an address ("://" in its first 9
// characters), that address is opened instead. Otherwise arguments is handed over as one
// argument when it is longer than one character, holds a blank and does not begin with a
// double quote, and taken apart by Windows rules otherwise. Always true: what the started
// program does is its own outcome.
bool Kvb_LaunchCommand(const std::string& program, const std::string& arguments);

// Takes a complete command line apart and opens its program part with its arguments. A command
// with "://" in its first 9 characters is an address for Kvb_ShellOpen.
void Kvb_OpenCommandLine(const std::string& command);

namespace util {

// The scheme of an address ("https" of "https://..."), or empty when text does not begin with
// one. A scheme is a letter followed by letters, digits, '+', '-' or '.', then ':', and is at
// least 2 characters long so that a drive letter is never taken for one.
std::string AddressScheme(std::string_view text);

// True for an address whose scheme the program lets the desktop open: http, https, mailto and
// file, in any letter case.
bool IsOpenableAddress(std::string_view text);

// A command line taken apart: the program (a path or a name to find on PATH) and its arguments.
struct CommandParts {
  std::string program;
  std::vector<std::string> arguments;
};

// The longest blank-ended beginning of command that names an existing file is the program,
// quoted or not, so program paths with blanks need no quotes; the rest is taken apart by
// Windows rules. When no beginning names a file, the first argument by Windows rules is the
// program.
CommandParts SplitCommandLine(const std::string& command);

}  // namespace util
