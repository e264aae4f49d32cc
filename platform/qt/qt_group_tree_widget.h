// The group tree's QTreeWidget: items carry their node's key, keys the tree model handles reach
// it as virtual key codes, and a double click on an item goes to the model. Internal to
// platform/qt; GUI thread.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <optional>

#include "platform/classlib/db_tree_list.h"

namespace qtview {

class GroupTreeWidget final : public QTreeWidget {
 public:
  static constexpr int kKeyRole = Qt::UserRole + 1;

  GroupTreeWidget(classlib::TDBTreeList& model, QWidget& parent);

  classlib::TDBTreeList& Model() const { return model_; }
  static std::int64_t KeyOf(const QTreeWidgetItem& item) {
    return item.data(0, kKeyRole).toLongLong();
  }
  // The key of the item at a position of the viewport; none over empty space.
  std::optional<std::int64_t> KeyAt(const QPoint& viewport_pos) const;
  // True when a screen position lies over this tree's viewport.
  bool IsOver(const QPoint& global_pos) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  classlib::TDBTreeList& model_;
};

}  // namespace qtview
