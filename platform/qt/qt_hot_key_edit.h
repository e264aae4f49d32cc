// The hotkey edit of a dialog: a line that shows the model's shortcut and takes the next key
// pressed in it (with Shift, Ctrl and Alt) as the new one; Backspace or Delete alone clears it,
// Tab and Escape keep their usual meaning. Internal to platform/qt; GUI thread.
#pragma once

#include <QLineEdit>

#include <functional>

#include "platform/classlib/hot_key.h"

namespace qtview {

class HotKeyEdit final : public QLineEdit {
 public:
  // chosen runs with each shortcut the user presses (0: cleared).
  HotKeyEdit(QWidget& parent, std::function<void(classlib::TShortCut)> chosen);
  void Show(classlib::TShortCut shortcut);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void(classlib::TShortCut)> chosen_;
};

}  // namespace qtview
