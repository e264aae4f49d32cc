#include "qt_group_tree_drag.h"

#include <QApplication>
#include <QMouseEvent>

namespace qtview {

GroupTreeDrag::GroupTreeDrag(QAbstractItemView& source_view, classlib::TControl& source_control,
                             GroupTreeWidget& tree)
    : QObject(source_view.viewport()),
      source_view_(&source_view),
      source_control_(source_control),
      tree_(&tree) {
  // A press on a row of a selection of several keeps them all for the drag; the filter below
  // keeps the view's own drag from starting.
  source_view.setDragEnabled(true);
  source_view.viewport()->installEventFilter(this);
}

bool GroupTreeDrag::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse events are looked at: the viewport also hears events while the views are being
  // destroyed, when the pointers below may no longer be followed.
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  if (source_view_ == nullptr || tree_ == nullptr || watched != source_view_->viewport()) {
    return false;
  }
  switch (type) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const QPoint at = mouse->position().toPoint();
      pressed_at_.reset();
      pressed_key_.reset();
      if (!source_view_->indexAt(at).isValid()) return false;
      pressed_at_ = at;
      if (FromTree()) pressed_key_ = tree_->KeyAt(at);
      // The view chooses the row (or keeps a selection of several for the drag).
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!(mouse->buttons() & Qt::LeftButton) || !pressed_at_) return false;
      if (!dragging_) {
        const QPoint moved = mouse->position().toPoint() - *pressed_at_;
        if (moved.manhattanLength() < QApplication::startDragDistance()) return true;
        Begin();
      }
      Over(mouse->globalPosition().toPoint());
      // The view neither starts a drag of its own nor selects rows on the way.
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pressed_at_.reset();
      if (!dragging_) return false;
      Finish(mouse->globalPosition().toPoint());
      return true;
    }
    default:
      return false;
  }
}

void GroupTreeDrag::Begin() {
  dragging_ = true;
  over_tree_ = false;
  accepted_ = false;
  source_view_->viewport()->grabMouse(Qt::ForbiddenCursor);
  if (FromTree() && pressed_key_) tree_->Model().BeginNodeDrag(*pressed_key_);
}

void GroupTreeDrag::Over(const QPoint& global_pos) {
  FindTarget(global_pos);
  source_view_->viewport()->grabMouse(accepted_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void GroupTreeDrag::FindTarget(const QPoint& global_pos) {
  classlib::TDBTreeList& model = tree_->Model();
  const bool over = tree_->IsOver(global_pos);
  if (over) {
    const QPoint at = tree_->viewport()->mapFromGlobal(global_pos);
    accepted_ = model.DragOver(source_control_, tree_->KeyAt(at));
  } else if (over_tree_) {
    // Leaving the tree: over no node, so the highlight goes.
    model.DragOver(source_control_, std::nullopt);
    accepted_ = false;
  }
  over_tree_ = over;
}

void GroupTreeDrag::Finish(const QPoint& global_pos) {
  dragging_ = false;
  source_view_->viewport()->releaseMouse();
  FindTarget(global_pos);
  classlib::TDBTreeList& model = tree_->Model();
  if (accepted_) {
    const QPoint at = tree_->viewport()->mapFromGlobal(global_pos);
    model.DragDrop(source_control_, tree_->KeyAt(at));
  } else if (over_tree_) {
    model.DragOver(source_control_, std::nullopt);
  }
  over_tree_ = accepted_ = false;
  if (FromTree()) model.EndDrag();
}

void ConnectGroupTreeDrags(QAbstractItemView& clip_list, classlib::TControl& clip_list_control,
                           GroupTreeWidget& tree) {
  new GroupTreeDrag(clip_list, clip_list_control, tree);
  new GroupTreeDrag(tree, tree.Model(), tree);
}

}  // namespace qtview
