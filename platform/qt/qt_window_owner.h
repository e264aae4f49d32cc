// Which window a dialog stays above: a form's view that is one top-level window names it, and a
// shown window gets its owner's window as the desktop's transient parent, so the window manager
// keeps it above that window (a dialog opened from another dialog above the one it came from).
// Internal to platform/qt; GUI thread.
#pragma once

#include "platform/classlib/form.h"
#include "platform/classlib/view.h"

class QWidget;

namespace qtview {

// A form's view whose form is one top-level window of its own.
class WindowView : public classlib::TView {
 public:
  virtual QWidget& Window() = 0;
};

// The top-level window of the form's view; null for a form without one (none made yet, or a
// view that is no window).
QWidget* WindowOfForm(const classlib::TForm& form);

// Makes the owner's top-level window the window's transient parent; a null owner leaves it
// with none. Call it before the window shows: the desktop reads the hint as the window maps.
void KeepAbove(QWidget& window, QWidget* owner);
// The same with the owner form's window (a null form, or one without a window: none).
void KeepAboveForm(QWidget& window, const classlib::TForm* owner);

}  // namespace qtview
