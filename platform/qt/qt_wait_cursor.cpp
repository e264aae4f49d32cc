/*
 * Each BeginWait needs its own EndWait, or the busy cursor stays over the whole application.
 */
#include "platform/qt/qt_wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace qtview {

void QtWaitCursorPresenter::BeginWait() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtWaitCursorPresenter::EndWait() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace qtview
