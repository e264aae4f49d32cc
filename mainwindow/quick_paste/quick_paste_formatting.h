// What the quick-paste menu needs of the formatting presets and the formatting dialog: the
// preset scan's entries, applying one preset to a text, and the dialog run on a text. The
// formatting dialog implements it; until it is given the menu offers no presets.
#pragma once

#include <string>
#include <vector>

namespace mainwindow {

class TQuickPasteFormatting {
 public:
  struct Preset {
    std::string display_name;
    bool duplicate_name = false;
  };
  virtual ~TQuickPasteFormatting() = default;
  // The preset scan's entries in scan order.
  virtual std::vector<Preset> PresetEntries() = 0;
  // Applies the preset at that scan position to the text in place; false when it failed or
  // was stopped.
  virtual bool RunFormattingPresetByIndex(int position, std::string& text) = 0;
  // Shows the formatting dialog on the text; 1 when it was confirmed, with the result in text.
  virtual int ExecuteOnText(std::string& text) = 0;
};

}  // namespace mainwindow
