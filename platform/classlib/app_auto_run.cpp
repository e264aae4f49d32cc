/*
 * Keeps a login-start entry file in step with an on/off request. SetAutoRun builds the wanted text
 * from title, program and switch, compares it with the file and writes only on a difference;
 * switching off deletes the file. The file itself is the only state, so AutoRun just looks for it.
 */
#include "platform/classlib/app_auto_run.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/os/code_page.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace classlib {
namespace {

// The characters the entry format reserves inside an Exec argument.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// Reads the last error code, so it must be called straight after the failing call, before another
// can change that code.
std::system_error EntryError(const std::string& what, const std::string& path) {
  return std::system_error(os::LastErrorCode(), std::generic_category(),
                           what + " the autostart entry '" + path + "'");
}

// The entry as it stands; empty when there is none.
std::string ReadWhole(const std::string& path) {
  // A file that cannot be opened also reads as empty, which never equals an entry's text, so
  // SetAutoRun goes on to write.
  std::ifstream file(os::ToNativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

// The argument 50% $x becomes "50%% \$x": the space and the dollar sign call for quotes, the
// percent sign alone would not. An empty argument becomes a pair of quotes, so it still counts as
// an argument.
std::string DesktopExecArgument(const std::string& utf8_argument) {
  std::string quoted;
  bool needs_quotes = utf8_argument.empty();
  for (const char c : utf8_argument) {
    if (kReserved.find(c) != std::string_view::npos) needs_quotes = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return needs_quotes ? '"' + quoted + '"' : quoted;
}

TacAppAutoRun::TacAppAutoRun(std::string title, std::string program, std::string switch_,
                             std::string folder)
    : title_(std::move(title)),
      program_(std::move(program)),
      switch_(std::move(switch_)),
      folder_(std::move(folder)) {}

std::string TacAppAutoRun::EntryPath() const {
  return folder_.empty() ? std::string() : folder_ + "/" + title_ + ".desktop";
}

std::string TacAppAutoRun::EntryText() const {
  return "[Desktop Entry]\nType=Application\nName=" + os::Cp1252ToUtf8(title_) +
         "\nExec=" + DesktopExecArgument(os::Cp1252ToUtf8(program_)) + ' ' +
         DesktopExecArgument(os::Cp1252ToUtf8(switch_)) + "\nTerminal=false\n";
}

bool TacAppAutoRun::AutoRun() const { return !folder_.empty() && os::IsFile(EntryPath()); }

void TacAppAutoRun::SetAutoRun(bool on) {
  if (folder_.empty()) return;
  const std::string path = EntryPath();
  if (!on) {
    // An entry that is already gone counts as success.
    if (os::IsFile(path) && !os::DeleteFile(path)) throw EntryError("cannot delete", path);
    return;
  }
  const std::string text = EntryText();
  // The whole text is compared, so a changed program path or switch also leads to a rewrite.
  if (ReadWhole(path) == text) return;
  if (!os::CreateDirectories(folder_) || !os::ReplaceFileContents(path, text)) {
    throw EntryError("cannot write", path);
  }
}

}  // namespace classlib
