/*
 * Shows a combo box whose text wraps, as high as its tallest item needs at the current width.
 * heightForWidth does the measuring within the width TextArea finds, and both size hints report
 * its result. When a resize changes the width, the layout is told to ask for the hints again.
 * Painting uses the same text area and flags as the measuring, so the text fits the height.
 */
#include "platform/qt/qt_wrapping_combo_box.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace qtview {
namespace {

// The narrowest the box gets: room for a few words beside the arrow.
constexpr int kMinimumWidth = 160;
// The text keeps this much room from the field's edges, as the style's own label does.
constexpr int kItemTextMargin = 2;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

WrappingComboBox::WrappingComboBox(QWidget* parent) : QComboBox(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setProperty("wrapsText", true);
}

QSize WrappingComboBox::sizeHint() const {
  return {QComboBox::sizeHint().width(), heightForWidth(width())};
}

QSize WrappingComboBox::minimumSizeHint() const {
  // The cap lets a layout squeeze the box below the width of a long item, which then wraps.
  return {std::min(QComboBox::minimumSizeHint().width(), kMinimumWidth), heightForWidth(width())};
}

void WrappingComboBox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  // Asking only when the width changed and the height no longer fits keeps the relayout this
  // causes from repeating without end.
  if (event->oldSize().width() != width() && height() != heightForWidth(width())) updateGeometry();
}

QRect WrappingComboBox::TextArea(int width) const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The base class's hint is named on purpose: this class's sizeHint calls heightForWidth, which
  // calls back here.
  option.rect = QRect(0, 0, width, QComboBox::sizeHint().height());
  return style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
      .adjusted(kItemTextMargin, 0, -kItemTextMargin, 0);
}

int WrappingComboBox::heightForWidth(int width) const {
  const int one_line = QComboBox::sizeHint().height();
  const QRect area = TextArea(width);
  if (area.width() <= 0) return one_line;
  const QFontMetrics metrics = fontMetrics();
  int tallest = metrics.height();
  // All items are measured, not just the current one, so choosing another does not change the
  // height.
  for (int i = 0; i < count(); ++i) {
    const QRect needed = metrics.boundingRect(QRect(0, 0, area.width(), 10000), kTextFlags, itemText(i));
    tallest = std::max(tallest, needed.height());
  }
  // Swaps one line of text for the tallest item and keeps the frame: with a one-line box of 28, a
  // font height of 16 and an item of 48, the result is 60.
  return one_line + tallest - metrics.height();
}

void WrappingComboBox::showPopup() {
  int widest = width();
  const QFontMetrics metrics = view()->fontMetrics();
  for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)) + 24);
  view()->setMinimumWidth(widest);
  QComboBox::showPopup();
}

void WrappingComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QString text = option.currentText;
  // Cleared so the style draws the frame and arrow without a text of its own under the wrapped
  // one.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect area =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
          .adjusted(kItemTextMargin, 0, -kItemTextMargin, 0);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(area, kTextFlags, text);
}

}  // namespace qtview
