// TMainForm's commands on an image clip's external file: open it in the image editor or viewer
// the options name (or the desktop's opener), copy its path, and browse its folder. Programs
// start with an argument vector, never through a shell, and only on a file that exists.
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "util/kv_existence.h"
#include "util/kv_launch.h"
#include "util/kv_paths.h"
#include "util/kv_text.h"
#include "util/path_delimiter.h"

namespace mainwindow {
namespace {

constexpr char kArgumentMarker[] = "$$1";
constexpr char kDesktopOpener[] = "xdg-open";

bool IsBlankCommand(std::string command) {
  KV_Trim(command);
  return command.empty();
}

void ReportMissingFile(TMainForm& form, const std::string& path) {
  // Status line, log and a beep; no box.
  form.ShowStatusMessageError("Couldn't find external file (" + path + ")", true, false, true);
}

bool ExternalFileExists(const std::string& path) {
  return !path.empty() && KV_FileExists(path.c_str());
}

}  // namespace

std::vector<std::string> TMainForm::ExternalProgramArgv(const std::string& program,
                                                        const std::string& path) {
  const std::string target = util::AbsolutePath(path);
  if (IsBlankCommand(program)) return {kDesktopOpener, target};
  util::CommandParts parts = util::SplitCommandLine(program);
  std::vector<std::string> argv{parts.program};
  bool placed = false;
  for (std::string& argument : parts.arguments) {
    // The path replaces the marker inside the one argument that holds it.
    placed = Kvb_ReplaceAll(argument, kArgumentMarker, target) > 0 || placed;
    argv.push_back(std::move(argument));
  }
  if (!placed) argv.push_back(target);
  return argv;
}

std::string TMainForm::GetCurrentExternalFilePath() const {
  return SplitFileListEntry(CurrentClipFileList);
}

void TMainForm::EditExternalFile(const std::string& path) {
  OpenExternalFileWith(options_->acEditExternalImageEditor.Text(), path);
}

void TMainForm::ViewExternalFile(const std::string& path) {
  OpenExternalFileWith(options_->acEditExternalImageViewer.Text(), path);
}

void TMainForm::OpenExternalFileWith(const std::string& program, const std::string& path) {
  if (!ExternalFileExists(path)) {
    ReportMissingFile(*this, path);
    return;
  }
  // A program that fails to start is not reported.
  SpawnExternalProgram(ExternalProgramArgv(program, path));
}

void TMainForm::CopyExternalFilePath() {
  const std::string path = GetCurrentExternalFilePath();
  if (!ExternalFileExists(path)) {
    ReportMissingFile(*this, path);
    return;
  }
  CopySoloPlainTextToClipboard(path);
}

void TMainForm::ExploreAtExternalFile() {
  const std::string path = GetCurrentExternalFilePath();
  if (!ExternalFileExists(path)) {
    OpenClipImageFolder();
    return;
  }
  OpenFolderWithImageBrowser(path.substr(0, path.rfind(util::kPathDelimiter) + 1));
}

void TMainForm::OpenClipImageFolder() {
  OpenFolderWithImageBrowser(ConfigDir + "Database" + util::kPathDelimiter + "Files");
}

void TMainForm::OpenFolderWithImageBrowser(const std::string& folder) {
  SpawnExternalProgram(ExternalProgramArgv(options_->acEditExternalImageBrowser.Text(), folder));
}

}  // namespace mainwindow
