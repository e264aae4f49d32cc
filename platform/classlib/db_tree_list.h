// TDBTreeList, a data-aware tree list as a model: one node per record of its data source's
// dataset, placed below the node whose key equals the record's parent value (records whose
// parent is the root value, or is missing, are top nodes); siblings in ascending order of the
// sort column. The focused node is the dataset's current record. The nodes are read again only
// after the dataset's rows change; expanded nodes stay expanded by key. Whatever moves the
// dataset to another record (the user or the program) is a selection change. Drags from another
// control or of a node of the tree end on a node; a node dropped on another becomes its child.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/classlib/batched_view.h"
#include "platform/classlib/color.h"
#include "platform/classlib/control.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/font.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/view.h"

namespace classlib {

struct TDBTreeNode {
  std::int64_t Key = 0;
  std::int64_t ParentKey = 0;
  // Per column, as text ("" for NULL).
  std::vector<std::string> Values;
  std::vector<std::unique_ptr<TDBTreeNode>> Children;
  TDBTreeNode* Parent = nullptr;
  bool Expanded = false;
};

class TDBTreeList : public TControl, private TDataLink {
 public:
  explicit TDBTreeList(std::string name);
  ~TDBTreeList() override;

  void SetDataSource(TDataSource* source);
  TDataSource* TreeDataSource() const { return DataSource(); }
  // The fields that place the nodes and the parent value of the top nodes.
  void SetKeyField(std::string name);
  void SetParentField(std::string name);
  void SetRootValue(std::int64_t value);
  // The columns' fields, item 0 first; sort_column orders siblings ascending (-1: as read).
  void SetColumns(std::vector<std::string> fields, int sort_column);
  const std::vector<std::string>& Columns() const { return columns_; }
  // The column a view shows as the node's text.
  int DisplayColumn() const { return display_column_; }
  void SetDisplayColumn(int column) { display_column_ = column; }

  // A disabled tree shows nothing and reads nothing.
  void SetEnabled(bool on);

  // --- Nodes ----------------------------------------------------------------------------------
  const std::vector<std::unique_ptr<TDBTreeNode>>& TopNodes();
  // Every node, each before its children; collapsed subtrees included.
  std::vector<TDBTreeNode*> NodesInTreeOrder();
  // By key, in constant time; the first of the records that share a key.
  TDBTreeNode* FindNode(std::int64_t key);
  // True when node lies in the subtree of root (root itself included).
  static bool IsInSubtree(const TDBTreeNode& node, const TDBTreeNode& root);
  // Reads the nodes again when next asked (another program changed the table).
  void Reload();

  // --- Focus ----------------------------------------------------------------------------------
  // The node of the dataset's current record; null without one.
  TDBTreeNode* FocusedNode();
  // The user chooses a node: the dataset moves to its record and, when the focus changed,
  // OnSelectionChanged runs. Unknown keys change nothing.
  void FocusNode(std::int64_t key);

  // --- Expanding ------------------------------------------------------------------------------
  void SetExpanded(std::int64_t key, bool expanded);
  void FullExpand();
  void FullCollapse();

  // --- What the user does ---------------------------------------------------------------------
  // Keys come through the control's KeyDown and OnKeyDown.
  void DblClick();
  // Shown on a right click, after the node under the mouse (if any) has been chosen.
  TMenu* PopupMenu = nullptr;
  // Commands shown as buttons above the tree; null for none. Set before the view is made.
  TMenu* Toolbar = nullptr;
  void ContextPopup(std::optional<std::int64_t> key);
  std::function<void(TDBTreeList&)> OnContextPopup;

  // --- Dragging -------------------------------------------------------------------------------
  // A node of this tree starts a drag: it becomes the focused node and the dragged one.
  void BeginNodeDrag(std::int64_t key);
  // The dragged node of this tree; null while none is dragged.
  TDBTreeNode* DraggedNode();
  // A drag from source is over the node of the key (none: empty space). OnDragOver decides;
  // without it nothing is accepted. A node of this tree never goes into its own subtree: over
  // one of those the handler hears of no node. True when a drop here is accepted.
  bool DragOver(TControl& source, std::optional<std::int64_t> key);
  // The drop. A node of this tree is re-parented below the target first, inside an edit of its
  // record that OnDragDrop may add to and that is posted afterwards.
  void DragDrop(TControl& source, std::optional<std::int64_t> key);
  // A drag of a node of this tree has ended, dropped or not.
  void EndDrag();
  // node: the node under the mouse, null for none.
  std::function<void(TDBTreeList&, TControl& source, TDBTreeNode* node, bool& accept)> OnDragOver;
  std::function<void(TDBTreeList&, TControl& source, TDBTreeNode* node)> OnDragDrop;
  std::function<void(TDBTreeList&)> OnEndDrag;
  // The node a view marks as the drop target (drawn in the highlight colour); none: 0 nodes.
  std::optional<std::int64_t> HighlightedKey() const { return highlighted_key_; }
  void SetHighlightedKey(std::optional<std::int64_t> key);

  // --- Look -----------------------------------------------------------------------------------
  // The tree's background and text colours; clDefault: the view's own.
  void SetColors(TColor background, TColor text);
  TColor BackgroundColor() const { return background_color_; }
  TColor TextColor() const { return text_color_; }
  // The tree's font; none: the view's own.
  void SetFont(std::optional<TFont> font);
  const std::optional<TFont>& Font() const { return font_; }
  // The column whose value is a node's image index in the group image list (-1: none).
  int ImageColumn() const { return image_column_; }
  void SetImageColumn(int column) { image_column_ = column; }

  // Changes inside a batch reach the view once, at the outermost EndUpdate.
  void BeginUpdate() { view_.BeginUpdate(); }
  void EndUpdate() { view_.EndUpdate(); }

  std::function<void(TDBTreeList&)> OnSelectionChanged;
  std::function<void(TDBTreeList&)> OnDblClick;

  void SetView(std::unique_ptr<TView> view) { view_.Set(std::move(view)); }
  // Counts rebuilds of the nodes, so a view knows when to rebuild its items.
  std::uint64_t NodesGeneration() const { return nodes_generation_; }

 private:
  // TDataLink.
  void ActiveChanged() override { NodesChanged(); }
  void DataSetChanged() override;
  void DataSetScrolled(int) override;
  void RecordChanged(TField* field) override;
  void LayoutChanged() override { NodesChanged(); }

  void NodesChanged();
  // The dataset stands on another record than last seen: the selection changed.
  void NoteCurrentRecord();
  // The node under the mouse as the drop handlers see it: none over the dragged node's subtree.
  TDBTreeNode* DropNode(TControl& source, std::optional<std::int64_t> key);
  void EnsureNodes();
  void ReadNodes();
  std::int64_t CurrentKey() const;
  void Changed() { view_.Changed(); }

  std::string key_field_ = "Index";
  std::string parent_field_ = "ParentId";
  std::int64_t root_value_ = 0;
  std::vector<std::string> columns_;
  int sort_column_ = -1;
  int display_column_ = 0;
  std::vector<std::unique_ptr<TDBTreeNode>> top_;
  std::unordered_map<std::int64_t, TDBTreeNode*> by_key_;
  std::set<std::int64_t> expanded_keys_;
  // The record the tree last saw as current; none before the first.
  std::optional<std::int64_t> seen_key_;
  std::optional<std::int64_t> dragged_key_;
  std::optional<std::int64_t> highlighted_key_;
  TColor background_color_ = clDefault;
  TColor text_color_ = clDefault;
  std::optional<TFont> font_;
  int image_column_ = -1;
  bool stale_ = true;
  bool reading_ = false;
  std::uint64_t nodes_generation_ = 0;
  TBatchedView view_;
};

}  // namespace classlib
