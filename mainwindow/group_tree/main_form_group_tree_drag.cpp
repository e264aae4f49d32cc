// Dragging onto the main window's group tree: clips from the clip list are filed under the group
// they are dropped on, a group dropped on another becomes its child; the group under an accepted
// drag is highlighted until the drag leaves, drops or ends.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::ForgetDragTargetNode() {
  DragTargetNode.reset();
  cxDBTreeListGroups.SetHighlightedKey(std::nullopt);
}

void TMainForm::cxDBTreeListGroupsDragOver(classlib::TControl& source, classlib::TDBTreeNode* node,
                                           bool& accept) {
  accept = &source == &cxDBTreeListGroups || &source == &tvClips;
  const std::optional<std::int64_t> key =
      node != nullptr ? std::optional<std::int64_t>(node->Key) : std::nullopt;
  if (key == DragTargetNode) return;
  if (accept && key) {
    DragTargetNode = key;
  } else {
    DragTargetNode.reset();
    accept = false;
  }
  cxDBTreeListGroups.SetHighlightedKey(DragTargetNode);
}

void TMainForm::cxDBTreeListGroupsDragDrop(classlib::TControl& source, classlib::TDBTreeNode* node) {
  ForgetDragTargetNode();
  if (clip_store_ == nullptr) return;
  if (&source == &cxDBTreeListGroups) {
    // The tree has put the group below the node; its record is still being edited.
    clip_store_->GroupDraggedInTree();
    return;
  }
  if (&source == &tvClips && node != nullptr) {
    // Any kind of group takes them: a virtual one, "All" or the recycle bin as well.
    clip_store_->ClipsDroppedOnGroup(static_cast<std::int32_t>(node->Key));
  }
}

void TMainForm::cxDBTreeListGroupsEndDrag() {
  ForgetDragTargetNode();
  RefreshGroupTree();
}

}  // namespace mainwindow
