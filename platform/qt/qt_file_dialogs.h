// The file dialogs of the real desktop: Qt's own (not the desktop's native) file dialog, so it
// looks and works the same everywhere, Xvfb included. The dialog's object name is
// "QvnFileDialog"; it stays above the window it was asked from. Internal to platform/qt; GUI
// thread.
#pragma once

#include <optional>
#include <string>

#include "platform/desktop/file_dialog.h"

namespace qtview {

class QtLoopHost;

class QtFileDialogs final : public desktop::FileDialogs {
 public:
  explicit QtFileDialogs(QtLoopHost& host) : host_(host) {}

  std::optional<std::string> Run(const desktop::FileDialogRequest& request) override;

 private:
  QtLoopHost& host_;
};

}  // namespace qtview
