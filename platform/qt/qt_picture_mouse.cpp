/*
 * Filters the events of a scroll area's viewport to zoom and pan its picture. A wheel turn with
 * Ctrl goes to the model as whole steps, the redraw callback shows the result, and the scroll bars
 * are then set from the widget's new size. A left press starts a drag, moves shift the bars by the
 * distance since the last move, and a release ends it. Events that the model's switches rule out
 * pass on untouched.
 */
#include "platform/qt/qt_picture_mouse.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include <utility>

namespace qtview {
namespace {

// One notch of a common wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

class PictureMouse final : public QObject {
 public:
  PictureMouse(QScrollArea& scroll, classlib::TImageEnView& view, std::function<void()> redraw)
      : scroll_(scroll), view_(view), redraw_(std::move(redraw)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel:
        return Wheel(*static_cast<QWheelEvent*>(event));
      case QEvent::MouseButtonPress:
        return Press(*static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        return Move(*static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        return false;
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  bool Wheel(QWheelEvent& wheel) {
    if (!(wheel.modifiers() & Qt::ControlModifier) || !view_.MouseZoom) return false;
    // Fine wheels send parts of a notch, so the remainder is kept: three turns of 50 make 150,
    // which gives one step and leaves 30. Turning back works alike, as the division rounds toward
    // zero.
    wheel_rest_ += wheel.angleDelta().y();
    const int steps = wheel_rest_ / kWheelNotch;
    wheel_rest_ -= steps * kWheelNotch;
    // Swallowed even without a full step, or the area would scroll while Ctrl is held.
    if (steps == 0) return true;
    // The point under the pointer, as a share of the whole picture, stays under it.
    const QPointF at = wheel.position();
    QScrollBar* across = scroll_.horizontalScrollBar();
    QScrollBar* down = scroll_.verticalScrollBar();
    const QSize before = scroll_.widget()->size();
    // With the bar at 100 and the pointer at 50 in a picture 600 wide, the share is 0.25; at 1200
    // wide the bar goes to 300 - 50 = 250.
    const double share_x = (across->value() + at.x()) / std::max(1, before.width());
    const double share_y = (down->value() + at.y()) / std::max(1, before.height());
    view_.WheelZoom(steps);
    redraw_();
    scroll_.widget()->adjustSize();
    // adjustSize may leave the widget smaller than the viewport, which a resizable area keeps
    // filled. The size must be final before the bars are set, because they clamp to their range.
    if (scroll_.widgetResizable()) {
      scroll_.widget()->resize(scroll_.widget()->sizeHint().expandedTo(scroll_.viewport()->size()));
    }
    const QSize after = scroll_.widget()->size();
    across->setValue(static_cast<int>(share_x * after.width() - at.x()));
    down->setValue(static_cast<int>(share_y * after.height() - at.y()));
    return true;
  }

  bool Press(QMouseEvent& mouse) {
    if (mouse.button() != Qt::LeftButton || !view_.MouseScroll) return false;
    dragging_ = true;
    last_ = mouse.globalPosition().toPoint();
    return false;
  }

  bool Move(QMouseEvent& mouse) {
    // The held button is tested too, so a drag whose release never arrived here scrolls nothing.
    if (!dragging_ || !(mouse.buttons() & Qt::LeftButton)) return false;
    const QPoint now = mouse.globalPosition().toPoint();
    const QPoint moved = now - last_;
    last_ = now;
    // The picture follows the pointer, so the bars move the other way.
    scroll_.horizontalScrollBar()->setValue(scroll_.horizontalScrollBar()->value() - moved.x());
    scroll_.verticalScrollBar()->setValue(scroll_.verticalScrollBar()->value() - moved.y());
    return true;
  }

  QScrollArea& scroll_;
  classlib::TImageEnView& view_;
  std::function<void()> redraw_;
  int wheel_rest_ = 0;
  bool dragging_ = false;
  QPoint last_;
};

}  // namespace

std::unique_ptr<QObject> WatchPictureMouse(QScrollArea& scroll, classlib::TImageEnView& view,
                                           std::function<void()> redraw) {
  auto watcher = std::make_unique<PictureMouse>(scroll, view, std::move(redraw));
  // The filter is not owned by the viewport: destroying the returned object ends the watching.
  scroll.viewport()->installEventFilter(watcher.get());
  return watcher;
}

}  // namespace qtview
