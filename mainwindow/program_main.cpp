// The program entry. Runs the start-up steps that exist so far: the program folder, the
// configuration folder with its sub-folders, and the operations log with its banners.
#include <cstdio>
#include <string>

#include "platform/os/files.h"
#include "program_version.h"
#include "util/kv_app_folder.h"
#include "util/kv_config_startup.h"
#include "util/kv_system.h"
#include "util/log_file_memo.h"

namespace {

constexpr std::int32_t kLogSizeLimitBytes = 2000000;
constexpr std::int8_t kLogTruncationMode = 3;

// A path as the terminal shows it: the file system's own name, not the program's 8-bit form.
std::string Printable(const std::string& path) { return os::ToNativePath(path); }

}  // namespace

int main() {
  KV_InitCommonControls();
  KV_SetCurrentDirToAppDir(nullptr);
  const util::ConfigurationFolder config =
      util::PrepareConfigurationFolder(KV_GetAppDirectory(nullptr));
  if (config.folder.empty()) {
    std::fprintf(stderr,
                 "Quillvane: no configuration folder: this user has no home folder (HOME is not "
                 "set and the user database names none); set HOME, or put a ConfigDir.ini with "
                 "PORTABLE or CONFIGDIR beside the program\n");
    return 1;
  }

  TKVtlog_Memo log;
  log.SetSizeLimit(kLogSizeLimitBytes);
  log.SetTruncationMode(kLogTruncationMode);
  const std::string log_path = config.folder + "OperationsLog.txt";
  if (!log.Open(log_path, /*append=*/true)) {
    // Start-up goes on without a log file.
    std::fprintf(stderr, "ATTN: ERROR CREATING LOG FILE %s\n", Printable(log_path).c_str());
  }
  log.WriteStartBanner(std::string(mainwindow::kApplicationTitle) + " v." +
                       mainwindow::kProgramVersion);
  for (const std::string& failure : config.failed_copies) {
    if (log.IsOpen()) {
      log.WriteLine(failure, /*flush=*/true, /*date_prefix=*/true);
    } else {
      std::fprintf(stderr, "%s\n", Printable(failure).c_str());
    }
  }
  std::printf("Quillvane: configuration folder %s%s\n", Printable(config.folder).c_str(),
              config.portable ? " (portable)" : "");
  log.Shutdown();
  return 0;
}
