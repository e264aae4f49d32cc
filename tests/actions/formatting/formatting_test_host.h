// A formatting dialog on a test host: a temporary configuration folder, counted beeps, scripted
// file choices, and message boxes recorded instead of shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "actions/formatting/formatting_form.h"
#include "platform/desktop/message_box.h"
#include "support/temp_dir.h"

namespace formatting_test {

class TestHost : public formatting::TFormattingHost {
 public:
  explicit TestHost(std::string folder) : folder_(std::move(folder)) {}

  bool GetInitialized() const override { return true; }
  void Beep() override { ++beeps; }
  std::string GetConfigFolder() const override { return folder_; }
  std::string GetAppDirectory() const override { return folder_ + "app/"; }
  std::string GetCustomDateText() const override { return "CUSTOM"; }
  void BuildFormattingPresetMenus() override { ++menu_builds; }
  void ShowHelp() override {}
  std::optional<std::string> ChooseFile(const desktop::FileDialogRequest& request) override {
    choices.push_back(request);
    return next_choice;
  }

  int beeps = 0;
  int menu_builds = 0;
  std::vector<desktop::FileDialogRequest> choices;
  std::optional<std::string> next_choice;

 private:
  std::string folder_;
};

struct RecordingBoxes : desktop::MessageBoxPresenter {
  void Show(const std::string& text, const std::string&, desktop::MessageBoxButtons) override {
    shown.push_back(text);
  }
  std::vector<std::string> shown;
};

// A headless dialog whose every option is as at creation.
class FormattingFixture {
 protected:
  testing_support::TempDir dir_;
  TestHost host_{dir_.str() + "/"};
  RecordingBoxes boxes_;
  desktop::ScopedMessageBoxPresenter presenter_{boxes_};
  classlib::MessageLoop loop_;
  formatting::TFormattingForm form_{host_, nullptr, loop_};

  // The pipeline's result for the text, as the preview would show it.
  std::string Format(const std::string& text, bool* stopped = nullptr) {
    std::string work = text;
    bool stop = false;
    form_.RunFormattingPipeline(work, stop);
    if (stopped != nullptr) *stopped = stop;
    return work;
  }
};

}  // namespace formatting_test
