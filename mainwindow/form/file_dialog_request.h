// What a save or open file dialog of the main window asks: its title, filter, default
// extension, first folder and offered name. The answer is the chosen path, or nothing when the
// user cancels.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace mainwindow {

struct TFileDialogRequest {
  std::string Title;
  std::string Filter;  // "description|*.ext|description|*.*"
  std::string DefaultExt;
  std::string InitialDir;
  std::string FileName;
};

using TFileDialogChooser = std::function<std::optional<std::string>(const TFileDialogRequest&)>;

}  // namespace mainwindow
