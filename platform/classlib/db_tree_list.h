// TDBTreeList, a data-aware tree list as a model: one node per record of its data source's
// dataset, placed below the node whose key equals the record's parent value (records whose
// parent is the root value, or is missing, are top nodes); siblings in ascending order of the
// sort column. The focused node is the dataset's current record. The nodes are read again only
// after the dataset's rows change; expanded nodes stay expanded by key. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/classlib/batched_view.h"
#include "platform/classlib/control.h"
#include "platform/classlib/data_source.h"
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
  TDBTreeNode* FindNode(std::int64_t key);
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
  void DataSetScrolled(int) override { Changed(); }
  void RecordChanged(TField* field) override;
  void LayoutChanged() override { NodesChanged(); }

  void NodesChanged();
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
  std::set<std::int64_t> expanded_keys_;
  bool stale_ = true;
  bool reading_ = false;
  std::uint64_t nodes_generation_ = 0;
  TBatchedView view_;
};

}  // namespace classlib
