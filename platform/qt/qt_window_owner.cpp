#include "platform/qt/qt_window_owner.h"

#include <QWidget>
#include <QWindow>

namespace qtview {

QWidget* WindowOfForm(const classlib::TForm& form) {
  auto* view = dynamic_cast<WindowView*>(form.View());
  return view != nullptr ? &view->Window() : nullptr;
}

void KeepAbove(QWidget& window, QWidget* owner) {
  // The native windows exist from here on, so the hint is in place when the window maps.
  window.winId();
  QWindow* above = nullptr;
  if (owner != nullptr && owner->window() != &window) {
    owner->window()->winId();
    above = owner->window()->windowHandle();
  }
  if (QWindow* handle = window.windowHandle(); handle != nullptr) handle->setTransientParent(above);
}

void KeepAboveForm(QWidget& window, const classlib::TForm* owner) {
  KeepAbove(window, owner != nullptr ? WindowOfForm(*owner) : nullptr);
}

}  // namespace qtview
