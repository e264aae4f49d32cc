/*
 * Stacks an icon with the question, a scrolling fixed-width text and the Yes and No buttons in one
 * dialog. Everything is set up in the constructor; the answer comes back as the dialog's result,
 * accept for Yes and reject for No. The child widgets belong to the dialog and go with it.
 */
#include "platform/qt/qt_detail_question.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qtview {
namespace {

// The detail's text area: wide enough for a line of a script, high enough for a screenful of
// it; a longer one scrolls.
constexpr int kDetailColumns = 72;
constexpr int kDetailLines = 14;

QStyle::StandardPixmap IconPixmap(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical: return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Warning: return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Information: return QStyle::SP_MessageBoxInformation;
    // Question and NoIcon both land here, but the constructor skips the picture for NoIcon.
    default: return QStyle::SP_MessageBoxQuestion;
  }
}

}  // namespace

DetailQuestion::DetailQuestion(const QString& caption, const QString& text,
                               const QString& detail, QMessageBox::Icon icon) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  if (icon != QMessageBox::NoIcon) {
    auto* picture = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
  }
  auto* question = new QLabel(text, this);
  question->setObjectName("QuestionText");
  question->setWordWrap(true);
  // A question that contains markup is shown letter for letter, not rendered.
  question->setTextFormat(Qt::PlainText);
  top->addWidget(question, 1);
  layout->addLayout(top);

  auto* shown = new QPlainTextEdit(this);
  shown->setObjectName("DetailText");
  shown->setReadOnly(true);
  shown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  shown->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QString plain = detail;
  plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown->setPlainText(plain);
  // Measured after the fixed font is set, so the 72 columns and 14 lines are counted in that font.
  const QFontMetrics metrics(shown->font());
  shown->setMinimumSize(metrics.averageCharWidth() * kDetailColumns,
                        metrics.lineSpacing() * kDetailLines);
  // The stretch gives the text area the height gained when the dialog grows.
  layout->addWidget(shown, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
  QPushButton* no = buttons->button(QDialogButtonBox::No);
  // Enter alone must not agree.
  no->setDefault(true);
  // The focus would otherwise start in the text area, the first widget that takes it; on No, Space
  // declines too.
  no->setFocus();
  connect(buttons->button(QDialogButtonBox::Yes), &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace qtview
