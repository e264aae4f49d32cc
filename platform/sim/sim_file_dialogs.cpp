/*
 * Plays a file dialog without showing one: Run takes the oldest scripted answer, turns it into a
 * full path and applies the request's rules for saving or opening. A rule that fails turns the
 * choice into a cancel, and the outcome is traced either way.
 */
#include "platform/sim/sim_file_dialogs.h"

#include <sys/stat.h>

#include "platform/sim/sim_trace.h"

namespace sim {
namespace {

const char* KindText(desktop::FileDialogKind kind) {
  switch (kind) {
    case desktop::FileDialogKind::kOpen: return "open";
    case desktop::FileDialogKind::kSave: return "save";
    case desktop::FileDialogKind::kFolder: return "folder";
  }
  return "open";
}

// Folders don't count as files here, nor does a path that stat can't reach.
bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder the dialog shows first: the offered name's own folder, else the initial one.
std::string ShownFolder(const desktop::FileDialogRequest& request) {
  // "/a/b.txt" gives "/a/"; a bare "b.txt" with initial folder "/c" gives "/c/".
  const std::size_t slash = request.file_name.rfind('/');
  if (slash != std::string::npos) return request.file_name.substr(0, slash + 1);
  if (request.initial_dir.empty() || request.initial_dir.back() == '/') return request.initial_dir;
  return request.initial_dir + "/";
}

}  // namespace

void SimFileDialogs::Choose(std::string path, bool replace_existing) {
  answers_.push_back({std::move(path), replace_existing});
}

void SimFileDialogs::Cancel() { answers_.push_back({std::nullopt, true}); }

std::optional<std::string> SimFileDialogs::Run(const desktop::FileDialogRequest& request) {
  requests_.push_back(request);
  trace_.Add(std::string("file dialog ") + KindText(request.kind) + " " + request.title);
  // Starts without a path, so an empty script acts as a cancel.
  Answer answer;
  if (!answers_.empty()) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  std::optional<std::string> chosen = answer.path;
  if (chosen && !chosen->starts_with('/')) chosen = ShownFolder(request) + *chosen;
  if (chosen && request.kind == desktop::FileDialogKind::kSave) {
    // The extension is added before the existence check, so the replace question concerns the path
    // that is returned, not the one typed.
    chosen = desktop::WithDefaultExtension(*chosen, request.default_ext);
    if (request.overwrite_prompt && IsExistingFile(*chosen)) {
      trace_.Add("file dialog asks to replace " + *chosen);
      // The real dialogs stay open after No; the script's user then cancels.
      if (!answer.replace_existing) chosen.reset();
    }
  }
  // Opening a missing file ends as a cancel only when the request demands that it exist.
  if (chosen && request.kind == desktop::FileDialogKind::kOpen && request.must_exist &&
      !IsExistingFile(*chosen)) {
    chosen.reset();
  }
  trace_.Add(chosen ? "file dialog chose " + *chosen : std::string("file dialog cancelled"));
  return chosen;
}

}  // namespace sim
