// The simulated desktop's file dialogs: each one takes the next answer the test scripted (a
// path, a cancel, or a path whose replace question the user answers No), keeps the request for
// the test to check and writes the steps to the desktop's trace ("file dialog <kind> <title>",
// "file dialog asks to replace <path>", "file dialog chose <path>", "file dialog cancelled").
// With no answer left the dialog is cancelled. GUI thread.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/file_dialog.h"

namespace sim {

class SimTrace;

class SimFileDialogs final : public desktop::FileDialogs {
 public:
  explicit SimFileDialogs(SimTrace& trace) : trace_(trace) {}

  // The user types or picks this path (a bare name is taken in the dialog's folder) and, when
  // the dialog asks whether to replace an existing file, answers as given.
  void Choose(std::string path, bool replace_existing = true);
  // The user closes the dialog with Cancel.
  void Cancel();

  std::optional<std::string> Run(const desktop::FileDialogRequest& request) override;

  // Every dialog shown, oldest first.
  const std::vector<desktop::FileDialogRequest>& Requests() const { return requests_; }
  // Scripted answers not used yet.
  std::size_t PendingAnswers() const { return answers_.size(); }

 private:
  struct Answer {
    std::optional<std::string> path;
    bool replace_existing = true;
  };

  SimTrace& trace_;
  std::deque<Answer> answers_;
  std::vector<desktop::FileDialogRequest> requests_;
};

}  // namespace sim
