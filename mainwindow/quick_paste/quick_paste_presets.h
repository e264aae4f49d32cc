// The formatting presets as the quick-paste menu offers them: the main window's preset scan,
// a preset applied through the formatting dialog, and the dialog run on a text. Given to the
// menu once the formatting dialog exists. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "mainwindow/quick_paste/quick_paste_formatting.h"

namespace mainwindow {

class TMainForm;

class TMainFormQuickPasteFormatting final : public TQuickPasteFormatting {
 public:
  // The main window must outlive this.
  explicit TMainFormQuickPasteFormatting(TMainForm& main) : main_(main) {}

  std::vector<Preset> PresetEntries() override;
  bool RunFormattingPresetByIndex(int position, std::string& text) override;
  int ExecuteOnText(std::string& text) override;

 private:
  TMainForm& main_;
};

}  // namespace mainwindow
