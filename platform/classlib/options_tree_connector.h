// TFhOptionsTree_Connector: binds a tree of page names to a page control with hidden tabs, so
// a settings dialog is navigated by its tree. Selecting a node shows the sheet whose caption,
// or else component name, equals the node's text exactly (sheets tried in page order);
// switching the page selects the matching node. A node without a sheet of its own is handled
// by NodeMissingMode. A re-entry flag breaks the loop between the two controls' events.
// GUI thread only; the bound controls may be destroyed first (the references are cleared).
#pragma once

#include <string>
#include <utility>

#include "platform/classlib/page_control.h"
#include "platform/classlib/tree_view.h"

namespace classlib {

enum TEnumFhTreeNodeMissingMode {
  tnmNothing,              // do nothing
  tnmBlank,                // show no page
  tnmMissingNodeTabsheet,  // show MissingNodeTabSheet
  tnmChildShow,            // show the page of the first descendant node that names one
  tnmChildSwitch,          // select that descendant and show its page
  tnmError,                // report an error
};

class TFhOptionsTree_Connector : public TComponent {
 public:
  explicit TFhOptionsTree_Connector(std::string name = "FhOptionsTree_Connector1")
      : TComponent(std::move(name)) {}
  // Takes the connector's handlers off the controls still bound.
  ~TFhOptionsTree_Connector() override;

  TTreeView* ExtTreeView() const { return tree_; }
  void SetExtTreeView(TTreeView* tree);
  TPageControl* ExtPageControl() const { return pages_; }
  void SetExtPageControl(TPageControl* pages);
  TEnumFhTreeNodeMissingMode NodeMissingMode() const { return missing_mode_; }
  void SetNodeMissingMode(TEnumFhTreeNodeMissingMode mode) { missing_mode_ = mode; }
  bool AutoTweakApperance() const { return auto_tweak_; }
  void SetAutoTweakApperance(bool tweak) { auto_tweak_ = tweak; }
  TTabSheet* MissingNodeTabSheet() const { return missing_sheet_; }
  void SetMissingNodeTabSheet(TTabSheet* sheet);
  static constexpr const char* ComponentVersion() { return "v1.05.01 - November 5, 2010"; }

  // Called after the connector has handled a selection change.
  TTreeChangeEvent OnChange;

  void OptionTree_TreeViewChange(TComponent& sender, TTreeNode* node);
  void OptionTree_PageControlChange();
  // Makes the sheet the active page and selects its node, without a second page change.
  void OptionTree_PageControlChangeForce(TTabSheet& sheet);
  void UpdateTreeToMatchActivePage();
  // Adds a root node for every sheet no node names, except MissingNodeTabSheet and sheets
  // whose name holds "internal" or "hidden" in any letter case.
  void CreateMissingTreeNodesFromPageControl();
  void ReCreateAllTreeNodesFromPageControl();
  // Every page's tab shown or hidden; the active page stays.
  void SetCaptionVisibilities(bool visible);
  // Hides the sheet's tab and deletes the first node in tree order that names it.
  void RemoveTabAndNodeByTabSheet(TTabSheet& sheet);
  void TweakPageControlPages();
  void TweakTreeControlNodes();

  static TTabSheet* FindNamedTabSheet(const std::string& text, const TPageControl& pages);
  // Depth-first from the node itself: the first node whose text names a sheet, with it.
  static std::pair<TTreeNode*, TTabSheet*> FindChildNodeNamingPage(TTreeNode& node,
                                                                   const TPageControl& pages);
  TTreeNode* FindNodeMatchingTabSheet(TTreeNode* start, const TTabSheet& sheet) const;
  TTreeNode* FindTreeNodeForTabSheet(const TTabSheet& sheet) const;
  void DoOnTreeNodeChange(TTreeNode* node, TTreeView& tree, TPageControl& pages);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The handler the connector puts on a tree, told apart from the tree's own earlier handler.
  struct TreeHandler {
    TFhOptionsTree_Connector* connector;
    void operator()(TComponent& sender, TTreeNode* node) const {
      connector->OptionTree_TreeViewChange(sender, node);
    }
  };
  // Sets the re-entry flag for its lifetime.
  class ReentryGuard;

  bool AnyLoading() const;
  static void ShowError(const std::string& text);

  TTreeView* tree_ = nullptr;
  TPageControl* pages_ = nullptr;
  TEnumFhTreeNodeMissingMode missing_mode_ = tnmError;
  bool auto_tweak_ = true;
  TTabSheet* missing_sheet_ = nullptr;
  bool reentry_ = false;
};

}  // namespace classlib
