// A yes-or-no question whose detail must be seen whole before the answer (a keystroke script
// that would be typed, say): the question's text above a read-only text that holds all of the
// detail and scrolls, and Yes and No, No the default. Internal to platform/qt.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

namespace qtview {

class DetailQuestion final : public QDialog {
 public:
  // Accepted means Yes.
  DetailQuestion(const QString& caption, const QString& text, const QString& detail,
                 QMessageBox::Icon icon);
};

}  // namespace qtview
