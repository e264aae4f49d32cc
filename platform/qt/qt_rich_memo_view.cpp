// The rich memo in a plain-text edit widget: the memo's marks drawn as extra selections over the
// unchanged text, its wavy underlines drawn by a transparent layer over the text area, the
// memo's selection as the widget's, and the user's typing and caret moves handed back to the
// memo, with the keys, clicks and focus changes live spelling follows. The memo keeps CR LF line ends; the widget works with LF.
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/rich_memo.h"
#include "platform/classlib/wavy_line.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_memo_text_edit.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

// Draws the memo's wavy underlines over the edit's text area; it lets every mouse event through
// and follows the area's size. The lines shown are asked of the memo at each paint, so only
// what is visible is checked.
class UnderlineLayer final : public QWidget {
 public:
  using IndexToPosition = std::function<int(int)>;

  UnderlineLayer(classlib::TRichMemo& memo, QPlainTextEdit& edit, IndexToPosition position)
      : QWidget(edit.viewport()), memo_(memo), edit_(edit), position_(std::move(position)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("UnderlineLayer"));
    setGeometry(edit.viewport()->rect());
    edit.viewport()->installEventFilter(this);
    QObject::connect(&edit, &QPlainTextEdit::updateRequest, this, [this] { update(); });
    show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_.viewport() && event->type() == QEvent::Resize) {
      setGeometry(edit_.viewport()->rect());
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    if (!memo_.OnGetUnderlines) return;
    QElapsedTimer took;
    took.start();
    PaintUnderlines();
    memo_.UnderlinesPainted(static_cast<std::uint32_t>(took.elapsed()));
  }

 private:
  void PaintUnderlines() {
    const QTextBlock first = edit_.cursorForPosition(QPoint(0, 0)).block();
    if (!first.isValid()) return;
    const QTextBlock last = edit_.cursorForPosition(QPoint(0, height() - 1)).block();
    const std::vector<classlib::TTextUnderline> underlines = memo_.OnGetUnderlines(
        first.blockNumber(), std::max(first.blockNumber(), last.blockNumber()), edit_.hasFocus());
    QPainter painter(this);
    for (const classlib::TTextUnderline& underline : underlines) {
      painter.setPen(QPen(ToQtColor(underline.Color), 1));
      const int start = position_(underline.Start);
      const int end = position_(underline.Start + underline.Length);
      // A word wrapped over several lines of the widget is underlined on each of them.
      const QTextBlock block = edit_.document()->findBlock(start);
      const QTextLayout* layout = block.layout();
      if (layout == nullptr || layout->lineCount() == 0) continue;
      const int block_start = block.position();
      const int block_end = block_start + block.length() - 1;
      for (QTextLine line = layout->lineForTextPosition(start - block_start);
           line.isValid() && block_start + line.textStart() < std::min(end, block_end);
           line = layout->lineAt(line.lineNumber() + 1)) {
        const int from = std::max(start, block_start + line.textStart());
        const int to = std::min({end, block_end, block_start + line.textStart() + line.textLength()});
        DrawWave(painter, from, line.cursorToX(to - block_start) - line.cursorToX(from - block_start));
      }
    }
  }

  // The wave under the text from position `from` on, `width` pixels long, on the visual line
  // that holds `from`.
  void DrawWave(QPainter& painter, int from, qreal width) {
    QTextCursor cursor(edit_.document());
    cursor.setPosition(from);
    const QRect at = edit_.cursorRect(cursor);
    const std::vector<classlib::TWavePoint> points = classlib::WavyLinePoints(
        at.left(), at.left() + static_cast<int>(width + 0.5), at.bottom() + 1);
    if (points.size() < 2) return;
    QPolygon polygon;
    for (const classlib::TWavePoint& point : points) polygon << QPoint(point.x, point.y);
    painter.drawPolyline(polygon);
  }

  classlib::TRichMemo& memo_;
  QPlainTextEdit& edit_;
  IndexToPosition position_;
};

// Hands the edit's keys, mouse button releases, focus changes and context-menu requests to the
// memo as they arrive: a typed character before the edit takes it, a key release after; the
// edit's own menu opens only when the memo showed none.
class InputWatcher final : public QObject {
 public:
  using IndexAt = std::function<int(QPoint)>;

  InputWatcher(classlib::TRichMemo& memo, QPlainTextEdit& edit, IndexAt index_at)
      : QObject(&edit), memo_(memo), edit_(edit), index_at_(std::move(index_at)) {
    edit.installEventFilter(this);
    edit.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ContextMenu: {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        const QPoint on_viewport = watched == edit_.viewport()
                                       ? request->pos()
                                       : edit_.viewport()->mapFrom(&edit_, request->pos());
        const int position =
            request->reason() == QContextMenuEvent::Keyboard ? -1 : index_at_(on_viewport);
        if (memo_.InputContextMenu(position, request->globalPos().x(), request->globalPos().y())) {
          return true;
        }
        break;
      }
      case QEvent::KeyPress: {
        memo_.InputKeyDown();
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1) {
          const std::string typed = FromQt(text);
          if (typed.size() == 1) memo_.InputKeyPress(typed[0]);
        }
        break;
      }
      case QEvent::KeyRelease:
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) memo_.InputKeyUp();
        break;
      case QEvent::MouseButtonRelease:
        memo_.InputMouseUp();
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        memo_.InputFocusChanged();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  classlib::TRichMemo& memo_;
  QPlainTextEdit& edit_;
  IndexAt index_at_;
};

class RichMemoView final : public classlib::TRichMemoScreenView {
 public:
  RichMemoView(classlib::TRichMemo& memo, QPlainTextEdit& edit) : memo_(memo), edit_(edit) {
    text_link_ = QObject::connect(&edit_, &QPlainTextEdit::textChanged, [this] { TextEdited(); });
    caret_link_ =
        QObject::connect(&edit_, &QPlainTextEdit::cursorPositionChanged, [this] { CaretMoved(); });
    underlines_ = new UnderlineLayer(memo_, edit_, [this](int index) { return Position(index); });
    input_ = new InputWatcher(memo_, edit_, [this](QPoint on_viewport) {
      return Index(edit_.cursorForPosition(on_viewport).position());
    });
  }
  ~RichMemoView() override {
    QObject::disconnect(text_link_);
    QObject::disconnect(caret_link_);
    // Null when the edit went first and took them along.
    delete underlines_.data();
    delete input_.data();
  }
  RichMemoView(const RichMemoView&) = delete;
  RichMemoView& operator=(const RichMemoView&) = delete;

  void Focus() override { edit_.setFocus(Qt::OtherFocusReason); }

  std::optional<classlib::TMemoScreenPlace> ScreenPlace() const override {
    if (!edit_.isVisible()) return std::nullopt;
    const QTextBlock first = edit_.cursorForPosition(QPoint(0, 0)).block();
    if (!first.isValid()) return std::nullopt;
    const QRect first_line = edit_.cursorRect(QTextCursor(first));
    const QPoint at = edit_.viewport()->mapToGlobal(first_line.topLeft());
    const QFontMetrics metrics(edit_.font());
    // The height the layout gives a line, which may differ from the font's spacing.
    const QTextLayout* layout = first.layout();
    const int lines = layout != nullptr ? layout->lineCount() : 0;
    const int line_height = lines > 0 ? static_cast<int>(layout->boundingRect().height()) / lines
                                      : metrics.lineSpacing();
    classlib::TMemoScreenPlace place;
    place.Left = at.x();
    place.Top = at.y();
    place.Width = edit_.viewport()->width();
    place.Height = edit_.viewport()->height();
    place.LineHeight = std::max(1, line_height);
    place.AverageCharWidth = std::max(1, metrics.averageCharWidth());
    place.FirstVisibleLine = first.blockNumber();
    return place;
  }

  void Refresh() override {
    refreshing_ = true;
    edit_.setEnabled(memo_.Enabled());
    ShowWrapAndScrollBars();
    if (shown_text_ != memo_.Text()) {
      shown_text_ = memo_.Text();
      MapPositions();
      QString text = ToQt(shown_text_);
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      edit_.setPlainText(text);
    }
    QList<QTextEdit::ExtraSelection> marks;
    for (const classlib::TTextMark& mark : memo_.Marks()) {
      QTextEdit::ExtraSelection selection;
      selection.cursor = QTextCursor(edit_.document());
      selection.cursor.setPosition(Position(mark.Start));
      selection.cursor.setPosition(Position(mark.Start + mark.Length), QTextCursor::KeepAnchor);
      selection.format.setForeground(ToQtColor(mark.TextColor));
      selection.format.setBackground(ToQtColor(mark.BackColor));
      if ((mark.Style & fsBold) != 0) selection.format.setFontWeight(QFont::Bold);
      if ((mark.Style & fsItalic) != 0) selection.format.setFontItalic(true);
      if ((mark.Style & fsUnderline) != 0) selection.format.setFontUnderline(true);
      if ((mark.Style & fsStrikeOut) != 0) selection.format.setFontStrikeOut(true);
      marks.push_back(selection);
    }
    edit_.setExtraSelections(marks);
    underlines_->update();
    // While the user types, the widget's caret is the one that counts.
    if (!typing_) {
      QTextCursor cursor(edit_.document());
      cursor.setPosition(Position(memo_.SelStart()));
      cursor.setPosition(Position(memo_.SelStart() + memo_.SelLength()), QTextCursor::KeepAnchor);
      edit_.setTextCursor(cursor);
    }
    refreshing_ = false;
  }

 private:
  void ShowWrapAndScrollBars() {
    const QPlainTextEdit::LineWrapMode wrap =
        memo_.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    if (edit_.lineWrapMode() != wrap) edit_.setLineWrapMode(wrap);
    // Setting a policy lays the widget out again, even an unchanged one: a long text would be
    // laid out at every refresh.
    const classlib::TScrollStyle bars = memo_.ScrollBars();
    const auto policy = [](bool shown) { return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    const Qt::ScrollBarPolicy vertical =
        policy(bars == classlib::TScrollStyle::ssVertical || bars == classlib::TScrollStyle::ssBoth);
    const Qt::ScrollBarPolicy horizontal =
        policy(bars == classlib::TScrollStyle::ssHorizontal || bars == classlib::TScrollStyle::ssBoth);
    if (edit_.verticalScrollBarPolicy() != vertical) edit_.setVerticalScrollBarPolicy(vertical);
    if (edit_.horizontalScrollBarPolicy() != horizontal) edit_.setHorizontalScrollBarPolicy(horizontal);
  }

  void TextEdited() {
    if (refreshing_) return;
    QString text = edit_.toPlainText();
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    shown_text_ = FromQt(text);
    MapPositions();
    // Only an edit that notes it can tell text put in from elsewhere from typing.
    const auto* noting = dynamic_cast<const MemoTextEdit*>(&edit_);
    const classlib::TTextChange how = noting != nullptr && noting->PuttingIn()
                                          ? classlib::TTextChange::tcPutIn
                                          : classlib::TTextChange::tcTyped;
    typing_ = true;
    memo_.InputText(shown_text_, how);
    typing_ = false;
    CaretMoved();
  }

  void CaretMoved() {
    if (refreshing_ || typing_) return;
    const QTextCursor cursor = edit_.textCursor();
    const int start = Index(cursor.selectionStart());
    const int end = Index(cursor.selectionEnd());
    typing_ = true;
    memo_.SetSelStart(start);
    memo_.SetSelLength(end - start);
    typing_ = false;
  }

  // The widget's position of each byte of the memo's text: a CR LF is one line break there,
  // and an escaped character one UTF-16 unit or two; every byte of an escape maps to where
  // the character starts, so no memo index falls inside one.
  void MapPositions() {
    positions_.assign(shown_text_.size() + 1, 0);
    int position = 0;
    for (std::size_t i = 0; i < shown_text_.size();) {
      const std::size_t bytes = os::Cp1252CharacterBytes(shown_text_, i);
      for (std::size_t k = 0; k < bytes; ++k) positions_[i + k] = position;
      const bool cr_of_crlf = shown_text_[i] == '\r' && i + 1 < shown_text_.size() &&
                              shown_text_[i + 1] == '\n';
      if (!cr_of_crlf) position += static_cast<int>(ToQt(shown_text_.substr(i, bytes)).size());
      i += bytes;
    }
    positions_.back() = position;
  }

  int Position(int index) const {
    if (positions_.empty()) return 0;
    const std::size_t at =
        std::min(positions_.size() - 1, static_cast<std::size_t>(std::max(0, index)));
    return positions_[at];
  }

  // The memo's index of a widget position: the first character shown there.
  int Index(int position) const {
    const auto at = std::lower_bound(positions_.begin(), positions_.end(), position);
    const auto index = static_cast<std::size_t>(at - positions_.begin());
    return static_cast<int>(std::min(index, shown_text_.size()));
  }

  classlib::TRichMemo& memo_;
  QPlainTextEdit& edit_;  // the caller's, outliving this view
  std::string shown_text_;
  std::vector<int> positions_;
  QMetaObject::Connection text_link_;
  QMetaObject::Connection caret_link_;
  bool refreshing_ = false;
  bool typing_ = false;
  QPointer<UnderlineLayer> underlines_;  // a child of the edit's text area
  QPointer<InputWatcher> input_;         // a child of the edit
};

}  // namespace

std::unique_ptr<classlib::TView> MakeRichMemoView(classlib::TRichMemo& memo, QPlainTextEdit& edit) {
  return std::make_unique<RichMemoView>(memo, edit);
}

}  // namespace qtview
