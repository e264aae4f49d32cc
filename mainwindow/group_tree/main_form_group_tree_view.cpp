// The main window's group tree: its columns over the clip store's groups and what choosing a
// node, a key, a double click or a drag on it runs.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

// Describes the groups' tree to the control and routes its events to this form. No data is
// attached here: BindGroupTree does that once a clip store exists.
void TMainForm::SetupGroupTree() {
  cxDBTreeListGroups.SetKeyField("Index");
  cxDBTreeListGroups.SetParentField("ParentId");
  // Groups whose ParentId is 0 are the top level of the tree.
  cxDBTreeListGroups.SetRootValue(0);
  // Columns are addressed by position from 0: sorting uses 1 (Ordering), the text shown 2 (Title)
  // and the picture 4 (ImageIndex). Inserting or reordering fields means changing these numbers
  // too.
  cxDBTreeListGroups.SetColumns({"Index", "Ordering", "Title", "ChildrenProper", "ImageIndex"},
                                /*sort_column=*/1);
  cxDBTreeListGroups.SetDisplayColumn(2);
  cxDBTreeListGroups.SetImageColumn(4);
  cxDBTreeListGroups.OnSelectionChanged = [this](classlib::TDBTreeList&) {
    cxDBTreeListGroupsSelectionChanged();
  };
  cxDBTreeListGroups.OnKeyDown = [this](classlib::TControl&, std::uint16_t& key,
                                        classlib::TShiftState shift) {
    cxDBTreeListGroupsKeyDown(key, shift.Ctrl);
  };
  cxDBTreeListGroups.OnDblClick = [this](classlib::TDBTreeList&) { ItemEditGroupClick(); };
  cxDBTreeListGroups.OnDragOver = [this](classlib::TDBTreeList&, classlib::TControl& source,
                                         classlib::TDBTreeNode* node, bool& accept) {
    cxDBTreeListGroupsDragOver(source, node, accept);
  };
  cxDBTreeListGroups.OnDragDrop = [this](classlib::TDBTreeList&, classlib::TControl& source,
                                         classlib::TDBTreeNode* node) {
    cxDBTreeListGroupsDragDrop(source, node);
  };
  cxDBTreeListGroups.OnEndDrag = [this](classlib::TDBTreeList&) { cxDBTreeListGroupsEndDrag(); };
  SetupGroupTreePopup();
}

// Without a clip store the source is null, which detaches the tree. The comparison keeps a
// repeated call from setting the same source again.
void TMainForm::BindGroupTree() {
  classlib::TDataSource* source = clip_store_ ? &clip_store_->DataSourceGroups : nullptr;
  if (cxDBTreeListGroups.TreeDataSource() != source) cxDBTreeListGroups.SetDataSource(source);
}

void TMainForm::cxDBTreeListGroupsSelectionChanged() { RefreshCurrentGroup(); }

}  // namespace mainwindow
