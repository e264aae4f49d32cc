/*
 * Extends Qt's column header with a filter button and a drag that groups by a column, leaving
 * clicks and resizing to QHeaderView. A press either opens the filter list or arms a drag; a move
 * past the start distance turns the armed press into a drag, and the release ends it and may
 * report the drop. The press position, the pressed section and the dragging flag carry this state
 * between the three handlers. What to show and what to do is asked through callbacks, which may be
 * left unset.
 */
#include "qt_grid_header.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace qtview {
namespace {

constexpr int kFilterButtonWidth = 16;
// A press this close to a section's edge resizes it and never starts a drag.
constexpr int kHeaderEdgeMargin = 5;

}  // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
}

// Must stay in step with the rectangle paintSection draws, or clicks miss the visible button. For
// a section at 100 that is 80 wide, this gives 180 - 16 - 2 = 162; there rect.right() is the last
// pixel, 179, and 179 - 16 - 1 is 162 too.
QRect GridHeader::FilterButtonRect(int section) const {
  const int right = sectionViewportPosition(section) + sectionSize(section);
  return QRect(right - kFilterButtonWidth - 2, 2, kFilterButtonWidth, height() - 4);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
  QHeaderView::paintSection(painter, rect, section);
  if (!FilterButtonShown || !FilterButtonShown(section)) return;
  QRect button(rect.right() - kFilterButtonWidth - 1, rect.top() + 2, kFilterButtonWidth, rect.height() - 4);
  const bool filtered = ColumnFiltered && ColumnFiltered(section);
  painter->save();
  // In a section narrower than the button, the clip keeps it from painting over the neighbour on
  // the left.
  painter->setClipRect(rect);
  if (filtered) painter->fillRect(button, palette().highlight());
  // A small triangle pointing down, in the header's text colour (the highlight's on a filter).
  const QPoint middle = button.center();
  const QPolygon arrow({middle + QPoint(-4, -2), middle + QPoint(4, -2), middle + QPoint(0, 3)});
  const QColor ink = filtered ? palette().highlightedText().color() : palette().buttonText().color();
  painter->setPen(ink);
  painter->setBrush(ink);
  painter->drawPolygon(arrow);
  painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int section = logicalIndexAt(at);
  // Forget the last press first, so that a press on the button or near an edge cannot start a drag
  // with an old section.
  pressed_at_.reset();
  pressed_section_ = -1;
  if (event->button() == Qt::LeftButton && section >= 0 && FilterButtonShown &&
      FilterButtonShown(section) && FilterButtonRect(section).contains(at)) {
    // The button opens the list; the section itself is not clicked, so nothing sorts.
    if (OnFilterButton) OnFilterButton(section, event->globalPosition().toPoint());
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && section >= 0) {
    const int left = sectionViewportPosition(section);
    const int right = left + sectionSize(section);
    // A section from 100 to 180 arms a drag for x from 106 to 174. The base class still gets this
    // press below, since it may turn out to be a plain click or a resize.
    if (at.x() > left + kHeaderEdgeMargin && at.x() < right - kHeaderEdgeMargin) {
      pressed_at_ = at;
      pressed_section_ = section;
    }
  }
  QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
  // Until the start distance is reached, moves go on to the base class; during the drag they stop
  // here, so the header does not act on them as well.
  if (pressed_at_ && (event->buttons() & Qt::LeftButton) && CanGroup && CanGroup()) {
    if (!dragging_ && (event->position().toPoint() - *pressed_at_).manhattanLength() >=
                          QApplication::startDragDistance()) {
      dragging_ = true;
      // The viewport hears the mouse: the header's own events skip its handlers.
      viewport()->grabMouse();
    }
    if (dragging_) {
      viewport()->setCursor(OverGroupBox(event->globalPosition().toPoint()) ? Qt::DragMoveCursor
                                                                : Qt::ForbiddenCursor);
      event->accept();
      return;
    }
  }
  QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) {
    pressed_at_.reset();
    QHeaderView::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  viewport()->releaseMouse();
  viewport()->unsetCursor();
  // Copied before the reset, because the drop is reported last, when the drag state is already
  // cleared and the base class has seen its release.
  const int section = pressed_section_;
  pressed_at_.reset();
  pressed_section_ = -1;
  // The header forgets its press without a click: the release lands outside every section.
  QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1, -1), event->globalPosition(),
                   event->button(), event->buttons(), event->modifiers());
  QHeaderView::mouseReleaseEvent(&away);
  if (OverGroupBox(event->globalPosition().toPoint()) && OnGroupBy) OnGroupBy(section);
  event->accept();
}

bool GridHeader::OverGroupBox(const QPoint& global_pos) const {
  // The box is held by a QPointer, which turns null when the widget is destroyed, so a box that is
  // gone or hidden simply takes no drop.
  return group_box_ != nullptr && group_box_->isVisible() &&
         group_box_->rect().contains(group_box_->mapFromGlobal(global_pos));
}

}  // namespace qtview
