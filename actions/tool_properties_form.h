// "Tool Properties" (TToolManagerEditor_SingleItem): edits one user tool's title, program,
// working folder and parameters, with a fold-out list of macros to insert into the parameters.
// OK is usable only with a title and a program. The file and folder pickers are the owner's
// (none: the buttons do nothing). Made for one modal show. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/button.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/list_view.h"
#include "platform/desktop/file_dialog.h"

namespace actions {

struct TMacroLine {
  std::string caption;
  std::string description;
};

class TToolManagerEditor_SingleItem : public classlib::TForm {
 public:
  explicit TToolManagerEditor_SingleItem(classlib::TViewFactory* views,
                                         classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TEdit EditTitle{"EditTitle", ""};
  classlib::TEdit EditProgram{"EditProgram", ""};
  classlib::TButton ButtonBrowse{"ButtonBrowse"};
  classlib::TEdit EditWorkingDir{"EditWorkingDir", ""};
  classlib::TButton ButtonWorkingDir{"ButtonWorkingDir"};
  classlib::TEdit EditParameters{"EditParameters", ""};
  classlib::TButton MacrosBtn{"MacrosBtn"};
  classlib::TLabel LabelMacros{"LabelMacros"};
  // One row per macro, without a header: its caption and, beside it, its description.
  classlib::TListView MacroList{"MacroList", {{"", 100}, {"", 0}}};
  classlib::TButton ButtonInsert{"ButtonInsert"};
  classlib::TButton ButtonOK{"ButtonOK"};
  classlib::TButton ButtonCancel{"ButtonCancel"};
  classlib::TButton ButtonHelp{"ButtonHelp"};

  // The desktop's file dialogs, for the program file and the working folder (none: both are
  // cancelled).
  desktop::FileDialogs* Dialogs = nullptr;

  // Fills the macro list (the first row selected) and shows its button.
  void SetMacros(const std::vector<TMacroLine>& macros);
  const std::vector<TMacroLine>& Macros() const { return macros_; }
  bool MacroPanelOpen() const { return macro_panel_open_; }
  // The program's bitmap the "Macros" button shows.
  std::string MacrosGlyph;
  // The help button is usable and shown only with something to show.
  void SetHelp(bool has_help);

  void CheckOK();
  void MacrosBtnClick();
  void InsertMacro();
  void BrowseClick();
  void WorkingDirClick();

  const classlib::TComponents* ContentPart() override { return &components_; }

  static constexpr std::int32_t kDesignedHeight = 240;
  static constexpr std::int32_t kMacroListHeight = 97;

 private:
  void ShowMacroPanel(bool open);

  classlib::TComponents components_;
  std::vector<TMacroLine> macros_;
  bool macro_panel_open_ = false;
};

// Caption = the text before the first "|", description = the text after it; a line without
// "|" is all caption.
TMacroLine SplitCapDesc(const std::string& line);

}  // namespace actions
