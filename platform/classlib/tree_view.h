// A tree view of the form models: nodes with a text, in a tree the view owns, and the
// selected node. Selecting another node, in code or by the user, runs OnChange, as in the
// class library. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classlib/control.h"

namespace classlib {

class TTreeNode {
 public:
  TTreeNode(std::string text, TTreeNode* parent) : text_(std::move(text)), parent_(parent) {}
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  TTreeNode* Parent() const { return parent_; }
  std::size_t Count() const { return children_.size(); }
  TTreeNode& Item(std::size_t index) const { return *children_.at(index); }
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }
  // Expands the node and every node below it.
  void Expand(bool recurse);

 private:
  friend class TTreeView;

  std::string text_;
  TTreeNode* parent_;
  std::vector<std::unique_ptr<TTreeNode>> children_;
  bool expanded_ = false;
};

using TTreeChangeEvent = std::function<void(TComponent& sender, TTreeNode* node)>;

class TTreeView : public TControl {
 public:
  using TControl::TControl;

  // A root node after the others, or a child after the parent's others.
  TTreeNode& Add(std::string text);
  TTreeNode& AddChild(TTreeNode& parent, std::string text);
  // Removes the node and its subtree; a selection inside it is dropped without an event.
  void Delete(TTreeNode& node);
  void Clear();

  std::size_t RootCount() const { return roots_.size(); }
  TTreeNode& Root(std::size_t index) const { return *roots_.at(index); }
  // Tree order: a node, then its subtree, then its next sibling; null past the end.
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  TTreeNode* GetNext(const TTreeNode& node) const;

  TTreeNode* Selected() const { return selected_; }
  // A change runs OnChange with the new node.
  void SetSelected(TTreeNode* node);

  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool hide) { hide_selection_ = hide; }

  TTreeChangeEvent OnChange;

 private:
  std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(const TTreeNode& node);
  bool Contains(const TTreeNode& subtree, const TTreeNode* node) const;

  std::vector<std::unique_ptr<TTreeNode>> roots_;
  TTreeNode* selected_ = nullptr;
  bool hide_selection_ = true;
};

}  // namespace classlib
