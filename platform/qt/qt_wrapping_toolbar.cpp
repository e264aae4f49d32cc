#include "platform/qt/qt_wrapping_toolbar.h"

#include <QLayout>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace qtview {
namespace {

// Lays its items left to right and starts a new row where the next would pass the right edge;
// hidden widgets take no place. Its height follows from the width it is given.
class FlowLayout final : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
  ~FlowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  FlowLayout(const FlowLayout&) = delete;
  FlowLayout& operator=(const FlowLayout&) = delete;

  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
  }
  // One row holding every item: what the bar asks for when nothing constrains it.
  QSize sizeHint() const override {
    QSize size;
    for (const QLayoutItem* item : items_) {
      if (item->isEmpty()) continue;
      const QSize hint = item->sizeHint();
      size.setWidth(size.width() + (size.width() > 0 ? Spacing() : 0) + hint.width());
      size.setHeight(std::max(size.height(), hint.height()));
    }
    return size.grownBy(contentsMargins());
  }
  // The widest button: narrower than that, a button would be cut whatever the rows.
  QSize minimumSize() const override {
    QSize size;
    for (const QLayoutItem* item : items_) {
      if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    return size.grownBy(contentsMargins());
  }

 private:
  // The gap between buttons and between rows: the style's toolbar spacing.
  int Spacing() const {
    if (spacing() >= 0) return spacing();
    const QWidget* owner = parentWidget();
    return owner == nullptr ? 0 : owner->style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, owner);
  }

  // Places the items in rows inside the rectangle when place is set; the height they take.
  int Arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int row_height = 0;
    for (QLayoutItem* item : items_) {
      if (item->isEmpty()) continue;
      const QSize hint = item->sizeHint();
      if (x > area.x() && x + hint.width() > area.right() + 1) {
        x = area.x();
        y += row_height + Spacing();
        row_height = 0;
      }
      if (place) item->setGeometry(QRect(QPoint(x, y), hint));
      x += hint.width() + Spacing();
      row_height = std::max(row_height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return y + row_height - rect.y() + margins.bottom();
  }

  std::vector<QLayoutItem*> items_;  // owned
};

}  // namespace

WrappingToolBar::WrappingToolBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new FlowLayout(this);
  const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this);
  layout->setContentsMargins(margin, margin, margin, margin);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QAction* WrappingToolBar::AddTextAction(const QString& text) {
  auto* action = new QAction(text, this);
  addAction(action);
  auto* button = new QToolButton(this);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setDefaultAction(action);
  layout()->addWidget(button);
  // A button follows its action's text and state by itself, but not whether it is shown.
  button->setVisible(action->isVisible());
  QObject::connect(action, &QAction::visibleChanged, button,
                   [button, action] { button->setVisible(action->isVisible()); });
  return action;
}

}  // namespace qtview
