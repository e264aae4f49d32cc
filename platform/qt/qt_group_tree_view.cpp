// The main window's group tree: a QTreeWidget over the tree list model, rebuilt when the
// model's nodes change. Choosing an item focuses its node, expanding and collapsing go back to
// the model, and the keys the model handles (Ctrl+Up, Ctrl+Down, Delete, Insert, F2) reach it
// as virtual key codes.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLayout>
#include <QPointer>
#include <QTreeWidget>

#include <map>

#include "platform/classlib/db_tree_list.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

constexpr int kGroupKeyRole = Qt::UserRole + 1;

class GroupTreeWidget final : public QTreeWidget {
 public:
  GroupTreeWidget(classlib::TDBTreeList& model, QWidget& parent)
      : QTreeWidget(&parent), model_(model) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    std::uint16_t key = VirtualKeyOf(*event);
    if (key != 0) {
      if (!model_.KeyDown(key, ShiftOf(*event))) {
        event->accept();
        return;
      }
    }
    QTreeWidget::keyPressEvent(event);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // The double click edits the group; expanding stays with the arrow.
    if (itemAt(event->position().toPoint()) != nullptr) {
      model_.DblClick();
      event->accept();
      return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
  }

 private:
  classlib::TDBTreeList& model_;
};

class GroupTreeView final : public classlib::TView {
 public:
  GroupTreeView(classlib::TDBTreeList& model, QWidget& panel)
      : model_(model), tree_(new GroupTreeWidget(model, panel)) {
    tree_->setObjectName(ToQt(model.Name()));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setExpandsOnDoubleClick(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    panel.layout()->addWidget(tree_);
    QObject::connect(tree_.data(), &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                       if (updating_ || item == nullptr) return;
                       model_.FocusNode(item->data(0, kGroupKeyRole).toLongLong());
                     });
    QObject::connect(tree_.data(), &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
      if (!updating_) model_.SetExpanded(item->data(0, kGroupKeyRole).toLongLong(), true);
    });
    QObject::connect(tree_.data(), &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) {
      if (!updating_) model_.SetExpanded(item->data(0, kGroupKeyRole).toLongLong(), false);
    });
  }

  // The widget goes with its view, so nothing it raises reaches a view or a model that is gone.
  ~GroupTreeView() override { delete tree_.data(); }

  void Refresh() override {
    updating_ = true;
    tree_->setEnabled(model_.Enabled());
    const auto& top = model_.TopNodes();
    if (model_.NodesGeneration() != shown_generation_) {
      shown_generation_ = model_.NodesGeneration();
      tree_->clear();
      items_.clear();
      for (const auto& node : top) AddItem(*node, nullptr);
    }
    for (auto& [key, item] : items_) {
      if (const classlib::TDBTreeNode* node = model_.FindNode(key)) {
        if (item->isExpanded() != node->Expanded) item->setExpanded(node->Expanded);
      }
    }
    const classlib::TDBTreeNode* focused = model_.FocusedNode();
    auto found = focused != nullptr ? items_.find(focused->Key) : items_.end();
    QTreeWidgetItem* item = found != items_.end() ? found->second : nullptr;
    if (tree_->currentItem() != item) tree_->setCurrentItem(item);
    if (item != nullptr) tree_->scrollToItem(item);
    updating_ = false;
  }

 private:
  void AddItem(const classlib::TDBTreeNode& node, QTreeWidgetItem* parent) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_.data());
    const auto column = static_cast<std::size_t>(model_.DisplayColumn());
    item->setText(0, ToQt(column < node.Values.size() ? node.Values[column] : std::string()));
    item->setData(0, kGroupKeyRole, QVariant::fromValue<qlonglong>(node.Key));
    items_[node.Key] = item;
    for (const auto& child : node.Children) AddItem(*child, item);
  }

  classlib::TDBTreeList& model_;
  QPointer<GroupTreeWidget> tree_;  // the panel's child, deleted with the view
  std::map<std::int64_t, QTreeWidgetItem*> items_;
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

}  // namespace qtview
