// The desktop's file dialogs: open a file, save a file (asking before an existing file is
// replaced) and pick a folder. Each platform gives one; the simulated one answers from a test's
// script. Texts and paths are Windows-1252 with the program's escapes. GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

enum class FileDialogKind { kOpen, kSave, kFolder };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpen;
  std::string title;
  // Descriptions and their patterns, all separated by '|', patterns of one entry by ';':
  // "CSV files (*.csv)|*.csv|all files(*.*)|*.*".
  std::string filter;
  // Added to a chosen file name that has no extension of its own; a leading dot is allowed.
  std::string default_ext;
  std::string initial_dir;
  // The name offered at first: a bare name, or a path whose folder wins over initial_dir.
  std::string file_name;
  // Save: an existing file is only chosen once the user agrees to replace it.
  bool overwrite_prompt = true;
  // Open: only an existing file can be chosen.
  bool must_exist = true;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Shows the dialog modally; the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> Run(const FileDialogRequest& request) = 0;
};

// One entry of a dialog's filter.
struct FileFilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};

// The filter's entries; blanks around descriptions and patterns are dropped, and a description
// without patterns stands for every file.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// The path with the extension added when its file name has none ("a" -> "a.csv"; "a.txt" and
// "a." stay). An empty extension leaves the path.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace desktop
