/*
 * Finds the screen whose area in X server pixels holds the rectangle's top-left corner, then
 * scales the rectangle's edges about that screen's corner, which both coordinate systems share.
 * Screens are asked anew on each call, and nothing is kept between calls.
 */
#include "platform/qt/qt_desktop_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

#include <algorithm>

namespace qtview {
namespace {

// Qt keeps each screen's top-left corner where the X server has it and scales from there.
QRect NativeGeometry(const QScreen& screen) {
  const QRect logical = screen.geometry();
  const qreal ratio = screen.devicePixelRatio();
  return QRect(logical.topLeft(), QSize(qRound(logical.width() * ratio),
                                        qRound(logical.height() * ratio)));
}

const QScreen* ScreenHolding(const QPoint& desktop_point) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (NativeGeometry(*screen).contains(desktop_point)) return screen;
  }
  return QGuiApplication::primaryScreen();
}

}  // namespace

QRect FromDesktopPixels(const QRect& desktop_rect) {
  const QScreen* screen = ScreenHolding(desktop_rect.topLeft());
  const qreal ratio = screen == nullptr ? 1.0 : screen->devicePixelRatio();
  // With no screen at all the ratio is 1.0, so this return also keeps the null pointer from being
  // used below.
  if (ratio == 1.0) return desktop_rect;
  const QPoint origin = screen->geometry().topLeft();
  const auto scaled = [ratio](int desktop_offset) { return qFloor(desktop_offset / ratio); };
  const QPoint near = desktop_rect.topLeft() - origin;
  // Both edges are rounded, not the width: at ratio 2, offset 3 and width 4 give edges 1 and 3, so
  // width 2.
  const QPoint far = near + QPoint(desktop_rect.width(), desktop_rect.height());
  const QPoint corner(scaled(near.x()), scaled(near.y()));
  return QRect(origin + corner, QSize(std::max(1, scaled(far.x()) - corner.x()),
                                      std::max(1, scaled(far.y()) - corner.y())));
}

}  // namespace qtview
