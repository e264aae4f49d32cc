/*
 * Keeps nodes in nested vectors of owning pointers with raw links to the parent. Roots have a null
 * parent and live in roots_, so finding a node's siblings starts by choosing between that list and
 * the parent's children.
 */
#include "tree_view.h"

#include <algorithm>

namespace classlib {

void TTreeNode::Expand(bool recurse) {
  expanded_ = true;
  if (!recurse) return;
  for (const auto& child : children_) child->Expand(true);
}

TTreeNode& TTreeView::Add(std::string text) {
  roots_.push_back(std::make_unique<TTreeNode>(std::move(text), nullptr));
  return *roots_.back();
}

TTreeNode& TTreeView::AddChild(TTreeNode& parent, std::string text) {
  parent.children_.push_back(std::make_unique<TTreeNode>(std::move(text), &parent));
  return *parent.children_.back();
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeView::SiblingsOf(const TTreeNode& node) {
  return node.parent_ == nullptr ? roots_ : node.parent_->children_;
}

// Climbs the parent links from node; a node counts as inside its own subtree, and null is inside
// none.
bool TTreeView::Contains(const TTreeNode& subtree, const TTreeNode* node) const {
  for (; node != nullptr; node = node->parent_) {
    if (node == &subtree) return true;
  }
  return false;
}

void TTreeView::Delete(TTreeNode& node) {
  // This must come before the erase, which frees the nodes whose parent links the test follows.
  if (Contains(node, selected_)) selected_ = nullptr;
  auto& siblings = SiblingsOf(node);
  // The node must belong to this tree, since erase needs an element that was found.
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [&node](const auto& sibling) { return sibling.get() == &node; }));
}

void TTreeView::Clear() {
  selected_ = nullptr;
  roots_.clear();
}

TTreeNode* TTreeView::GetNext(const TTreeNode& node) const {
  if (!node.children_.empty()) return node.children_.front().get();
  // Climbs until a level has a next sibling: after the only child of the first root comes the
  // second root.
  for (const TTreeNode* at = &node; at != nullptr; at = at->parent_) {
    const auto& siblings = at->parent_ == nullptr ? roots_ : at->parent_->children_;
    const auto here = std::find_if(siblings.begin(), siblings.end(),
                                   [at](const auto& sibling) { return sibling.get() == at; });
    if (here + 1 != siblings.end()) return (here + 1)->get();
  }
  return nullptr;
}

void TTreeView::SetSelected(TTreeNode* node) {
  if (node == selected_) return;
  // Stored before the event, so a handler that calls Selected sees the new node.
  selected_ = node;
  if (OnChange) OnChange(*this, node);
}

}  // namespace classlib
