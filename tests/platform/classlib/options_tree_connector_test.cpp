// The options tree connector: nodes show sheets by caption then name, the six missing-node
// modes, page changes selecting nodes without looping, forced page changes, the skip rules
// of creating missing nodes, and controls destroyed before the connector.
#include "platform/classlib/options_tree_connector.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/desktop/message_box.h"

namespace classlib {
namespace {

// Keeps the text of each message so that a test can compare it, and returns at once. The title and
// the buttons are ignored.
class RecordingPresenter : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string&, desktop::MessageBoxButtons) override {
    texts.push_back(text);
  }
  std::vector<std::string> texts;
};

// The message texts are compared whole, line breaks included. Each quotes the caption of the
// selected node, so this one fits only rows that select "Parent".
const std::string kMissingSheetMessage =
    "Internal OptionsTree Error: The Special MissingNode TabSheet was not specified\r\n"
    "It was expected because of missing node property value.\r\n Node caption is \"Parent\".";
// Both child modes report this same text when no node below the selected one leads to a sheet.
const std::string kChildMessage =
    "Internal OptionsTree Error: Cannot find any captioned TabSheet matching\r\n a child node which was "
    "fallback when failure to find TabSheet with caption of \"Orphan\".";
const std::string kErrorMessage =
    "Internal OptionsTree Error: Cannot find and switch to PageControl TabSheet\r\n with caption of \"Parent\".";

// The controls of one test: seven sheets, a tree naming some of them, and the connector.
struct ConnectorRig {
  // Parent, Group and Orphan match no sheet. Beta sits two levels below Parent, so the child modes
  // have to look past Group to find it, while Orphan has no children at all. SheetA is made active
  // so that binding has a page whose node it can select.
  ConnectorRig() {
    TTreeNode& parent = tree_.Add("Parent");
    TTreeNode& group = tree_.AddChild(parent, "Group");
    beta_node_ = &tree_.AddChild(group, "Beta");
    alpha_node_ = &tree_.Add("Alpha");
    name_node_ = &tree_.Add("SheetNameOnly");
    tree_.Add("Orphan");
    pages_.SetActivePage(&alpha_);
  }

  // The mode and the missing-node sheet are set before the controls, so they already apply when
  // the connector first has both a tree and a page control.
  void Bind(TEnumFhTreeNodeMissingMode mode, bool with_missing_sheet) {
    connector_.SetNodeMissingMode(mode);
    if (with_missing_sheet) connector_.SetMissingNodeTabSheet(&blank_);
    connector_.SetExtTreeView(&tree_);
    connector_.SetExtPageControl(&pages_);
  }

  // Walks the whole tree, nested nodes included, and returns the first node with this text, or
  // null when there is none.
  TTreeNode* Node(const std::string& text) const {
    for (TTreeNode* node = tree_.GetFirstNode(); node != nullptr; node = tree_.GetNext(*node)) {
      if (node->Text() == text) return node;
    }
    return nullptr;
  }

  // Members are destroyed in reverse order, so the connector goes before the tree, the sheets and
  // the page control, and the presenter outlives the override that refers to it. Keep the
  // declaration order when adding controls.
  RecordingPresenter presenter_;
  desktop::ScopedMessageBoxPresenter scoped_presenter_{presenter_};
  TPageControl pages_{"Pages"};
  TTabSheet alpha_{"SheetA", "Alpha", pages_};
  TTabSheet beta_{"SheetB", "Beta", pages_};
  TTabSheet name_only_{"SheetNameOnly", "Another caption", pages_};
  TTabSheet blank_{"SheetBlank", "Blank Parent Page", pages_};
  // Neither this sheet nor the next has a node, and neither is given one when missing nodes are
  // created. SheetLonely has none either, but does get one.
  TTabSheet internal_{"TabSheetInternal", "Internal values", pages_};
  TTabSheet hidden_{"SheetWithHIDDENpart", "Hidden values", pages_};
  TTabSheet lonely_{"SheetLonely", "Lonely", pages_};
  TTreeView tree_{"Tree"};
  TFhOptionsTree_Connector connector_;
  TTreeNode* beta_node_ = nullptr;
  TTreeNode* alpha_node_ = nullptr;
  TTreeNode* name_node_ = nullptr;
};

// Gives each test a new set of controls, still unbound, so that a test can install handlers before
// it calls Bind.
class ConnectorTest : public ::testing::Test, public ConnectorRig {};

// One selection and its expected outcome. A null message means that no message may be shown.
struct ModeRow {
  const char* name;
  TEnumFhTreeNodeMissingMode mode;
  bool with_missing_sheet;
  const char* select;
  const char* page;      // the active sheet's name afterwards, "" for none
  const char* selected;  // the selected node's text afterwards
  const std::string* message;
};

// Each row starts on SheetA, so "SheetA" as the page means that the selection left the page alone.
// Child show and child switch both open SheetB for Parent, but only the switch moves the selection
// on to Beta. SheetNameOnly has a different caption, so its row can succeed only through the
// sheet's name.
const ModeRow kModeRows[] = {
    {"a page by caption", tnmError, false, "Beta", "SheetB", "Beta", nullptr},
    {"a page by name alone", tnmError, false, "SheetNameOnly", "SheetNameOnly", "SheetNameOnly", nullptr},
    {"nothing", tnmNothing, false, "Parent", "SheetA", "Parent", nullptr},
    {"blank", tnmBlank, false, "Parent", "", "Parent", nullptr},
    {"missing-node sheet", tnmMissingNodeTabsheet, true, "Parent", "SheetBlank", "Parent", nullptr},
    {"missing-node sheet not set", tnmMissingNodeTabsheet, false, "Parent", "SheetA", "Parent",
     &kMissingSheetMessage},
    {"child show", tnmChildShow, false, "Parent", "SheetB", "Parent", nullptr},
    {"child show without a child", tnmChildShow, false, "Orphan", "SheetA", "Orphan", &kChildMessage},
    {"child switch", tnmChildSwitch, false, "Parent", "SheetB", "Beta", nullptr},
    {"child switch without a child", tnmChildSwitch, false, "Orphan", "SheetA", "Orphan", &kChildMessage},
    {"error", tnmError, false, "Parent", "SheetA", "Parent", &kErrorMessage},
};

TEST(ConnectorModesTest, NodeMissingModes) {
  for (const ModeRow& row : kModeRows) {
    SCOPED_TRACE(row.name);
    ConnectorRig fresh;  // each row on its own controls
    fresh.Bind(row.mode, row.with_missing_sheet);
    ASSERT_EQ(fresh.tree_.Selected(), fresh.alpha_node_);  // binding selected the active page's node
    std::vector<std::string> changes;
    // Installed after Bind, so the selection made by binding cannot appear in the list.
    fresh.connector_.OnChange = [&changes](TComponent&, TTreeNode* node) { changes.push_back(node->Text()); };
    fresh.tree_.SetSelected(fresh.Node(row.select));
    TTabSheet* active = fresh.pages_.ActivePage();
    // The blank mode leaves no active page, which the table writes as an empty name.
    EXPECT_EQ(active == nullptr ? std::string() : active->Name(), row.page);
    EXPECT_EQ(fresh.tree_.Selected()->Text(), row.selected);
    EXPECT_EQ(changes, std::vector<std::string>{row.select});  // once, not again for a switch
    EXPECT_EQ(fresh.presenter_.texts, row.message ? std::vector<std::string>{*row.message}
                                                  : std::vector<std::string>{});
  }
}

// The handler has to be on the tree before Bind for the connector to take it over. After the
// second binding "Alpha" is recorded exactly once, so the handler is neither lost nor called
// twice.
TEST_F(ConnectorTest, BindingHidesTabsExpandsTheTreeAndTakesOverItsHandler) {
  std::vector<std::string> earlier;
  tree_.OnChange = [&earlier](TComponent&, TTreeNode* node) { earlier.push_back(node->Text()); };
  Bind(tnmError, false);
  // Hiding the tabs must not change the active page, which is checked below.
  for (TTabSheet* sheet : pages_.Pages()) EXPECT_FALSE(sheet->TabVisible());
  EXPECT_TRUE(tree_.Root(0).Expanded() && tree_.Root(0).Item(0).Expanded());
  EXPECT_FALSE(tree_.HideSelection());
  EXPECT_EQ(pages_.ActivePage(), &alpha_);
  tree_.SetSelected(beta_node_);
  EXPECT_EQ(earlier, std::vector<std::string>{"Beta"});  // the tree's own handler became OnChange
  connector_.SetExtTreeView(&tree_);                     // binding again keeps it
  tree_.SetSelected(alpha_node_);
  EXPECT_EQ(earlier, (std::vector<std::string>{"Beta", "Alpha"}));
}

// Runs the link in the other direction, from page to node. Selecting a node from here must not
// come back as a user's change, or page and tree would keep setting each other off.
TEST_F(ConnectorTest, PageChangesSelectTheNodeOnce) {
  Bind(tnmError, false);
  int changes = 0;
  connector_.OnChange = [&changes](TComponent&, TTreeNode*) { ++changes; };
  pages_.ClickTab(beta_);
  EXPECT_EQ(tree_.Selected(), beta_node_);
  // Unlike the click above, this call is made on the connector, which has to switch the page as
  // well as select the node.
  connector_.OptionTree_PageControlChangeForce(name_only_);
  EXPECT_EQ(pages_.ActivePage(), &name_only_);
  EXPECT_EQ(tree_.Selected(), name_node_);
  EXPECT_EQ(changes, 0);  // the connector's own selections raise no change of their own
  pages_.ClickTab(lonely_);  // no node names it: the selection stays
  EXPECT_EQ(tree_.Selected(), name_node_);
}

// Beta has a sheet, so this selection would normally open SheetB. While the tree is loading the
// page stays, and no message is shown either.
TEST_F(ConnectorTest, NothingRunsWhileAControlIsLoading) {
  Bind(tnmError, false);
  tree_.BeginLoading();
  tree_.SetSelected(beta_node_);
  EXPECT_EQ(pages_.ActivePage(), &alpha_);
  EXPECT_TRUE(presenter_.texts.empty());
}

// Only Lonely is added, at the end of the roots. Beta already has its node under Group, and
// SheetNameOnly is matched by name.
TEST_F(ConnectorTest, CreatingMissingNodesSkipsNamedInternalHiddenAndTheBlankSheet) {
  Bind(tnmMissingNodeTabsheet, true);
  connector_.CreateMissingTreeNodesFromPageControl();
  std::vector<std::string> roots;
  for (std::size_t i = 0; i < tree_.RootCount(); ++i) roots.push_back(tree_.Root(i).Text());
  EXPECT_EQ(roots, (std::vector<std::string>{"Parent", "Alpha", "SheetNameOnly", "Orphan", "Lonely"}));

  // Rebuilding drops the old nesting and makes one root per sheet, in sheet order, with the
  // caption as text. Beta thus becomes a root, "Another caption" replaces "SheetNameOnly", and
  // Parent and Orphan disappear. The node pointers kept by the rig belong to the old tree and are
  // not used from here on.
  connector_.ReCreateAllTreeNodesFromPageControl();
  roots.clear();
  for (std::size_t i = 0; i < tree_.RootCount(); ++i) roots.push_back(tree_.Root(i).Text());
  EXPECT_EQ(roots, (std::vector<std::string>{"Alpha", "Beta", "Another caption", "Lonely"}));

  // The sheet object is a member of the rig and still exists after its removal, so it can be used
  // to look for its node.
  connector_.RemoveTabAndNodeByTabSheet(beta_);
  EXPECT_EQ(tree_.RootCount(), 3u);
  EXPECT_EQ(connector_.FindTreeNodeForTabSheet(beta_), nullptr);
}

// The connector is declared outside the block, so the tree, the sheet and the page control die
// first, in that order. It must drop each pointer as its control goes, or the getters below would
// return dangling ones.
TEST(ConnectorLifetimeTest, ControlsDestroyedFirstAreForgotten) {
  TFhOptionsTree_Connector connector;
  {
    TPageControl pages{"Pages"};
    TTabSheet sheet{"Sheet", "Sheet", pages};
    TTreeView tree{"Tree"};
    tree.Add("Sheet");
    connector.SetMissingNodeTabSheet(&sheet);
    connector.SetExtTreeView(&tree);
    connector.SetExtPageControl(&pages);
  }
  EXPECT_EQ(connector.ExtTreeView(), nullptr);
  EXPECT_EQ(connector.ExtPageControl(), nullptr);
  EXPECT_EQ(connector.MissingNodeTabSheet(), nullptr);
  connector.OptionTree_PageControlChange();  // nothing bound: nothing happens
}

}  // namespace
}  // namespace classlib
