/*
 * Turns launch settings into a spawn request in a fixed order: texts become UTF-8, an empty
 * program is taken from the arguments, a document is diverted to the opener, and what remains is
 * run directly or looked up on PATH. The checks and the resulting argv join relative paths to the
 * same converted working folder, so both refer to the same file.
 */
#include "actions/launch_plan.h"

#include <sys/stat.h>

#include "actions/command_line_arguments.h"
#include "actions/environment_block.h"
#include "platform/os/code_page.h"
#include "platform/os/files.h"

namespace actions {
namespace {

constexpr char kDocumentOpener[] = "xdg-open";

std::string FromWorkingFolder(const std::string& path, const std::string& working_folder) {
  if (path.empty() || path.front() == '/' || working_folder.empty()) return path;
  return working_folder + "/" + path;
}

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> ToNative(const std::vector<std::string>& texts) {
  std::vector<std::string> native;
  native.reserve(texts.size());
  for (const auto& text : texts) native.push_back(os::Cp1252ToUtf8(text));
  return native;
}

}  // namespace

bool IsDocument(const std::string& native_path, const std::string& native_working_folder) {
  const std::string path = FromWorkingFolder(native_path, native_working_folder);
  return os::IsDocumentFile(os::FromNativePath(path));
}

SpawnRequest PlanLaunch(const LaunchSettings& settings) {
  SpawnRequest request;
  request.working_folder = os::Cp1252ToUtf8(settings.working_folder);
  request.redirect_stdio = settings.redirect_stdio;
  // With no lines, request.environment keeps its default.
  if (!settings.environment_lines.empty()) {
    request.environment = ToNative(BuildEnvironmentBlock(settings.environment_lines));
  }

  // Splitting comes before the conversion, so the quoting rules work on the Windows-1252 text.
  std::vector<std::string> arguments = ToNative(SplitCommandLine(settings.arguments));
  std::string program = os::Cp1252ToUtf8(settings.program);
  if (program.empty()) {
    if (arguments.empty()) return request;  // nothing to start: the spawn fails
    // An empty program with arguments "tool -v" ends as argv {tool, -v}.
    program = arguments.front();
    arguments.erase(arguments.begin());
  }

  // A document's own arguments are not passed on; the opener receives just the path.
  if (IsDocument(program, request.working_folder)) {
    request.argv = {kDocumentOpener, FromWorkingFolder(program, request.working_folder)};
    request.search_path = true;
    request.redirect_stdio = false;
    return request;
  }
  const bool bare_name = program.find('/') == std::string::npos;
  // With working folder /w, "make" becomes /w/make if that is a regular file; otherwise it stays
  // "make" and PATH is searched.
  request.search_path =
      bare_name && !IsExistingFile(FromWorkingFolder(program, request.working_folder));
  request.argv.push_back(request.search_path ? program
                                             : FromWorkingFolder(program, request.working_folder));
  request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
  return request;
}

}  // namespace actions
