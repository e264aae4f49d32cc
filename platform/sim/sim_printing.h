// The simulated desktop's printers: a list the test sets, the current one, a printer dialog
// that answers with the test's choice, text jobs refused when the test says so, and every
// text job and image preview recorded.
// GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/printing.h"

namespace sim {

class SimPrinting final : public desktop::Printing {
 public:
  struct TextJob {
    std::string title;
    std::string text;
    desktop::PrintFont font;
  };
  struct ImagePreview {
    std::string file, task_name, caption;
  };

  std::vector<std::string> PrinterNames() override { return names; }
  int CurrentPrinter() override { return current; }
  void SetCurrentPrinter(int index) override { current = index; }
  bool ShowPrinterDialog() override {
    ++dialogs_shown;
    if (!dialog_choice) return false;
    current = *dialog_choice;
    return true;
  }
  desktop::PrintResult PrintText(const std::string& title, const std::string& text,
                                 const desktop::PrintFont& font) override {
    if (!refusal.empty()) return {.printed = false, .reason = refusal};
    jobs.push_back({title, text, font});
    return {};
  }
  void PreviewImage(const std::string& file, const std::string& task_name,
                    const std::string& caption) override {
    previews.push_back({file, task_name, caption});
  }

  std::vector<std::string> names;
  int current = -1;
  // The printer the dialog's user picks; none: the dialog is cancelled.
  std::optional<int> dialog_choice;
  int dialogs_shown = 0;
  // Non-empty: every text job is refused with this reason (no printer to print on).
  std::string refusal;
  std::vector<TextJob> jobs;
  std::vector<ImagePreview> previews;
};

}  // namespace sim
