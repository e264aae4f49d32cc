// The popup notification window's widget: frameless, on top, shown without taking the focus;
// its background is the gradient the model gives (drawn at full size, so a sliding window
// shows its part of it), with the bold title, the word-wrapped text and the link label. The
// model places and sizes the window in desktop pixels, already scaled for the screen's density.
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>

#include "platform/qt/qt_desktop_pixels.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

constexpr int kBorderWidth = 2;
constexpr int kTitleTop = 8;
// Shared by both sides: a window 200 wide gives text 185 wide, starting at 15 / 2 = 7.
constexpr int kTextMargin = 15;
// From the full-size window's bottom up to the top of the link's row, which is 20 high.
constexpr int kLinkFromBottom = 40;

class ToastWidget final : public QWidget {
 public:
  explicit ToastWidget(classlib::TfrmToastPopUp& model)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus),
        model_(model) {
    setObjectName("TfrmToastPopUp");
    // Keeps the show itself from activating the window; the WindowDoesNotAcceptFocus flag covers
    // the time after, when the user clicks in it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(ToQt(model.Title()));
  }

 protected:
  // The full-size window in this widget's own pixels.
  QSize FullSize() const {
    // The model counts desktop pixels, Qt's painting and mouse positions device-independent ones:
    // a full width of 300 at ratio 1.5 becomes 200. Painting and hit testing both start from this
    // size, so they agree.
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(model_.FullWidth() / ratio), qRound(model_.FullHeight() / ratio));
  }
  // Where the text label lies within the full-size window.
  QRect TextRect() const {
    const QSize full = FullSize();
    const int width = full.width() - kTextMargin;
    // Ends 42 above the full-size bottom, two pixels clear of the link's row: at a full height of
    // 120 the text has 28 to 77 and the link starts at 80.
    return QRect((full.width() - width) / 2, kTitleTop + 20, width, full.height() - 70);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int full_width = FullSize().width();
    const int full_height = FullSize().height();
    const bool vertical = model_.GradientOrientation() == classlib::mbVertical;
    // Asks for one colour per row or column of the full size, not of the current widget, so the
    // colours stay put while the window's size changes; what lies outside the widget is clipped.
    const std::vector<TColor> lines = model_.GradientLines(vertical ? full_height : full_width);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      painter.setPen(ToQtColor(lines[i]));
      const int at = static_cast<int>(i);
      if (vertical) {
        painter.drawLine(0, at, full_width, at);
      } else {
        painter.drawLine(at, 0, at, full_height);
      }
    }
    // The lowered bevel of the border panel.
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline covers one pixel more than the size given to drawRect. For a width of
    // 200 the grey one takes columns 0 to 199 and the white one, given 197 from column 1, takes 1
    // to 198, just inside it.
    painter.drawRect(0, 0, full_width - 1, full_height - 1);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawRect(1, 1, full_width - kBorderWidth - 1, full_height - kBorderWidth - 1);

    const classlib::TToastPopUp& settings = model_.Component();
    const int width = full_width - kTextMargin;
    const int left = (full_width - width) / 2;
    const Qt::Alignment align =
        model_.TextAlignment() == classlib::taCenter     ? Qt::AlignHCenter
        : model_.TextAlignment() == classlib::taRightJustify ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    painter.setPen(ToQtColor(settings.TitleFont.Color));
    painter.setFont(ToQtFont(settings.TitleFont));
    painter.drawText(QRect(left, kTitleTop, width, 20), align | Qt::TextWordWrap,
                     ToQt(model_.Title()));
    painter.setPen(ToQtColor(settings.Font.Color));
    painter.setFont(ToQtFont(settings.Font));
    painter.drawText(TextRect(), align | Qt::AlignVCenter | Qt::TextWordWrap, ToQt(model_.Text()));
    if (model_.LinkVisible()) {
      painter.setPen(ToQtColor(settings.HoverFont.Color));
      painter.setFont(ToQtFont(settings.HoverFont));
      painter.drawText(QRect(0, full_height - kLinkFromBottom, full_width - kTextMargin, 20),
                       Qt::AlignHCenter, classlib::TfrmToastPopUp::kLinkText);
    }
  }

  // Sorts the click by the layout paintEvent uses. The link's row counts over its whole width, and
  // so do the rows above the text; beside the text, or in the gaps below it, the click is the
  // background's. With the link hidden its row is background too, since TextRect ends above it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    const int full_height = FullSize().height();
    if (model_.LinkVisible() && at.y() >= full_height - kLinkFromBottom &&
        at.y() < full_height - kLinkFromBottom + 20) {
      model_.ClickLink();
    } else if (TextRect().contains(at) || at.y() < kTitleTop + 20) {
      model_.ClickText();
    } else {
      model_.ClickBackground();
    }
  }

 private:
  classlib::TfrmToastPopUp& model_;
};

class ToastView final : public classlib::TView {
 public:
  explicit ToastView(classlib::TfrmToastPopUp& model) : model_(model), widget_(model) {}

  void Refresh() override {
    const classlib::TFormPlacement& at = model_.Placement;
    // Geometry goes first, so a window about to show appears in its place. A width or height of
    // zero or less becomes 1.
    widget_.setGeometry(FromDesktopPixels(
        QRect(at.Left, at.Top, std::max(at.Width, 1), std::max(at.Height, 1))));
    // Visibility is set only when it differs from the model's; the repaint is requested each time,
    // since text or colours can change while the geometry stays the same.
    if (widget_.isVisible() != model_.Visible()) widget_.setVisible(model_.Visible());
    widget_.update();
  }

 private:
  classlib::TfrmToastPopUp& model_;
  ToastWidget widget_;
};

}  // namespace

std::unique_ptr<classlib::TView> MakeToastView(classlib::TfrmToastPopUp& window) {
  return std::make_unique<ToastView>(window);
}

}  // namespace qtview
