// A row of text buttons over menu commands that wraps onto further rows when its panel is
// narrower than the buttons, so that no command hides behind an overflow arrow the way a
// QToolBar's do. Internal to platform/qt; GUI thread.
#pragma once

#include <QAction>
#include <QString>
#include <QWidget>

namespace qtview {

class WrappingToolBar final : public QWidget {
 public:
  explicit WrappingToolBar(QWidget* parent);

  // A new command with its button; the action is the bar's child and one of its actions(), and
  // its button shows, hides, checks and enables with it.
  QAction* AddTextAction(const QString& text);
};

}  // namespace qtview
