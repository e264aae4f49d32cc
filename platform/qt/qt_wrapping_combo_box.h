// A drop-down list whose chosen item's text breaks into lines when the box is narrower than the
// text, rather than being cut: a long item still reads whole on a narrow page. Its list opens
// as wide as its widest item. Internal to platform/qt; GUI thread.
#pragma once

#include <QComboBox>
#include <QRect>
#include <QSize>

class QPaintEvent;
class QResizeEvent;

namespace qtview {

class WrappingComboBox final : public QComboBox {
 public:
  explicit WrappingComboBox(QWidget* parent);

  // As tall as the lines its items need at its present width (see resizeEvent).
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Tall enough for the item that needs the most lines at that width. A form layout does not
  // ask for it, so the box asks for a new height itself whenever its width changes.
  int heightForWidth(int width) const override;
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Where the text goes when the box is that wide and one line high.
  QRect TextArea(int width) const;
};

}  // namespace qtview
