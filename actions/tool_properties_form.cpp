/*
 * Runs the dialog that edits one tool's title, program, working folder and parameters. The
 * constructor wires the controls: changes to title or program recheck the OK button, the browse
 * buttons fill fields from a file dialog, and the macro panel folds out to append macros to the
 * parameters. SetMacros supplies that panel's rows. OK and Cancel only set ModalResult; the edited
 * values stay in the edit fields.
 */
#include "actions/tool_properties_form.h"

#include <initializer_list>

#include "util/kv_existence.h"
#include "util/kv_paths.h"
#include "util/kv_text.h"

namespace actions {
namespace {

// The file's name without its extension, and its folder.
std::string BaseNameOf(const std::string& path) { return Kvb_ExtractFileBaseName(path); }

// Accepts both kinds of slash and drops the last one: "C:\Tools\edit.exe" gives "C:\Tools". A bare
// file name gives the empty text.
std::string FolderOf(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace

// Only the first bar splits: "a|b|c" gives the caption "a" and the description "b|c". A line
// without a bar is all caption.
TMacroLine SplitCapDesc(const std::string& line) {
  const std::size_t bar = line.find('|');
  if (bar == std::string::npos) return {line, ""};
  return {line.substr(0, bar), line.substr(bar + 1)};
}

TToolManagerEditor_SingleItem::TToolManagerEditor_SingleItem(classlib::TViewFactory* views,
                                                             classlib::MessageLoop& loop)
    : TForm("ToolManagerEditor_SingleItem", views, loop) {
  SetCaption("Tool Properties");
  Placement = classlib::TFormPlacement{0, 0, 441, kDesignedHeight, classlib::wsNormal};
  EditTitle.SetCaption("&Title:");
  EditProgram.SetCaption("&Program:");
  ButtonBrowse.SetCaption("&Browse...");
  EditWorkingDir.SetCaption("Working &Dir:");
  ButtonWorkingDir.SetCaption("...");
  EditParameters.SetCaption("P&arameters:");
  MacrosBtn.SetCaption("Macros");
  LabelMacros.SetCaption("&Macros:");
  ButtonInsert.SetCaption("&Insert");
  ButtonOK.SetCaption("&OK");
  ButtonOK.Default = true;
  ButtonCancel.SetCaption("&Cancel");
  ButtonCancel.Cancel = true;
  ButtonHelp.SetCaption("&Help");
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &EditTitle, &EditProgram, &ButtonBrowse, &EditWorkingDir, &ButtonWorkingDir,
           &EditParameters, &MacrosBtn, &LabelMacros, &MacroList, &ButtonInsert, &ButtonOK,
           &ButtonCancel, &ButtonHelp}) {
    components_.Add(*part);
  }
  EditTitle.OnChange = [this](classlib::TComponent&) { CheckOK(); };
  EditProgram.OnChange = [this](classlib::TComponent&) { CheckOK(); };
  ButtonOK.OnClick = [this](classlib::TComponent&) { ModalResult = classlib::mrOk; };
  ButtonCancel.OnClick = [this](classlib::TComponent&) { ModalResult = classlib::mrCancel; };
  ButtonBrowse.OnClick = [this](classlib::TComponent&) { BrowseClick(); };
  ButtonWorkingDir.OnClick = [this](classlib::TComponent&) { WorkingDirClick(); };
  MacrosBtn.OnClick = [this](classlib::TComponent&) { MacrosBtnClick(); };
  ButtonInsert.OnClick = [this](classlib::TComponent&) { InsertMacro(); };
  MacroList.ShowColumnHeaders = false;
  // The selection can also be cleared, so the index is read back instead of taking the event as
  // proof of a selected row.
  MacroList.OnSelectItem = [this](classlib::TListView&, int) {
    ButtonInsert.SetEnabled(MacroList.ItemIndex() >= 0);
  };
  MacroList.OnDblClickItem = [this](classlib::TListView&, int) { InsertMacro(); };
  // The starting state: no macros yet, so no button for them; the panel folded, which also takes
  // its height off the placement; no help. CheckOK disables OK while the title and program are
  // empty.
  MacrosBtn.SetVisible(false);
  ShowMacroPanel(false);
  SetHelp(false);
  CheckOK();
}

void TToolManagerEditor_SingleItem::SetMacros(const std::vector<TMacroLine>& macros) {
  macros_ = macros;
  MacroList.Clear();
  // Rows are added in the order of macros_, because InsertMacro uses the list's row as an index
  // into it. Anything that sorts or filters the list would have to keep the two in step.
  for (const TMacroLine& macro : macros_) MacroList.Add({macro.caption, {macro.description}, 0, false});
  // The first macro is preselected, so Insert works at once; -1 means no selection.
  MacroList.SetItemIndex(macros_.empty() ? -1 : 0);
  MacroList.Changed();
  ButtonInsert.SetEnabled(MacroList.ItemIndex() >= 0);
  MacrosBtn.SetVisible(!macros_.empty());
}

void TToolManagerEditor_SingleItem::SetHelp(bool has_help) {
  ButtonHelp.SetEnabled(has_help);
  ButtonHelp.SetVisible(has_help);
}

void TToolManagerEditor_SingleItem::CheckOK() {
  // Only emptiness counts here: the program is not looked up on disk, so a name without a path is
  // accepted.
  ButtonOK.SetEnabled(!EditTitle.Text().empty() && !EditProgram.Text().empty());
}

void TToolManagerEditor_SingleItem::ShowMacroPanel(bool open) {
  macro_panel_open_ = open;
  MacroList.SetVisible(open);
  ButtonInsert.SetVisible(open);
  LabelMacros.SetVisible(open);
  // Worked out from the designed height and not from the present one, so calling this twice with
  // the same value does not shrink or grow the form again.
  Placement.Height = open ? kDesignedHeight : kDesignedHeight - kMacroListHeight;
  // The button's glyph points the way the panel would go.
  MacrosGlyph = open ? "MACRO_UP" : "MACRO_DOWN";
}

void TToolManagerEditor_SingleItem::MacrosBtnClick() { ShowMacroPanel(!macro_panel_open_); }

void TToolManagerEditor_SingleItem::InsertMacro() {
  const int row = MacroList.ItemIndex();
  // A double-click can arrive with no row selected, when the index is -1.
  if (row < 0 || row >= static_cast<int>(macros_.size())) return;
  // A copy, so trimming and quoting leave the stored caption alone. A lone quote character is both
  // front and back of its text, hence the length test below before it counts as already quoted.
  std::string token = macros_[static_cast<std::size_t>(row)].caption;
  KV_Trim(token);
  // Captions that carry their own quotes keep just those: a second pair would leave the
  // macro outside any quotes once the command line is taken apart.
  if (!(token.size() >= 2 && token.front() == '"' && token.back() == '"')) token = "\"" + token + "\"";
  const std::string& parameters = EditParameters.Text();
  // Appends at the end, whatever the cursor position: with "-a" in the field, the caption "b"
  // gives -a "b". An empty field gets no leading space.
  EditParameters.SetText(parameters.empty() ? token : parameters + " " + token);
}

void TToolManagerEditor_SingleItem::BrowseClick() {
  if (Dialogs == nullptr) return;
  const std::string& program = EditProgram.Text();
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kOpen;
  request.title = "Select Item";
  request.filter = "Programs|*.exe|All Files|*.*";
  request.must_exist = true;
  // The dialog starts from the present program only if that file exists; otherwise it opens
  // without a file name.
  if (KV_FileExists(program.c_str())) request.file_name = program;
  const std::optional<std::string> chosen = Dialogs->Run(request);
  // A cancelled dialog returns no value and leaves all fields as they were.
  if (!chosen) return;
  EditProgram.SetText(*chosen);
  // Title and folder are filled only while empty, so text the user typed survives a new choice. In
  // an empty form "C:\Tools\edit.exe" gives the title "edit" and the folder "C:\Tools".
  if (EditTitle.Text().empty()) EditTitle.SetText(BaseNameOf(*chosen));
  if (EditWorkingDir.Text().empty()) EditWorkingDir.SetText(FolderOf(*chosen));
}

void TToolManagerEditor_SingleItem::WorkingDirClick() {
  if (Dialogs == nullptr) return;
  const std::string& folder = EditWorkingDir.Text();
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kFolder;
  request.title = "Working &Dir:";
  // As with the program, a folder that does not exist is not passed on as the starting point.
  if (KV_FolderExists(folder.c_str())) request.initial_dir = folder;
  if (const std::optional<std::string> chosen = Dialogs->Run(request)) EditWorkingDir.SetText(*chosen);
}

}  // namespace actions
