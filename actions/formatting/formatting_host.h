// What the formatting dialog needs of the program around it (the main window in the program,
// a fake in tests): folders, the sound of a refusal, file choices, the preset menus and help.
// GUI thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/desktop/file_dialog.h"

namespace formatting {

class TFormattingHost {
 public:
  virtual ~TFormattingHost() = default;

  // True once the program's delayed start-up has finished.
  virtual bool GetInitialized() const = 0;
  virtual void Beep() = 0;
  // The configuration folder, ending in '/'.
  virtual std::string GetConfigFolder() const = 0;
  // The program's folder, ending in '/'; the tools folder is "Tools" inside it.
  virtual std::string GetAppDirectory() const = 0;
  // The options' custom date, formatted now.
  virtual std::string GetCustomDateText() const = 0;
  // Rescans the preset files and rebuilds the preset menus (and so the hotkeys).
  virtual void BuildFormattingPresetMenus() = 0;
  virtual void ShowHelp() = 0;
  // The file dialog: the file the user chose, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const desktop::FileDialogRequest& request) = 0;
};

}  // namespace formatting
