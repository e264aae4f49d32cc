// The main window's group tree: a QTreeWidget over the tree list model, rebuilt when the
// model's nodes change. Choosing an item focuses its node, expanding and collapsing go back to
// the model, and the keys the model handles (Ctrl+Up, Ctrl+Down, Delete, Insert, F2) reach it
// as virtual key codes. Items show their group's image; the tree takes the model's colours and
// font, the drop target of a drag is drawn in the tooltip colour, and a right click pops up the
// model's menu for the item under the mouse.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <map>

#include "platform/classlib/db_grid.h"
#include "platform/classlib/db_tree_list.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_group_icons.h"
#include "platform/qt/qt_group_tree_drag.h"
#include "platform/qt/qt_group_tree_widget.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_wrapping_toolbar.h"

namespace qtview {

GroupTreeWidget::GroupTreeWidget(classlib::TDBTreeList& model, QWidget& parent)
    : QTreeWidget(&parent), model_(model) {}

std::optional<std::int64_t> GroupTreeWidget::KeyAt(const QPoint& viewport_pos) const {
  const QTreeWidgetItem* item = itemAt(viewport_pos);
  if (item == nullptr) return std::nullopt;
  return KeyOf(*item);
}

bool GroupTreeWidget::IsOver(const QPoint& global_pos) const {
  return viewport()->rect().contains(viewport()->mapFromGlobal(global_pos)) &&
         viewport()->isVisible();
}

void GroupTreeWidget::keyPressEvent(QKeyEvent* event) {
  std::uint16_t key = VirtualKeyOf(*event);
  if (key != 0) {
    if (!model_.KeyDown(key, ShiftOf(*event))) {
      event->accept();
      return;
    }
  }
  QTreeWidget::keyPressEvent(event);
}

void GroupTreeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click edits the group; expanding stays with the arrow.
  if (itemAt(event->position().toPoint()) != nullptr) {
    model_.DblClick();
    event->accept();
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

namespace {

class GroupTreeView final : public classlib::TView {
 public:
  GroupTreeView(classlib::TDBTreeList& model, QWidget& panel)
      : model_(model), tree_(new GroupTreeWidget(model, panel)) {
    tree_->setObjectName(ToQt(model.Name()));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setExpandsOnDoubleClick(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    AddToolbar(panel);
    panel.layout()->addWidget(tree_);
    QObject::connect(tree_.data(), &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                       if (updating_ || item == nullptr) return;
                       model_.FocusNode(GroupTreeWidget::KeyOf(*item));
                     });
    QObject::connect(tree_.data(), &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
      if (!updating_) model_.SetExpanded(GroupTreeWidget::KeyOf(*item), true);
    });
    QObject::connect(tree_.data(), &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) {
      if (!updating_) model_.SetExpanded(GroupTreeWidget::KeyOf(*item), false);
    });
    QObject::connect(tree_.data(), &QWidget::customContextMenuRequested,
                     [this](const QPoint& at) { PopUp(at); });
  }

  // The widget goes with its view, so nothing it raises reaches a view or a model that is gone.
  ~GroupTreeView() override {
    delete menu_.data();
    delete toolbar_.data();
    delete tree_.data();
  }

  // One text button per command of the model's toolbar, above the tree; the buttons wrap.
  void AddToolbar(QWidget& panel) {
    if (model_.Toolbar == nullptr) return;
    toolbar_ = new WrappingToolBar(&panel);
    toolbar_->setObjectName(ToQt(model_.Toolbar->Name()));
    for (const auto& item : model_.Toolbar->Items()) {
      QAction* action = toolbar_->AddTextAction(ToQt(item->Caption()));
      action->setObjectName(ToQt(item->Name()));
      classlib::TMenuItem* target = item.get();
      // Queued: the command may rebuild the tree this toolbar sits over.
      QObject::connect(action, &QAction::triggered, toolbar_.data(),
                       [target] { target->Click(); }, Qt::QueuedConnection);
    }
    panel.layout()->addWidget(toolbar_);
  }

  void Refresh() override {
    updating_ = true;
    tree_->setEnabled(model_.Enabled());
    ApplyColors();
    ApplyFont();
    const auto& top = model_.TopNodes();
    if (model_.NodesGeneration() != shown_generation_) {
      shown_generation_ = model_.NodesGeneration();
      tree_->clear();
      items_.clear();
      highlighted_ = nullptr;
      for (const auto& node : top) AddItem(*node, nullptr);
    }
    for (auto& [key, item] : items_) {
      if (const classlib::TDBTreeNode* node = model_.FindNode(key)) {
        if (item->isExpanded() != node->Expanded) item->setExpanded(node->Expanded);
      }
    }
    ShowHighlight();
    const classlib::TDBTreeNode* focused = model_.FocusedNode();
    auto found = focused != nullptr ? items_.find(focused->Key) : items_.end();
    QTreeWidgetItem* item = found != items_.end() ? found->second : nullptr;
    if (tree_->currentItem() != item) tree_->setCurrentItem(item);
    if (item != nullptr) tree_->scrollToItem(item);
    updating_ = false;
  }

  GroupTreeWidget& Widget() const { return *tree_; }

 private:
  void AddItem(const classlib::TDBTreeNode& node, QTreeWidgetItem* parent) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_.data());
    const auto column = static_cast<std::size_t>(model_.DisplayColumn());
    item->setText(0, ToQt(column < node.Values.size() ? node.Values[column] : std::string()));
    item->setData(0, GroupTreeWidget::kKeyRole, QVariant::fromValue<qlonglong>(node.Key));
    item->setIcon(0, IconOf(node));
    items_[node.Key] = item;
    for (const auto& child : node.Children) AddItem(*child, item);
  }

  QIcon IconOf(const classlib::TDBTreeNode& node) {
    const int column = model_.ImageColumn();
    if (column < 0 || static_cast<std::size_t>(column) >= node.Values.size()) return {};
    bool ok = false;
    const int index = ToQt(node.Values[static_cast<std::size_t>(column)]).toInt(&ok);
    if (!ok) return {};
    auto cached = icons_.find(index);
    if (cached == icons_.end()) cached = icons_.emplace(index, DrawGroupIcon(index)).first;
    return cached->second;
  }

  void ApplyColors() {
    if (model_.BackgroundColor() == shown_background_ && model_.TextColor() == shown_text_) return;
    shown_background_ = model_.BackgroundColor();
    shown_text_ = model_.TextColor();
    QPalette palette = tree_->style()->standardPalette();
    if (shown_background_ != clDefault) palette.setColor(QPalette::Base, ToQtColor(shown_background_));
    if (shown_text_ != clDefault) palette.setColor(QPalette::Text, ToQtColor(shown_text_));
    tree_->setPalette(palette);
  }

  void ApplyFont() {
    if (model_.Font() == shown_font_) return;
    shown_font_ = model_.Font();
    tree_->setFont(shown_font_ ? ToQtFont(*shown_font_) : QApplication::font());
  }

  // The drop target's cell gets the tooltip background; the one before goes back to plain.
  void ShowHighlight() {
    const std::optional<std::int64_t> key = model_.HighlightedKey();
    auto found = key ? items_.find(*key) : items_.end();
    QTreeWidgetItem* item = found != items_.end() ? found->second : nullptr;
    if (item == highlighted_) return;
    if (highlighted_ != nullptr) highlighted_->setBackground(0, QBrush());
    if (item != nullptr) item->setBackground(0, ToQtColor(clInfoBk));
    highlighted_ = item;
  }

  // Popped up without a nested loop: a choice clicks its item when the menu closes.
  void PopUp(const QPoint& at) {
    model_.ContextPopup(tree_->KeyAt(at));
    if (model_.PopupMenu == nullptr || tree_ == nullptr) return;
    delete menu_.data();
    menu_ = new QMenu(tree_.data());
    menu_->setObjectName(ToQt(model_.PopupMenu->Name()));
    FillQtMenu(*menu_, *model_.PopupMenu, *model_.PopupMenu);
    menu_->popup(tree_->viewport()->mapToGlobal(at));
  }

  classlib::TDBTreeList& model_;
  QPointer<GroupTreeWidget> tree_;  // the panel's child, deleted with the view
  QPointer<QMenu> menu_;
  QPointer<WrappingToolBar> toolbar_;
  std::map<std::int64_t, QTreeWidgetItem*> items_;
  std::map<int, QIcon> icons_;
  QTreeWidgetItem* highlighted_ = nullptr;
  TColor shown_background_ = clDefault;
  TColor shown_text_ = clDefault;
  std::optional<TFont> shown_font_;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  bool updating_ = false;
};

}  // namespace

void AddGroupTreeView(classlib::TForm& form, QWidget& tree_panel) {
  if (classlib::TDBTreeList* tree = form.TreePart()) {
    tree->SetView(std::make_unique<GroupTreeView>(*tree, tree_panel));
  }
}

void RemoveGroupTreeView(classlib::TForm& form) {
  if (classlib::TDBTreeList* tree = form.TreePart()) tree->SetView(nullptr);
}

void ConnectGroupTreeDragSources(classlib::TForm& form, QWidget& window) {
  classlib::TDBTreeList* tree = form.TreePart();
  classlib::TDBGrid* grid = form.GridPart();
  if (tree == nullptr || grid == nullptr) return;
  auto* tree_widget = window.findChild<GroupTreeWidget*>(ToQt(tree->Name()));
  auto* list = window.findChild<QAbstractItemView*>(ToQt(grid->Name()));
  if (tree_widget != nullptr && list != nullptr) ConnectGroupTreeDrags(*list, *grid, *tree_widget);
}

}  // namespace qtview
