/*
 * Paints small icons with QPainter. DrawGroupIcon prepares a transparent, antialiased pixmap and
 * picks one of the Draw helpers by image index; the helpers only paint on the painter they are
 * given. NamedImageListIcon leads to the same pictures by list name, while NamedGlyph draws its
 * arrows itself. Requests that match nothing get a null icon, not an error.
 */
#include "qt_group_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace qtview {
namespace {

// The helpers use fixed coordinates on a 16 by 16 grid, so changing this alone does not scale the
// pictures. Many edges lie on halves because a pen one unit wide, centred on 1.5, fills exactly
// the pixel from 1 to 2.
constexpr int kIconSize = 16;

// The tab is painted first and reaches down to 6.5, so the body, which starts at 5.5, covers its
// lower edge and the two look joined.
void DrawFolder(QPainter& painter, const QColor& fill) {
  painter.setPen(QPen(fill.darker(170), 1));
  painter.setBrush(fill.darker(115));
  painter.drawRect(QRectF(1.5, 3.5, 6, 3));
  painter.setBrush(fill);
  painter.drawRect(QRectF(1.5, 5.5, 13, 8));
}

void DrawClipboard(QPainter& painter) {
  painter.setPen(QPen(QColor(0x6B, 0x45, 0x1E), 1));
  painter.setBrush(QColor(0xB0, 0x7A, 0x3E));
  painter.drawRect(QRectF(2.5, 2.5, 11, 12));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(4.5, 4.5, 7, 8));
  painter.setBrush(QColor(0x90, 0x90, 0x90));
  // Painted last so that the clip lies over the top edge of the board.
  painter.drawRect(QRectF(5.5, 1.5, 5, 2));
}

void DrawStar(QPainter& painter, const QColor& fill) {
  QPolygonF star;
  for (int point = 0; point < 10; ++point) {
    const double radius = point % 2 == 0 ? 7.0 : 3.0;
    // Ten corners 36 degrees apart alternate between the outer radius 7 and the inner radius 3.
    // The start at -90 degrees points up, as y grows downwards: corner 0 is at (8, 1.5), corner 1
    // at about (9.76, 6.07).
    const double angle = -M_PI / 2 + point * M_PI / 5;
    star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
  }
  painter.setPen(QPen(fill.darker(160), 1));
  painter.setBrush(fill);
  painter.drawPolygon(star);
}

void DrawBolt(QPainter& painter) {
  const QPolygonF bolt({QPointF(9, 1), QPointF(3, 9), QPointF(7.5, 9), QPointF(6, 15),
                        QPointF(13, 6), QPointF(8.5, 6), QPointF(10.5, 1)});
  painter.setPen(QPen(QColor(0xB3, 0x5A, 0x00), 1));
  painter.setBrush(QColor(0xFF, 0xA5, 0x1A));
  painter.drawPolygon(bolt);
}

void DrawBin(QPainter& painter) {
  painter.setPen(QPen(QColor(0x4A, 0x4A, 0x4A), 1));
  painter.setBrush(QColor(0xB8, 0xC2, 0xCC));
  painter.drawRect(QRectF(3.5, 4.5, 9, 10));
  painter.drawRect(QRectF(2.5, 2.5, 11, 2));
  for (double x : {6.0, 8.0, 10.0}) painter.drawLine(QPointF(x, 6.5), QPointF(x, 13));
}

void DrawNote(QPainter& painter) {
  painter.setPen(QPen(QColor(0x3A, 0x5F, 0x9E), 1));
  painter.setBrush(QColor(0xFF, 0xF6, 0xB0));
  painter.drawRect(QRectF(2.5, 1.5, 11, 13));
  for (double y : {5.0, 8.0, 11.0}) painter.drawLine(QPointF(4.5, y), QPointF(11.5, y));
}

void DrawGlobe(QPainter& painter) {
  painter.setPen(QPen(QColor(0x1D, 0x4E, 0x89), 1));
  painter.setBrush(QColor(0x5A, 0xA8, 0xF0));
  painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(5, 1.5, 6, 13));
  painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

void DrawPicture(QPainter& painter) {
  painter.setPen(QPen(QColor(0x44, 0x44, 0x44), 1));
  painter.setBrush(QColor(0xCF, 0xE8, 0xFF));
  painter.drawRect(QRectF(1.5, 2.5, 13, 11));
  // The frame is already drawn; without a pen the hill and the disc get no outline. The hill ends
  // at 13, just above the frame's bottom line, centred on 13.5.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x3C, 0x9A, 0x3C));
  painter.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(7, 6), QPointF(11, 13)}));
  painter.setBrush(QColor(0xF5, 0xC5, 0x18));
  painter.drawEllipse(QRectF(10, 4, 3, 3));
}

void DrawOther(QPainter& painter) {
  painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
  painter.setBrush(QColor(0xD8, 0xD8, 0xD8));
  painter.drawRect(QRectF(2.5, 2.5, 11, 11));
  QFont font = painter.font();
  // A size in pixels, not points, keeps the character fitting its box whatever the screen's
  // resolution.
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(2.5, 2.5, 11, 11), Qt::AlignCenter, QStringLiteral("?"));
}

}  // namespace

QIcon DrawGroupIcon(int image_index) {
  // The index comes from outside, and in the tree's case from a node's stored value, so the range
  // is checked before anything is drawn; otherwise the default case would give a folder for a
  // wrong index.
  if (image_index < 0 || image_index >= kGroupImageCount) return {};
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (image_index) {
    case 1: DrawClipboard(painter); break;
    case 2: DrawStar(painter, QColor(0xF5, 0xC5, 0x18)); break;
    case 3: DrawBolt(painter); break;
    case 4: DrawBin(painter); break;
    case 8: DrawNote(painter); break;
    case 13: DrawFolder(painter, QColor(0x8F, 0xB8, 0xE8)); break;
    case 14: DrawGlobe(painter); break;
    case 15: DrawPicture(painter); break;
    case 24: DrawOther(painter); break;
    case 0: DrawFolder(painter, QColor(0xF4, 0xD0, 0x6F)); break;
    default: {
      // The other folders of the list, each in a hue of its own.
      DrawFolder(painter, QColor::fromHsv((image_index * 37) % 360, 110, 240));
      break;
    }
  }
  return QIcon(pixmap);
}

QIcon NamedGlyph(const std::string& glyph_name) {
  const bool up = glyph_name == "MACRO_UP";
  // Past this test a false "up" can only mean MACRO_DOWN, which the else branch below relies on.
  if (!up && glyph_name != "MACRO_DOWN") return {};
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x20, 0x40, 0x80), 1));
  painter.setBrush(QColor(0x40, 0x70, 0xC0));
  QPolygonF arrow;
  if (up) {
    arrow << QPointF(8, 2.5) << QPointF(14, 9.5) << QPointF(10.5, 9.5) << QPointF(10.5, 14)
          << QPointF(5.5, 14) << QPointF(5.5, 9.5) << QPointF(2, 9.5);
  } else {
    // The up arrow mirrored about the middle, each y becoming 16 - y: the tip moves from 2.5 to
    // 13.5, the shaft's end from 14 to 2. A change to one shape needs the same change in the
    // other.
    arrow << QPointF(8, 13.5) << QPointF(14, 6.5) << QPointF(10.5, 6.5) << QPointF(10.5, 2)
          << QPointF(5.5, 2) << QPointF(5.5, 6.5) << QPointF(2, 6.5);
  }
  painter.drawPolygon(arrow);
  return QIcon(pixmap);
}

QIcon NamedImageListIcon(const std::string& list_name, int image_index) {
  // The list name must match exactly, including case; the index is checked by DrawGroupIcon.
  if (list_name == "ImageListGroups") return DrawGroupIcon(image_index);
  return {};
}

}  // namespace qtview
