// The data-aware tree list over the in-memory dataset: nodes found by key in a deep tree, the
// selection change whoever moves the dataset (but not while a record is edited), and a node
// dragged onto another becoming its child, never into its own subtree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "memory_data_set.h"
#include "platform/classlib/db_tree_list.h"
#include "platform/classlib/variant.h"

namespace classlib_test {
namespace {

using namespace classlib;

// The tree reaches the rows through a TDataSource, so each test adds its rows first, calls Bind(),
// and then moves either the dataset or the tree.
class DBTreeListTest : public ::testing::Test {
 protected:
  // The dataset and the source are joined here, but the tree gets the source only in Bind(), so
  // the appends and posts of AddRow() do not reach its selection event.
  DBTreeListTest()
      : data_set({{"Index", ftInteger}, {"ParentId", ftInteger}, {"Title", ftString, 20}}) {
    data_set.Open();
    source.SetDataSet(&data_set);
    tree.SetColumns({"Index", "Title"}, /*sort_column=*/-1);
    tree.OnSelectionChanged = [this](TDBTreeList&) { ++selection_changes; };
  }

  // A parent of 0 makes a top node, as no test adds a row with key 0.
  void AddRow(int index, int parent) {
    data_set.Append();
    data_set.FieldByName("Index").SetAsInteger(index);
    data_set.FieldByName("ParentId").SetAsInteger(parent);
    data_set.FieldByName("Title").SetAsString("g" + std::to_string(index));
    data_set.Post();
  }

  // Binds the tree once the rows are in.
  void Bind() {
    data_set.First();
    tree.SetDataSource(&source);
    // Counting starts after the tree is bound, so a selection change from the first positioning is
    // left out of the tests' numbers.
    selection_changes = 0;
  }

  // Gives 0 both for a top node and for a key that is not in the tree; real keys start at 1.
  int ParentOf(std::int64_t key) {
    const TDBTreeNode* node = tree.FindNode(key);
    return node != nullptr && node->Parent != nullptr ? static_cast<int>(node->Parent->Key) : 0;
  }

  // Declared before the source and the tree, which point to it, so it is destroyed after them.
  MemoryDataSet data_set;
  TDataSource source;
  TDBTreeList tree{"tree"};
  int selection_changes = 0;
};

TEST_F(DBTreeListTest, FindsEveryNodeOfADeepTreeByKey) {
  // A chain 1 > 2 > ... > 300, then 301..400 below 1.
  for (int index = 1; index <= 400; ++index) AddRow(index, index == 1 ? 0 : index <= 300 ? index - 1 : 1);
  Bind();
  for (std::int64_t key = 1; key <= 400; ++key) {
    const TDBTreeNode* node = tree.FindNode(key);
    ASSERT_NE(node, nullptr) << key;
    EXPECT_EQ(node->Key, key);
  }
  EXPECT_EQ(tree.FindNode(401), nullptr);
  EXPECT_EQ(ParentOf(300), 299);
  // The node comes first and the root of the subtree second: 300 hangs below 2 through the chain,
  // while 301 hangs directly from 1 and so lies outside.
  EXPECT_TRUE(TDBTreeList::IsInSubtree(*tree.FindNode(300), *tree.FindNode(2)));
  EXPECT_FALSE(TDBTreeList::IsInSubtree(*tree.FindNode(301), *tree.FindNode(2)));
}

TEST_F(DBTreeListTest, AnyMoveOfTheDataSetIsASelectionChange) {
  for (int index = 1; index <= 3; ++index) AddRow(index, index == 1 ? 0 : 1);
  Bind();
  ASSERT_NE(tree.FocusedNode(), nullptr);
  // The key is given as text although the field is an integer, so the lookup has to match by
  // value; the move from record 1 to record 3 is the first change counted.
  data_set.Locate("Index", TVariant(std::string("3")), 0);
  EXPECT_EQ(selection_changes, 1) << "the program moved the dataset";
  EXPECT_EQ(tree.FocusedNode()->Key, 3);
  tree.FocusNode(2);
  EXPECT_EQ(selection_changes, 2) << "the user chose a node";
  tree.FocusNode(2);
  EXPECT_EQ(selection_changes, 2) << "the same node again";
  // From here to Post() the dataset stands on an unfinished record, and the count has to stay at 2
  // although its fields are being filled.
  data_set.Append();
  data_set.FieldByName("Index").SetAsInteger(4);
  data_set.FieldByName("ParentId").SetAsInteger(2);
  EXPECT_EQ(selection_changes, 2) << "a record being inserted is no choice yet";
  data_set.Post();
  EXPECT_EQ(selection_changes, 3) << "its post makes it current";
  EXPECT_EQ(tree.FocusedNode()->Key, 4);
}

TEST_F(DBTreeListTest, ADroppedNodeBecomesTheTargetsChildButNeverItsOwnDescendants) {
  // 1 > 2 > 3, and 4 below 1.
  AddRow(1, 0);
  AddRow(2, 1);
  AddRow(3, 2);
  AddRow(4, 1);
  Bind();
  // One entry for each call of the drag-over handler, empty when the handler was given no node.
  std::vector<std::optional<std::int64_t>> seen;
  // This handler accepts everything, so a refusal in the cases below can only come from the tree's
  // own rule.
  tree.OnDragOver = [&](TDBTreeList&, TControl&, TDBTreeNode* node, bool& accept) {
    seen.push_back(node != nullptr ? std::optional<std::int64_t>(node->Key) : std::nullopt);
    accept = true;
  };
  int drops = 0;
  // The drop event has to come while the record of the dragged node is being edited, so a handler
  // can set more fields before the same post.
  tree.OnDragDrop = [&](TDBTreeList&, TControl&, TDBTreeNode*) {
    ++drops;
    EXPECT_EQ(data_set.State(), dsEdit) << "the handler adds to the edit";
  };
  int ends = 0;
  tree.OnEndDrag = [&](TDBTreeList&) { ++ends; };
  struct Case {
    const char* name;
    std::int64_t dragged;
    std::int64_t target;
    bool accepted;
    int parent_after;
  };
  // The cases share one tree and run in order. The first three change nothing; the fourth turns 1
  // > 2 > 3 into 1 > 4 > 2 > 3, and the fifth puts 2 back below 1.
  for (const Case& c : std::vector<Case>{{"onto itself", 2, 2, false, 1},
                                         {"onto its child", 2, 3, false, 1},
                                         {"the top node onto its child", 1, 4, false, 0},
                                         {"onto a sibling", 2, 4, true, 4},
                                         {"back to the top node", 2, 1, true, 1}}) {
    SCOPED_TRACE(c.name);
    seen.clear();
    const int drops_before = drops;
    tree.BeginNodeDrag(c.dragged);
    EXPECT_EQ(tree.FocusedNode()->Key, c.dragged) << "the dragged node is focused";
    EXPECT_EQ(tree.DragOver(tree, c.target), c.accepted);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].has_value(), c.accepted) << "a refused spot is no node for the handler";
    // The drop is sent even after a refused drag-over, to show that it then calls no handler,
    // leaves no edit open and keeps the old parent.
    tree.DragDrop(tree, c.target);
    tree.EndDrag();
    EXPECT_EQ(drops - drops_before, c.accepted ? 1 : 0);
    EXPECT_EQ(data_set.State(), dsBrowse);
    EXPECT_EQ(ParentOf(c.dragged), c.parent_after);
  }
  EXPECT_EQ(ends, 5) << "every drag of a node ends";
  tree.EndDrag();
  EXPECT_EQ(ends, 5) << "no drag, no end";
  // Node 2 was moved twice, yet 3 still names it as parent: a move writes only the dragged record.
  EXPECT_EQ(ParentOf(3), 2) << "the subtree moved along";
}

}  // namespace
}  // namespace classlib_test
