/*
 * Lets the user edit a copy of a manager's tools and writes it back only on OK. Edit copies the
 * tools into rows and shows the form over them. Each change is made in the rows first and the list
 * view is then refilled from them, so an index in the view is also an index into the rows. Adding
 * or editing a tool runs a second dialog, whose fields are copied into a row after its OK.
 */
#include "actions/tools_manager_editor.h"

#include <initializer_list>

#include "platform/desktop/message_box.h"
#include "util/kv_existence.h"

namespace actions {
namespace {

void ShowNotEditable(const TToolRow& row) {
  desktop::ShowMessageBox("This item is from " + row.source_file + " and cannot be edited manually.",
                          "", desktop::MessageBoxButtons::kOk);
}

}  // namespace

TToolsManagerEditor_Form::TToolsManagerEditor_Form(classlib::TViewFactory* views,
                                                   classlib::MessageLoop& loop)
    : TForm("ToolsManagerEditor_Form", views, loop) {
  SetCaption("Tool Options");
  Placement = classlib::TFormPlacement{0, 0, 293, 294, classlib::wsNormal};
  Label1.SetCaption("Tools:");
  UpBtn.Glyph = "MACRO_UP";
  UpBtn.Hint = "Move Up";
  DownBtn.Glyph = "MACRO_DOWN";
  DownBtn.Hint = "Move Down";
  Button1.SetCaption("Add");
  Button2.SetCaption("Edit");
  Button3.SetCaption("Delete");
  ButtonOK.SetCaption("OK");
  ButtonOK.Default = true;
  ButtonCancel.SetCaption("Cancel");
  ButtonCancel.Cancel = true;
  ButtonHelp.SetCaption("Help");
  // ContentPart hands out this collection, so a new control has to be added here to belong to the
  // form's content.
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &Label1, &ListView1, &UpBtn, &DownBtn, &Button1, &Button2, &Button3, &ButtonOK,
           &ButtonCancel, &ButtonHelp}) {
    components_.Add(*part);
  }
  ListView1.ShowColumnHeaders = false;
  // A row without an icon passes -1 on, for which IconName returns an empty name.
  ListView1.ItemIcon = [this](int row) { return images_.IconName(ListView1GetImageIndex(row)); };
  ListView1.OnSelectItem = [this](classlib::TListView&, int) { CheckEnabled(); };
  ListView1.OnDblClickItem = [this](classlib::TListView&, int) { Button2Click(); };
  Button1.OnClick = [this](classlib::TComponent&) { Button1Click(); };
  Button2.OnClick = [this](classlib::TComponent&) { Button2Click(); };
  Button3.OnClick = [this](classlib::TComponent&) { Button3Click(); };
  UpBtn.OnClick = [this](classlib::TComponent&) { UpBtnClick(); };
  DownBtn.OnClick = [this](classlib::TComponent&) { DownBtnClick(); };
  ButtonOK.OnClick = [this](classlib::TComponent&) { ModalResult = classlib::mrOk; };
  ButtonCancel.OnClick = [this](classlib::TComponent&) { ModalResult = classlib::mrCancel; };
  OnShow = [this] {
    // Help is assigned after construction, so the button's state cannot be settled in the
    // constructor.
    ButtonHelp.SetEnabled(Help.HasHelp());
    CheckEnabled();
  };
  CheckEnabled();
}

void TToolsManagerEditor_Form::SetRows(std::vector<TToolRow> rows) {
  rows_ = std::move(rows);
  ShowRows();
  // ShowRows puts the previous selection back, which means nothing for a new set of rows, so it is
  // cleared afterwards.
  ListView1.SetItemIndex(-1);
  CheckEnabled();
}

void TToolsManagerEditor_Form::SelectRow(int row) {
  ListView1.SetItemIndex(row);
  CheckEnabled();
}

void TToolsManagerEditor_Form::ShowRows() {
  // The selection is read before Clear and restored by position, not by tool. Callers that add,
  // move or remove a row therefore set it again after this call.
  const int selected = ListView1.ItemIndex();
  ListView1.Clear();
  for (const TToolRow& row : rows_) {
    ListView1.Add({row.caption,
                   {row.program_file, row.working_dir, row.parameters, row.icon_file, row.source_file},
                   0,
                   false});
  }
  ListView1.SetItemIndex(selected);
  ListView1.Changed();
}

void TToolsManagerEditor_Form::CheckEnabled() {
  const bool selected = ListView1.ItemIndex() >= 0;
  // Only the selection counts here: Move Up stays usable on the first row, where MoveSelected
  // ignores it.
  for (classlib::TButton* button : {&Button2, &Button3, &UpBtn, &DownBtn}) button->SetEnabled(selected);
}

std::int32_t TToolsManagerEditor_Form::ListView1GetImageIndex(int row) const {
  if (!ShowIcons || row < 0 || row >= static_cast<int>(rows_.size())) return -1;
  return images_.GetImageIndex(rows_[static_cast<std::size_t>(row)].program_file);
}

void TToolsManagerEditor_Form::Button3Click() {
  const int row = ListView1.ItemIndex();
  if (row < 0) return;
  // A tool with a source file belongs to that file, so it is reported and left in the list.
  if (!rows_[static_cast<std::size_t>(row)].source_file.empty()) {
    ShowNotEditable(rows_[static_cast<std::size_t>(row)]);
    return;
  }
  rows_.erase(rows_.begin() + row);
  ShowRows();
  // Selects the row before the deleted one: after deleting row 2, row 1. After deleting row 0 it
  // is the tool that moved up into row 0, and with no rows left nothing is selected.
  ListView1.SetItemIndex(rows_.empty() ? -1 : std::max(row - 1, 0));
  CheckEnabled();
}

void TToolsManagerEditor_Form::MoveSelected(int to) {
  const int row = ListView1.ItemIndex();
  // No selection, or no place to go (the first row up, the last down), changes nothing.
  if (row < 0 || to < 0 || to >= static_cast<int>(rows_.size())) return;
  std::swap(rows_[static_cast<std::size_t>(row)], rows_[static_cast<std::size_t>(to)]);
  ShowRows();
  // The selection follows the moved tool, so repeated clicks carry the same one further.
  ListView1.SetItemIndex(to);
  CheckEnabled();
}

void TToolsManagerEditor_Form::UpBtnClick() { MoveSelected(ListView1.ItemIndex() - 1); }

// Without a selection this asks for row 0 (-1 + 1), which is why MoveSelected checks the current
// row as well as the target.
void TToolsManagerEditor_Form::DownBtnClick() { MoveSelected(ListView1.ItemIndex() + 1); }

void TToolsManagerEditor_Form::AddEditItem(bool edit) {
  // Taken once and used again after the dialog closes, so the rows must not change while it is
  // open.
  const int row = ListView1.ItemIndex();
  if (edit && row < 0) return;
  TToolManagerEditor_SingleItem dialog(Views(), Loop());
  dialog.SetHelp(HelpProperties.HasHelp());
  dialog.Dialogs = Dialogs;
  if (edit) {
    const TToolRow& tool = rows_[static_cast<std::size_t>(row)];
    dialog.EditTitle.SetText(tool.caption);
    dialog.EditProgram.SetText(tool.program_file);
    dialog.EditWorkingDir.SetText(tool.working_dir);
    dialog.EditParameters.SetText(tool.parameters);
  }
  if (!Macros.empty()) {
    std::vector<TMacroLine> macros;
    for (const std::string& line : Macros) macros.push_back(SplitCapDesc(line));
    dialog.SetMacros(macros);
  }
  // Nothing has been written to the rows up to here, so cancelling needs no undoing.
  if (dialog.ShowModal() != classlib::mrOk) return;
  if (edit) {
    TToolRow& tool = rows_[static_cast<std::size_t>(row)];
    // Checked only after OK: the properties of a tool with a source file can be opened and read,
    // but changes to them are not taken over.
    if (!tool.source_file.empty()) {
      ShowNotEditable(tool);
      return;
    }
    // The dialog has no fields for the icon file and source file, so the row keeps its own.
    tool.caption = dialog.EditTitle.Text();
    tool.program_file = dialog.EditProgram.Text();
    tool.working_dir = dialog.EditWorkingDir.Text();
    tool.parameters = dialog.EditParameters.Text();
    ShowRows();
  } else {
    // The two empty strings are the icon file and the source file. Having no source file is what
    // lets the tool be edited, deleted and saved later.
    rows_.push_back({dialog.EditTitle.Text(), dialog.EditProgram.Text(), dialog.EditWorkingDir.Text(),
                     dialog.EditParameters.Text(), "", ""});
    ShowRows();
    // The new tool is the last row: with 3 tools before, index 3 is selected.
    ListView1.SetItemIndex(static_cast<int>(rows_.size()) - 1);
  }
  CheckEnabled();
}

void TToolsManagerEditor::SetToolsManager(TToolsManager* manager) {
  if (tools_manager_ == manager) return;
  if (tools_manager_ != nullptr) RemoveFreeNotification(tools_manager_);
  tools_manager_ = manager;
  // Asks for notice of the manager's end, on which Notification drops the pointer and Edit returns
  // false from then on.
  if (manager != nullptr) FreeNotification(manager);
}

bool TToolsManagerEditor::Edit() {
  if (tools_manager_ == nullptr) return false;
  TToolsManagerEditor_Form form(Views, Loop != nullptr ? *Loop : classlib::MainLoop());
  form.Help = Help;
  // Set before the show as well: a view may draw the buttons before the show event runs.
  form.ButtonHelp.SetEnabled(Help.HasHelp());
  form.HelpProperties = Help_2;
  form.Macros = Macros;
  form.ShowIcons = tools_manager_->ShowIcons();
  form.Dialogs = Dialogs;
  std::vector<TToolRow> rows;
  for (std::int32_t i = 0; i < tools_manager_->GetCount(); ++i) {
    // The row is filled by position, so this order must match the fields of TToolRow. They are all
    // strings, and a mix-up would compile unnoticed.
    rows.push_back({tools_manager_->Get(i), tools_manager_->Get2(i), tools_manager_->Get3(i),
                    tools_manager_->Get4(i), tools_manager_->Get_iconfiles(i),
                    tools_manager_->Get_sourcefiles(i)});
  }
  form.SetRows(std::move(rows));
  if (form.ShowModal() != classlib::mrOk) return false;
  // The form holds its own copies, so the manager's list can be emptied before it is refilled.
  // Closing the form any other way than with OK has already returned and leaves that list
  // untouched.
  tools_manager_->Clear();
  for (const TToolRow& row : form.Rows()) {
    // Add applies its own rules: a row without a title gets the program's file name, and one
    // without a program is dropped unless it is a "-" separator.
    tools_manager_->Add(row.caption, row.program_file, row.working_dir, row.parameters,
                        row.icon_file, row.source_file);
  }
  tools_manager_->Refresh();
  return true;
}

void TToolsManagerEditor::Notification(classlib::TComponent* component, classlib::TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == classlib::opRemove && component == tools_manager_) {
    tools_manager_ = nullptr;
  } else if (operation == classlib::opInsert && tools_manager_ == nullptr) {
    // Adopts the first manager inserted while none is set; one that was set explicitly stays.
    if (auto* manager = dynamic_cast<TToolsManager*>(component)) SetToolsManager(manager);
  }
}

}  // namespace actions
