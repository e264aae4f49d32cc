// The clip grid's column header: a click on a section sorts (the view decides), a drop-down
// button at a section's right opens its filter-by-value list while column filtering is on
// (filled in while the column filters), and a section dragged onto the group-by box groups the
// rows by it while column grouping is on. The drag follows the mouse without a nested loop.
// Internal to platform/qt; GUI thread.
#pragma once

#include <QHeaderView>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

namespace qtview {

class GridHeader final : public QHeaderView {
 public:
  explicit GridHeader(QWidget* parent);

  // Whether a section shows its filter button, and whether its column filters now.
  std::function<bool(int section)> FilterButtonShown;
  std::function<bool(int section)> ColumnFiltered;
  std::function<void(int section, const QPoint& global_pos)> OnFilterButton;
  // Whether a section may be dragged to the group-by box, and the drop there.
  std::function<bool()> CanGroup;
  std::function<void(int section)> OnGroupBy;
  void SetGroupBox(QWidget* box) { group_box_ = box; }

  // The filter button of a section, in the viewport's coordinates.
  QRect FilterButtonRect(int section) const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int section) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool OverGroupBox(const QPoint& global_pos) const;

  QPointer<QWidget> group_box_;
  std::optional<QPoint> pressed_at_;
  int pressed_section_ = -1;
  bool dragging_ = false;
};

}  // namespace qtview
