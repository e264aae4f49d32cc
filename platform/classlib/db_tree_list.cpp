/*
 * Turns the flat rows of a dataset into a tree of nodes and keeps that tree in step with data
 * changes, focus and drags. A change only marks the nodes stale; the next call that needs nodes
 * passes through EnsureNodes, which rebuilds them all in ReadNodes. A rebuild frees the old nodes,
 * so state that must outlast it (expanded, dragged, highlighted and last seen records) is held by
 * key, and node pointers should not be kept across one. Choosing a node moves the dataset, and
 * NoteCurrentRecord turns the resulting change of current record into OnSelectionChanged.
 */
#include "platform/classlib/db_tree_list.h"

#include <algorithm>
#include <unordered_map>

#include "platform/classlib/data_set.h"
#include "platform/classlib/data_set_reader_guard.h"
#include "platform/classlib/field.h"
#include "platform/classlib/variant.h"

namespace classlib {
namespace {

// Appends each node before its descendants, recursing once per tree level. The collected pointers
// do not own the nodes.
void CollectTreeOrder(const std::vector<std::unique_ptr<TDBTreeNode>>& nodes,
                      std::vector<TDBTreeNode*>& out) {
  for (const auto& node : nodes) {
    out.push_back(node.get());
    CollectTreeOrder(node->Children, out);
  }
}

}  // namespace

TDBTreeList::TDBTreeList(std::string name) : TControl(std::move(name)) {}

TDBTreeList::~TDBTreeList() = default;

void TDBTreeList::SetDataSource(TDataSource* source) {
  // The qualified name is needed: an unqualified call would find this method again and recurse.
  TDataLink::SetDataSource(source);
  NodesChanged();
}

void TDBTreeList::SetKeyField(std::string name) {
  key_field_ = std::move(name);
  NodesChanged();
}

void TDBTreeList::SetParentField(std::string name) {
  parent_field_ = std::move(name);
  NodesChanged();
}

void TDBTreeList::SetRootValue(std::int64_t value) {
  root_value_ = value;
  NodesChanged();
}

void TDBTreeList::SetColumns(std::vector<std::string> fields, int sort_column) {
  columns_ = std::move(fields);
  sort_column_ = sort_column;
  NodesChanged();
}

void TDBTreeList::SetEnabled(bool on) {
  if (on == Enabled()) return;
  TControl::SetEnabled(on);
  NodesChanged();
}

const std::vector<std::unique_ptr<TDBTreeNode>>& TDBTreeList::TopNodes() {
  EnsureNodes();
  return top_;
}

std::vector<TDBTreeNode*> TDBTreeList::NodesInTreeOrder() {
  std::vector<TDBTreeNode*> nodes;
  CollectTreeOrder(TopNodes(), nodes);
  return nodes;
}

TDBTreeNode* TDBTreeList::FindNode(std::int64_t key) {
  EnsureNodes();
  const auto found = by_key_.find(key);
  return found != by_key_.end() ? found->second : nullptr;
}

bool TDBTreeList::IsInSubtree(const TDBTreeNode& node, const TDBTreeNode& root) {
  // The nodes form a tree (cycles in the rows were broken when they were read), so the walk up
  // ends.
  for (const TDBTreeNode* up = &node; up != nullptr; up = up->Parent) {
    if (up == &root) return true;
  }
  return false;
}

void TDBTreeList::Reload() { NodesChanged(); }

void TDBTreeList::NodesChanged() {
  stale_ = true;
  Changed();
}

// Rebuilds only when stale. With no active dataset the nodes are dropped once and stale_ is
// cleared. While a record is being edited stale_ stays set, so callers keep getting the old nodes
// until a call made after the edit has ended.
void TDBTreeList::EnsureNodes() {
  if (!stale_ || reading_) return;
  TDataSet* data_set = DataSet();
  if (!Enabled() || data_set == nullptr || !data_set->Active()) {
    top_.clear();
    by_key_.clear();
    stale_ = false;
    ++nodes_generation_;
    return;
  }
  // Moving the dataset would post a record being edited: the nodes are read afterwards.
  if (data_set->State() != dsBrowse) return;
  ReadNodes();
}

// Reads every record into a flat list, sorts it, then moves each node below its parent or into
// top_. The old tree stays untouched until the whole dataset has been read.
void TDBTreeList::ReadNodes() {
  TDataSet& data_set = *DataSet();
  TField& key_field = data_set.FieldByName(key_field_);
  TField* parent_field = data_set.FindField(parent_field_);
  std::vector<TField*> fields;
  for (const std::string& name : columns_) fields.push_back(data_set.FindField(name));
  // A sort column outside the list, such as 2 with two columns, gives no sort field; every order
  // is then 0 and the stable sort keeps the order as read.
  TField* sort_field =
      sort_column_ >= 0 && sort_column_ < static_cast<int>(fields.size())
          ? fields[static_cast<std::size_t>(sort_column_)]
          : nullptr;

  struct Read {
    std::unique_ptr<TDBTreeNode> node;
    double order = 0;
  };
  std::vector<Read> records;
  // The loop below moves the dataset; reading_ is the flag that makes the scroll and change
  // handlers return early, so this walk is not taken for a selection change.
  const TDataSetReaderGuard guard(data_set, reading_);

  data_set.First();
  while (!data_set.Eof() && !data_set.IsEmpty()) {
    auto node = std::make_unique<TDBTreeNode>();
    node->Key = key_field.AsLargeInt();
    // A NULL parent is stored as the root value, which the placing loop below treats as a top
    // node.
    node->ParentKey =
        parent_field == nullptr || parent_field->IsNull() ? root_value_ : parent_field->AsLargeInt();
    // A column without a field still adds an empty text, so Values keeps the same indexes as
    // columns_.
    for (TField* field : fields) node->Values.push_back(field != nullptr ? field->AsString() : "");
    records.push_back({std::move(node), sort_field != nullptr ? sort_field->AsFloat() : 0.0});
    data_set.Next();
  }

  std::stable_sort(records.begin(), records.end(),
                   [](const Read& a, const Read& b) { return a.order < b.order; });
  std::unordered_map<std::int64_t, TDBTreeNode*> by_key;
  by_key.reserve(records.size());
  // emplace keeps the first entry, so among records sharing a key the first in sorted order
  // receives the children. The raw pointers stay valid when the owning unique_ptr moves, because
  // the node itself does not.
  for (Read& record : records) by_key.emplace(record.node->Key, record.node.get());
  // From here until by_key_ is replaced below, it points at freed nodes, so the loop must look up
  // parents in the local by_key.
  top_.clear();
  for (Read& record : records) {
    TDBTreeNode& node = *record.node;
    node.Expanded = expanded_keys_.count(node.Key) != 0;
    auto parent = by_key.find(node.ParentKey);
    // A record that names itself or no known record as parent is a top node, so every
    // record is shown and no cycle is followed.
    bool placed_below = false;
    if (node.ParentKey != root_value_ && parent != by_key.end() && parent->second != &node) {
      // Refuses a parent inside the node's own subtree (a cycle in the stored rows); the walk
      // up is bounded, so a cycle elsewhere ends it too.
      bool cycle = false;
      const TDBTreeNode* up = parent->second;
      // A chain without a cycle reaches null within records.size() steps. With A below B, B below
      // A and C below A, A and B each meet themselves, while C circles between them until the
      // steps run out with up still set; all three become top nodes.
      for (std::size_t steps = 0; up != nullptr && steps <= records.size(); ++steps) {
        if (up == &node) {
          cycle = true;
          break;
        }
        auto next = by_key.find(up->ParentKey);
        up = up->ParentKey == root_value_ || next == by_key.end() ? nullptr : next->second;
      }
      if (up != nullptr) cycle = true;
      placed_below = !cycle;
    }
    if (placed_below) {
      node.Parent = parent->second;
      // Records arrive sorted, so appending is enough to keep siblings in order, even when the
      // parent itself has not been placed yet.
      parent->second->Children.push_back(std::move(record.node));
    } else {
      top_.push_back(std::move(record.node));
    }
  }
  by_key_ = std::move(by_key);
  stale_ = false;
  ++nodes_generation_;
}

// One below the root value stands for no current record: -1 when the root value is 0.
std::int64_t TDBTreeList::CurrentKey() const {
  TDataSet* data_set = DataSet();
  if (data_set == nullptr || !data_set->Active() || data_set->IsEmpty()) return root_value_ - 1;
  TField* key = data_set->FindField(key_field_);
  return key != nullptr ? key->AsLargeInt() : root_value_ - 1;
}

TDBTreeNode* TDBTreeList::FocusedNode() {
  if (!Enabled()) return nullptr;
  EnsureNodes();
  return FindNode(CurrentKey());
}

void TDBTreeList::FocusNode(std::int64_t key) {
  if (!Enabled() || FindNode(key) == nullptr) return;
  if (key != CurrentKey()) {
    // The dataset's scroll reports the selection change.
    DataSet()->Locate(key_field_, TVariant(std::to_string(key)), 0);
  }
  // Does nothing if the scroll has already reported this key, since seen_key_ then matches;
  // otherwise it reports a record that was current but not yet noted.
  NoteCurrentRecord();
  Changed();
}

void TDBTreeList::NoteCurrentRecord() {
  TDataSet* data_set = DataSet();
  // A record being edited or inserted is not a choice yet: its post reports it.
  if (reading_ || data_set == nullptr || !data_set->Active() || data_set->State() != dsBrowse) {
    return;
  }
  const std::int64_t key = CurrentKey();
  if (seen_key_ == key) return;
  // Stored before the handler runs, so a nested call for the same record does not report it twice.
  // It is also stored while the tree is disabled or the dataset empty, when nothing is reported.
  seen_key_ = key;
  if (Enabled() && !data_set->IsEmpty() && OnSelectionChanged) OnSelectionChanged(*this);
}

void TDBTreeList::DataSetScrolled(int) {
  if (reading_) return;
  NoteCurrentRecord();
  Changed();
}

void TDBTreeList::SetExpanded(std::int64_t key, bool expanded) {
  // The key is remembered even when no node has it, and ReadNodes applies it if such a record
  // appears later.
  const bool changed = expanded ? expanded_keys_.insert(key).second : expanded_keys_.erase(key) != 0;
  if (TDBTreeNode* node = FindNode(key)) node->Expanded = expanded;
  if (changed) Changed();
}

void TDBTreeList::FullExpand() {
  for (TDBTreeNode* node : NodesInTreeOrder()) {
    if (!node->Children.empty()) {
      node->Expanded = true;
      expanded_keys_.insert(node->Key);
    }
  }
  Changed();
}

void TDBTreeList::FullCollapse() {
  for (TDBTreeNode* node : NodesInTreeOrder()) node->Expanded = false;
  // Also forgets keys that have no node at present, so those records come back collapsed.
  expanded_keys_.clear();
  Changed();
}

void TDBTreeList::DblClick() {
  if (Enabled() && OnDblClick) OnDblClick(*this);
}

void TDBTreeList::DataSetChanged() {
  if (reading_) return;
  // Marked stale before the selection is noted, so a selection handler that asks for nodes gets
  // the new rows.
  NodesChanged();
  NoteCurrentRecord();
}

void TDBTreeList::ContextPopup(std::optional<std::int64_t> key) {
  if (!Enabled()) return;
  // An unknown key leaves the focus where it was, but the popup handler still runs.
  if (key) FocusNode(*key);
  if (OnContextPopup) OnContextPopup(*this);
}

void TDBTreeList::BeginNodeDrag(std::int64_t key) {
  if (!Enabled() || FindNode(key) == nullptr) return;
  FocusNode(key);
  dragged_key_ = key;
}

TDBTreeNode* TDBTreeList::DraggedNode() { return dragged_key_ ? FindNode(*dragged_key_) : nullptr; }

// Drags from other controls may target any node; only this tree's own drags are checked against
// the dragged subtree, which includes the dragged node itself.
TDBTreeNode* TDBTreeList::DropNode(TControl& source, std::optional<std::int64_t> key) {
  TDBTreeNode* node = key ? FindNode(*key) : nullptr;
  if (node == nullptr || &source != this) return node;
  // A node cannot become its own child or the child of one of its descendants.
  const TDBTreeNode* dragged = DraggedNode();
  if (dragged == nullptr || IsInSubtree(*node, *dragged)) return nullptr;
  return node;
}

bool TDBTreeList::DragOver(TControl& source, std::optional<std::int64_t> key) {
  if (!Enabled()) return false;
  TDBTreeNode* node = DropNode(source, key);
  bool accept = false;
  if (OnDragOver) OnDragOver(*this, source, node, accept);
  // The handler's accept alone is not enough: over empty space or the dragged subtree node is null
  // and the answer is false.
  return accept && node != nullptr;
}

void TDBTreeList::DragDrop(TControl& source, std::optional<std::int64_t> key) {
  if (!Enabled()) return;
  TDBTreeNode* node = DropNode(source, key);
  if (&source != this) {
    if (OnDragDrop) OnDragDrop(*this, source, node);
    return;
  }
  TDBTreeNode* dragged = DraggedNode();
  if (node == nullptr || dragged == nullptr) return;
  TDataSet& data_set = *DataSet();
  // The keys are copied because they are still needed after the post, when the nodes may have been
  // rebuilt.
  const std::int64_t dragged_key = dragged->Key;
  const std::int64_t parent_key = node->Key;
  if (CurrentKey() != dragged_key) {
    data_set.Locate(key_field_, TVariant(std::to_string(dragged_key)), 0);
  }
  // If Locate did not reach the dragged record, going on would give a different record the new
  // parent.
  if (CurrentKey() != dragged_key) return;
  // An edit or insert already open on the record is joined, and its other changes are posted
  // together with the new parent.
  if (data_set.State() != dsEdit && data_set.State() != dsInsert) data_set.Edit();
  data_set.FieldByName(parent_field_).SetAsLargeInt(parent_key);
  // The handler sees the nodes as they were before the drop.
  if (OnDragDrop) OnDragDrop(*this, source, node);
  // The state is tested again because the handler may already have posted or cancelled the edit.
  if (data_set.State() == dsEdit || data_set.State() == dsInsert) data_set.Post();
  // Opens the new parent at the next read, so the dropped node is not hidden in a collapsed
  // branch.
  expanded_keys_.insert(parent_key);
  NodesChanged();
}

void TDBTreeList::EndDrag() {
  const bool dragging = dragged_key_.has_value();
  // Cleared before the handler, which therefore sees no dragged node; a second EndDrag reports
  // nothing.
  dragged_key_.reset();
  if (dragging && OnEndDrag) OnEndDrag(*this);
}

void TDBTreeList::SetHighlightedKey(std::optional<std::int64_t> key) {
  if (highlighted_key_ == key) return;
  highlighted_key_ = key;
  Changed();
}

void TDBTreeList::SetColors(TColor background, TColor text) {
  if (background == background_color_ && text == text_color_) return;
  background_color_ = background;
  text_color_ = text;
  Changed();
}

void TDBTreeList::SetFont(std::optional<TFont> font) {
  if (font == font_) return;
  font_ = std::move(font);
  Changed();
}

// A call without a field leaves the nodes as they are. After a field edit, the new value appears
// in the nodes only once the dataset is back in browse state.
void TDBTreeList::RecordChanged(TField* field) {
  if (reading_) return;
  // An edited field of the current record: its node is read again with the rest.
  if (field != nullptr) NodesChanged();
}

}  // namespace classlib
