// The formatting dialog's user tools: the list behind its "&User Tools" menu, the editor the
// "&Configure User Tools.." command opens, and a chosen tool run on the dialog's text.
#include "actions/formatting/formatting_form.h"

#include <string>
#include <system_error>

namespace formatting {
namespace {

constexpr char kUserToolsSection[] = "UserTools";

}  // namespace

void TFormattingForm::BuildUserTools() {
  INIMenuStorage.Section = kUserToolsSection;
  // The main window names the file and loads the list with its settings; nothing loads before.
  ToolsManager.AutoLoad = false;
  ToolsManager.SetMenuStorage(&INIMenuStorage);
  ToolsManager.SetToolMenuItem(UserToolsMenu);
  ToolsManager.OnToolItemClick = [this](actions::TToolsManager&, std::int32_t index, bool& handled) {
    ToolsManagerToolItemClick(index, handled);
  };
  ToolsManagerEditor.SetToolsManager(&ToolsManager);
  ToolsManagerEditor.Views = Views();
  ToolsManagerEditor.Loop = &Loop();
  ToolsManagerEditor.Dialogs = &host_file_dialogs_;
  // The Help buttons have nothing to show: a keyword help without a keyword, a context help
  // without a context.
  ToolsManagerEditor.Help.type = actions::THelpType::htKeyword;
  ToolsManagerEditor.Help_2.type = actions::THelpType::htContext;
  ToolsManagerEditor.Macros = {
      "\"%infile%\"| temp. input file (holding original text; full path)",
      "\"%outfile%\"| temp. output file (tool should produce this; full path)",
      "\"%tmpdir%\"| directory where temporary files are located (working dir?)"};
}

bool TFormattingForm::ConfigureUserToolsItemClick() {
  if (!ToolsManagerEditor.Edit()) return false;
  // Kept at once, not only at the next settings save, so an accepted edit survives a crash.
  // Before the main window has named the file nothing is written.
  try {
    ToolsManager.Save();
  } catch (const std::system_error& error) {
    host_.Beep();
    SetStatusText("Error saving user tools: " + std::string(error.what()));
  }
  return true;
}

void TFormattingForm::ToolsManagerToolItemClick(std::int32_t index, bool& handled) {
  handled = true;
  if (index < 0 || index >= ToolsManager.GetCount()) return;
  RunUserToolOnText(ToolsManager.Get2(index), ToolsManager.Get4(index), ToolsManager.Get3(index));
}

}  // namespace formatting
