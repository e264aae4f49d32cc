// Drags onto the group tree, from the clip list or from the tree itself, without a nested event
// loop: a press on an item and a move past the start distance begin the drag, the source grabs
// the mouse, each move over the tree asks its model whether a drop is accepted there (the cursor
// says so), and the release drops. The program's loop keeps running throughout. Internal to
// platform/qt; GUI thread.
#pragma once

#include <QAbstractItemView>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>

#include "platform/classlib/control.h"
#include "qt_group_tree_widget.h"

namespace qtview {

class GroupTreeDrag final : public QObject {
 public:
  // Watches the source view's viewport; the controller is that viewport's child. The source
  // control is the model the drag comes from (the tree's own model for a drag of a node).
  GroupTreeDrag(QAbstractItemView& source_view, classlib::TControl& source_control,
                GroupTreeWidget& tree);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FromTree() const { return &source_control_ == &tree_->Model(); }
  void Begin();
  void Over(const QPoint& global_pos);
  // Asks the tree about the position: sets over_tree_ and accepted_.
  void FindTarget(const QPoint& global_pos);
  void Finish(const QPoint& global_pos);

  QPointer<QAbstractItemView> source_view_;
  classlib::TControl& source_control_;
  QPointer<GroupTreeWidget> tree_;
  // The press that may start a drag, in viewport co-ordinates.
  std::optional<QPoint> pressed_at_;
  std::optional<std::int64_t> pressed_key_;
  bool dragging_ = false;
  bool over_tree_ = false;
  bool accepted_ = false;
};

// Lets the clip list's rows and the tree's own nodes be dragged onto the tree.
void ConnectGroupTreeDrags(QAbstractItemView& clip_list, classlib::TControl& clip_list_control,
                           GroupTreeWidget& tree);

}  // namespace qtview
