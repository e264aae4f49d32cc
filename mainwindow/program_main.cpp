// The program entry. Runs the start-up steps that exist so far: the program folder, the
// configuration folder with its sub-folders, and the operations log with its banners.
#include <cstdio>
#include <string>

#include "mainwindow/form/program_version.h"
#include "util/kv_app_folder.h"
#include "util/kv_config_startup.h"
#include "util/kv_system.h"
#include "util/log_file_memo.h"

namespace {

constexpr std::int32_t kLogSizeLimitBytes = 2000000;
constexpr std::int8_t kLogTruncationMode = 3;

}  // namespace

int main() {
  KV_InitCommonControls();
  KV_SetCurrentDirToAppDir(nullptr);
  const util::ConfigurationFolder config =
      util::PrepareConfigurationFolder(KV_GetAppDirectory(nullptr));

  TKVtlog_Memo log;
  log.SetSizeLimit(kLogSizeLimitBytes);
  log.SetTruncationMode(kLogTruncationMode);
  const std::string log_path = config.folder + "OperationsLog.txt";
  if (!log.Open(log_path, /*append=*/true)) {
    // Start-up goes on without a log file.
    std::fprintf(stderr, "ATTN: ERROR CREATING LOG FILE %s\n", log_path.c_str());
  }
  log.WriteStartBanner(std::string(mainwindow::kApplicationTitle) + " v." +
                       mainwindow::kProgramVersion);
  std::printf("Quillvane: configuration folder %s%s\n", config.folder.c_str(),
              config.portable ? " (portable)" : "");
  log.Shutdown();
  return 0;
}
