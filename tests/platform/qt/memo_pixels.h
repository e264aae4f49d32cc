// What a test reads off a shown memo: the rectangle of a run of its characters and the red
// pixels of a live-spelling underline below one.
#pragma once

#include <QImage>
#include <QPlainTextEdit>
#include <QRect>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>

namespace testing_support {

// Red as the live colour draws it: strong red, little green and blue.
inline bool IsUnderlineRed(QRgb pixel) {
  return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

// Red pixels within the band from the rectangle's top to a few pixels below it.
inline int RedPixelsUnder(const QImage& image, const QRect& word) {
  int red = 0;
  for (int y = word.top(); y <= std::min(image.height() - 1, word.bottom() + 3); ++y) {
    for (int x = word.left(); x <= std::min(image.width() - 1, word.right()); ++x) {
      if (x >= 0 && y >= 0 && IsUnderlineRed(image.pixel(x, y))) ++red;
    }
  }
  return red;
}

// The rectangle of the memo's characters start..start+length, in the window's coordinates.
inline QRect WordRect(QPlainTextEdit& memo, QWidget& window, int start, int length) {
  QTextCursor cursor(memo.document());
  cursor.setPosition(start);
  const QRect first = memo.cursorRect(cursor);
  cursor.setPosition(start + length);
  const QRect last = memo.cursorRect(cursor);
  return QRect(QPoint(first.left(), first.top()), QPoint(last.left(), first.bottom()))
      .translated(memo.viewport()->mapTo(&window, QPoint(0, 0)));
}

}  // namespace testing_support
