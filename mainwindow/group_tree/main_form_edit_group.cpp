// TMainForm's edit-group dialog: made once, filled from the group row's values and read back on
// OK; while it shows the hotkey dispatcher ignores every hotkey.
#include <string>

#include "clipstore/group_edit_values.h"
#include "mainwindow/form/main_form.h"
#include "platform/classlib/ini_value.h"

namespace mainwindow {
namespace {

// A memo's text as its window gives it: lines joined by CR LF, no line end after the last.
std::string EditGroupMemoText(const classlib::TStringLines& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace

TEditGroupForm& TMainForm::EditGroupForm() {
  if (!edit_group_form_) {
    edit_group_form_ = std::make_unique<TEditGroupForm>(Views(), Loop());
    edit_group_form_->OnShow = [this] { EditGroupFormVisible = true; };
    edit_group_form_->OnHide = [this] { EditGroupFormVisible = false; };
  }
  return *edit_group_form_;
}

bool TMainForm::ShowEditGroupForm(clipstore::GroupEditValues& values) {
  TEditGroupForm& form = EditGroupForm();
  FillImageComboIndexes(form.acImagesComboBoxGroupIcons);
  form.EditTitle.SetText(values.title);
  form.acImagesComboBoxGroupIcons.SetItemIndex(values.image_index);
  form.MemoDescription.SetLines(classlib::SplitLines(values.description));
  form.CheckBoxIsVirtual.SetChecked(values.is_virtual);
  form.MemoSqlFilter.SetLines(classlib::SplitLines(values.sql_filter));
  form.EditCustomSortSql.SetText(values.custom_sort);
  form.acNumberEditOrderWeight.SetValue(values.order_weight);
  form.GroupHotKey.SetHotKey(static_cast<classlib::TShortCut>(values.hotkey & 0xFFFF));
  form.acNumberEditGroupId.SetValue(values.group_id);
  form.ModalResult = classlib::mrNone;
  if (form.ShowModal() != classlib::mrOk) return false;
  values.title = form.EditTitle.Text();
  values.image_index = form.acImagesComboBoxGroupIcons.ItemIndex();
  values.description = EditGroupMemoText(form.MemoDescription.Lines());
  values.is_virtual = form.CheckBoxIsVirtual.Checked();
  values.sql_filter = EditGroupMemoText(form.MemoSqlFilter.Lines());
  values.custom_sort = form.EditCustomSortSql.Text();
  values.order_weight = form.acNumberEditOrderWeight.Value();
  values.hotkey = form.GroupHotKey.HotKey();
  return true;
}

}  // namespace mainwindow
