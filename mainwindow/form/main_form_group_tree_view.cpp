// The main window's group tree: its columns over the clip store's groups and what choosing a
// node, a key or a double click on it runs.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::SetupGroupTree() {
  cxDBTreeListGroups.SetKeyField("Index");
  cxDBTreeListGroups.SetParentField("ParentId");
  cxDBTreeListGroups.SetRootValue(0);
  cxDBTreeListGroups.SetColumns({"Index", "Ordering", "Title", "ChildrenProper"},
                                /*sort_column=*/1);
  cxDBTreeListGroups.SetDisplayColumn(2);
  cxDBTreeListGroups.OnSelectionChanged = [this](classlib::TDBTreeList&) {
    cxDBTreeListGroupsSelectionChanged();
  };
  cxDBTreeListGroups.OnKeyDown = [this](classlib::TControl&, std::uint16_t& key,
                                        classlib::TShiftState shift) {
    cxDBTreeListGroupsKeyDown(key, shift.Ctrl);
  };
  cxDBTreeListGroups.OnDblClick = [this](classlib::TDBTreeList&) { ItemEditGroupClick(); };
}

void TMainForm::BindGroupTree() {
  classlib::TDataSource* source = clip_store_ ? &clip_store_->DataSourceGroups : nullptr;
  if (cxDBTreeListGroups.TreeDataSource() != source) cxDBTreeListGroups.SetDataSource(source);
}

void TMainForm::cxDBTreeListGroupsSelectionChanged() { RefreshCurrentGroup(); }

}  // namespace mainwindow
