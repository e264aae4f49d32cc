#include "platform/qt/qt_menu.h"

#include <QAction>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_menu_icons.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

bool InTree(const classlib::TMenuItem& root, const classlib::TMenuItem* item) {
  if (&root == item) return true;
  for (const auto& child : root.Items()) {
    if (InTree(*child, item)) return true;
  }
  return false;
}

constexpr char kRightClickFilterName[] = "qvnMenuRightClickFilter";

// Turns a right click on an item into the root's OnItemRightClick. The press is swallowed and
// the release acts: the menus close first, so whatever the handler opens is not nested in
// them, and the item is still in the tree while the handler runs.
class RightClickFilter final : public QObject {
 public:
  RightClickFilter(QMenu& menu, classlib::TMenuItem& root) : QObject(&menu), menu_(menu), root_(&root) {
    setObjectName(kRightClickFilterName);
  }
  void SetRoot(classlib::TMenuItem& root) { root_ = &root; }

  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton || !root_->OnItemRightClick) return false;
    const QAction* action = menu_.actionAt(mouse->position().toPoint());
    auto* item = action == nullptr ? nullptr
                                   : static_cast<classlib::TMenuItem*>(action->data().value<void*>());
    if (item == nullptr || !InTree(*root_, item)) return false;
    if (type == QEvent::MouseButtonPress) return true;
    QWidget* top = &menu_;
    while (auto* parent = qobject_cast<QMenu*>(top->parentWidget())) top = parent;
    top->close();
    const std::function<void(classlib::TMenuItem&)> handler = root_->OnItemRightClick;
    handler(*item);
    return true;
  }

 private:
  QMenu& menu_;
  classlib::TMenuItem* root_;  // not owned: the model outlives the menus built from it
};

void AddItemAction(QMenu& menu, classlib::TMenuItem& item, const classlib::TMenuItem& root,
                   bool connect_click) {
  QAction* action = menu.addAction(MenuItemIcon(item, root), ToQt(item.Caption()));
  action->setObjectName(ToQt(item.Name()));
  action->setData(QVariant::fromValue<void*>(&item));
  action->setToolTip(ToQt(item.Hint));
  action->setEnabled(item.Enabled && !item.Label);
  action->setCheckable(item.AutoCheck || item.Checked);
  action->setChecked(item.Checked);
  if (item.Bold || item.Label) {
    QFont font = action->font();
    font.setBold(item.Bold);
    if (item.Label) font.setPointSizeF(font.pointSizeF() * item.FontSizePercent / 100.0);
    action->setFont(font);
  }
  classlib::TMenuItem* target = &item;
  if (connect_click) QObject::connect(action, &QAction::triggered, [target] { target->Click(); });
}

// What a filled menu shows of its items; another list means the menu was filled anew.
struct MenuEntry {
  const classlib::TMenuItem* item;
  std::string caption;
  bool visible;
  bool operator==(const MenuEntry&) const = default;
};

std::vector<MenuEntry> MenuEntries(const classlib::TMenuItem& model) {
  std::vector<MenuEntry> entries;
  for (const auto& child : model.Items()) entries.push_back({child.get(), child->Caption(), child->Visible});
  return entries;
}

}  // namespace

void FillQtMenu(QMenu& menu, classlib::TMenuItem& model, classlib::TMenuItem& root,
                std::vector<classlib::TMenuItem*>* opened) {
  FillQtMenuItems(menu, model, root, opened);
  // A menu filled once (a menu bar's): each opening runs the item's popup event and the actions
  // follow their items' states; a menu the program has filled anew since (the presets) is
  // filled again. Submenus below it are filled afresh at each opening instead.
  classlib::TMenuItem* shown = &model;
  classlib::TMenuItem* top = &root;
  QMenu* widget = &menu;
  auto filled = std::make_shared<std::vector<MenuEntry>>(MenuEntries(model));
  QObject::connect(&menu, &QMenu::aboutToShow, [shown, top, widget, opened, filled] {
    shown->Popup();
    if (std::vector<MenuEntry> now = MenuEntries(*shown); now != *filled) {
      widget->clear();
      FillQtMenuItems(*widget, *shown, *top, opened);
      *filled = std::move(now);
    }
    for (QAction* action : widget->actions()) {
      auto* item = static_cast<classlib::TMenuItem*>(action->data().value<void*>());
      if (item == nullptr) continue;
      action->setEnabled(item->Enabled && !item->Label);
      action->setChecked(item->Checked);
    }
  });
}

void FillQtMenuItems(QMenu& menu, classlib::TMenuItem& model, classlib::TMenuItem& root,
                     std::vector<classlib::TMenuItem*>* opened) {
  menu.setToolTipsVisible(true);
  // Found by name (it has no meta-object of its own for a typed search); a QMenu filled
  // again, perhaps from another model, hands its filter the new root.
  if (QObject* found = menu.findChild<QObject*>(kRightClickFilterName, Qt::FindDirectChildrenOnly)) {
    static_cast<RightClickFilter*>(found)->SetRoot(root);
  } else {
    menu.installEventFilter(new RightClickFilter(menu, root));
  }
  int icon_pixels = 0;
  for (const auto& child : model.Items()) {
    if (!child->Visible) continue;
    if (child->Caption() == "-") {
      menu.addSeparator();
      continue;
    }
    icon_pixels = std::max(icon_pixels, MenuItemIconPixels(*child, root));
    if (!child->Submenu && child->Items().empty()) {
      AddItemAction(menu, *child, root, opened == nullptr);
      continue;
    }
    QMenu* sub = menu.addMenu(MenuItemIcon(*child, root), ToQt(child->Caption()));
    classlib::TMenuItem* target = child.get();
    classlib::TMenuItem* top = &root;
    QObject::connect(sub, &QMenu::aboutToShow, [sub, target, top, opened] {
      if (target->OnPopup) target->OnPopup();
      sub->clear();
      FillQtMenuItems(*sub, *target, *top, opened);
      if (opened != nullptr) opened->push_back(target);
    });
    if (opened == nullptr) {
      // The chosen item is triggered after the menus hide: its close-up waits for the loop.
      QObject::connect(sub, &QMenu::aboutToHide, [target, top] {
        QTimer::singleShot(0, [target, top] {
          if (InTree(*top, target) && target->OnCloseUp) target->OnCloseUp();
        });
      });
    }
  }
  FitMenuIconSize(menu, icon_pixels);
}

bool ClickChosen(QAction* chosen, classlib::TMenuItem& root,
                 const std::vector<classlib::TMenuItem*>& opened) {
  auto* item = chosen == nullptr ? nullptr
                                 : static_cast<classlib::TMenuItem*>(chosen->data().value<void*>());
  if (item != nullptr && InTree(root, item)) item->Click();
  for (classlib::TMenuItem* submenu : opened) {
    if (InTree(root, submenu) && submenu->OnCloseUp) submenu->OnCloseUp();
  }
  return item != nullptr;
}

}  // namespace qtview
