/*
 * Decides who performs the update check and prepares the arguments for either side. The caller's
 * folder, switches and title are first turned into one plan; then a found updater is started
 * detached with the plan's argument list, or the built-in check runs with the plan's parameter
 * text. The updater is looked for by name in the hint, the registered install folder and the scan
 * folder, in that order.
 */
#include "update/check_for_updates.h"

#include <array>

#include "platform/os/detached_process.h"
#include "platform/os/files.h"
#include "update/builtin_update_check.h"
#include "update/update_texts.h"
#include "util/kv_app_folder.h"
#include "util/kv_existence.h"
#include "util/kv_paths.h"
#include "util/kv_system.h"
#include "util/kv_trailing_delimiter.h"
#include "util/kv_windows_arguments.h"
#include "util/path_delimiter.h"

namespace update {
namespace {

constexpr std::array<const char*, 2> kUpdaterExecutableNames = {"FhUppdater.exe", "fhupdater.exe"};
constexpr const char* kUpdaterUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FhUpdater_is1";

std::string NormaliseScanFolder(std::string folder) {
  KV_RemoveTrailingSlash(folder);
  // The delimiter is taken off first, so "./" is handled like "." and "../" like "..".
  if (folder.empty() || folder == ".") return KV_GetAppDirectory(nullptr);
  if (folder == "..") return KV_ExtractFolder(KV_GetAppDirectory(nullptr));
  return folder;
}

// A relative updater path names a file from the current folder, not from the scan folder the
// updater starts in.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == util::kPathDelimiter) return path;
  return util::JoinPath(os::CurrentDirectory(), path);
}

}  // namespace

TUpdateHandOff PlanUpdateHandOff(const std::string& program_name, std::string scan_folder,
                                 const std::string& switches, const std::string& title) {
  TUpdateHandOff plan;
  plan.scan_folder = NormaliseScanFolder(std::move(scan_folder));
  const std::string scan_word = "-scandir=" + plan.scan_folder;
  plan.parameters = switches;
  // The separating space is added only after real switches. With "-x" and "/opt/app" the text
  // becomes: -x -check -closexits "-scandir=/opt/app"; with no switches it starts at -check.
  if (!switches.empty()) plan.parameters += ' ';
  plan.parameters += "-check -closexits \"" + scan_word + "\"";
  // The folder is one argument whatever it holds: it is never split or unquoted.
  plan.updater_arguments = KV_SplitWindowsArguments(switches);
  // No quotes around the folder here, unlike in the parameter text: each entry reaches the updater
  // as one argument, so quotes would become part of the folder's name.
  plan.updater_arguments.insert(plan.updater_arguments.end(), {"-check", "-closexits", scan_word});
  plan.title = title == "a" ? AutomaticUpdateTitle(program_name) : title;
  return plan;
}

}  // namespace update

std::string KV_FindUpdaterExecutable(const std::string& scan_folder, const std::string& hint,
                                     const std::string& executable_name) {
  const auto exists = [](const std::string& path) { return KV_FileExists(path.c_str()); };
  if (!hint.empty()) {
    // The hint may be the executable itself, and then it wins whatever its file name is; otherwise
    // it is taken as a folder.
    if (exists(hint)) return hint;
    const std::string in_hint = hint + util::kPathDelimiter + executable_name;
    if (exists(in_hint)) return in_hint;
  }
  const std::string install_folder =
      KV_ReadRegistryStringHKLM(update::kUpdaterUninstallKey, "InstallLocation");
  // Joined without a delimiter, unlike the hint and the scan folder, so the registered value has
  // to end in one.
  if (!install_folder.empty() && exists(install_folder + executable_name)) {
    return install_folder + executable_name;
  }
  if (!scan_folder.empty()) {
    const std::string in_scan = scan_folder + util::kPathDelimiter + executable_name;
    if (exists(in_scan)) return in_scan;
  }
  return {};
}

std::string KV_FindUpdaterProgram(const std::string& scan_folder, const std::string& hint) {
  std::string found;
  // All places are searched for the first name before the second is tried, so the first name in
  // the scan folder beats the second name in the hint's folder.
  for (const char* name : update::kUpdaterExecutableNames) {
    found = KV_FindUpdaterExecutable(scan_folder, hint, name);
    if (!found.empty()) break;
  }
  return found;
}

int KV_CheckForUpdates(const update::TUpdateServices& services, const std::string& program_name,
                       const std::string& scan_folder, const std::string& updater_hint,
                       const std::string& switches, const std::string& title,
                       bool force_built_in) {
  std::string updater = KV_FindUpdaterProgram(scan_folder, updater_hint);
  const update::TUpdateHandOff plan =
      update::PlanUpdateHandOff(program_name, scan_folder, switches, title);
  // Forcing the built-in check is done by forgetting the updater, so both cases share the branch
  // below.
  if (force_built_in) updater.clear();
  if (updater.empty()) {
    KV_RunBuiltInUpdateCheck(services, program_name, plan.scan_folder, plan.title, plan.parameters);
    return 0;
  }
  // The updater's own path goes first, as argv[0], and the planned arguments follow it.
  std::vector<std::string> argv{update::AbsolutePath(updater)};
  argv.insert(argv.end(), plan.updater_arguments.begin(), plan.updater_arguments.end());
  // A failed start is the updater's affair: the built-in check does not stand in for it.
  os::SpawnDetached(argv, plan.scan_folder);
  return 1;
}
