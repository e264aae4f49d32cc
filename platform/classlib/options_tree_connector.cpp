/*
 * Keeps a tree's selection and a page control's active page in step. A tree change goes through
 * OptionTree_TreeViewChange to DoOnTreeNodeChange, which finds a sheet by the node's text or falls
 * back on missing_mode_; a page change goes through OptionTree_PageControlChange to
 * UpdateTreeToMatchActivePage, which finds the node. Both handlers do nothing while reentry_ is
 * set or the connector or a bound control is loading, and they hold the flag while they work. The
 * binding setters read auto_tweak_, so choose it before binding the controls.
 */
#include "options_tree_connector.h"

#include "platform/desktop/message_box.h"
#include "platform/os/code_page.h"

namespace classlib {
namespace {

bool NodeNamesSheet(const TTreeNode& node, const TTabSheet& sheet) {
  return node.Text() == sheet.Caption() || node.Text() == sheet.Name();
}

// Only the text is lowered, so the word must be passed in lower case: "Hidden" would match
// nothing.
bool ContainsLowered(const std::string& text, std::string_view word) {
  std::string lowered = text;
  for (char& c : lowered) c = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(c)));
  return lowered.find(word) != std::string::npos;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\"."; }

}  // namespace

// The destructor clears the flag even when a handler throws. It does not restore an earlier value,
// so the end of an inner guard would lift an outer one too; the two event handlers test the flag
// before they make a guard.
class TFhOptionsTree_Connector::ReentryGuard {
 public:
  explicit ReentryGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~ReentryGuard() { flag_ = false; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  bool& flag_;
};

TFhOptionsTree_Connector::~TFhOptionsTree_Connector() {
  if (tree_ != nullptr) tree_->OnChange = nullptr;
  if (pages_ != nullptr && auto_tweak_) pages_->OnChange = nullptr;
}

void TFhOptionsTree_Connector::SetExtTreeView(TTreeView* tree) {
  if (tree_ != nullptr) RemoveFreeNotification(tree_);
  tree_ = tree;
  if (tree == nullptr) return;
  FreeNotification(tree);
  if (auto_tweak_) TweakTreeControlNodes();
  const TreeHandler* own = tree->OnChange.target<TreeHandler>();
  // Binding the same tree again finds the connector's own handler here. Taking that over would
  // replace the saved OnChange with a call back into the connector, and the earlier handler would
  // be lost.
  if (tree->OnChange && (own == nullptr || own->connector != this)) OnChange = tree->OnChange;
  tree->OnChange = TreeHandler{this};
  // Once both controls are bound, the active page decides the selection; without a page control
  // this does nothing.
  OptionTree_PageControlChange();
}

void TFhOptionsTree_Connector::SetExtPageControl(TPageControl* pages) {
  if (pages_ != nullptr) RemoveFreeNotification(pages_);
  pages_ = pages;
  if (pages == nullptr) return;
  FreeNotification(pages);
  if (!auto_tweak_) return;
  TweakPageControlPages();
  pages->OnChange = [this](TComponent&) { OptionTree_PageControlChange(); };
  OptionTree_PageControlChange();
}

void TFhOptionsTree_Connector::SetMissingNodeTabSheet(TTabSheet* sheet) {
  if (missing_sheet_ != nullptr) RemoveFreeNotification(missing_sheet_);
  missing_sheet_ = sheet;
  if (sheet != nullptr) FreeNotification(sheet);
}

void TFhOptionsTree_Connector::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == tree_) tree_ = nullptr;
  if (component == pages_) pages_ = nullptr;
  if (component == missing_sheet_) missing_sheet_ = nullptr;
}

bool TFhOptionsTree_Connector::AnyLoading() const {
  return Loading() || (tree_ != nullptr && tree_->Loading()) || (pages_ != nullptr && pages_->Loading());
}

void TFhOptionsTree_Connector::ShowError(const std::string& text) {
  desktop::ShowMessageBox(text, "", desktop::MessageBoxButtons::kOk);
}

void TFhOptionsTree_Connector::TweakTreeControlNodes() {
  if (tree_ == nullptr) return;
  for (std::size_t i = 0; i < tree_->RootCount(); ++i) tree_->Root(i).Expand(true);
  tree_->SetHideSelection(false);
}

void TFhOptionsTree_Connector::TweakPageControlPages() { SetCaptionVisibilities(false); }

void TFhOptionsTree_Connector::SetCaptionVisibilities(bool visible) {
  if (pages_ == nullptr) return;
  TTabSheet* const active = pages_->ActivePage();
  for (TTabSheet* sheet : pages_->Pages()) sheet->SetTabVisible(visible);
  pages_->SetActivePage(active);
}

void TFhOptionsTree_Connector::OptionTree_TreeViewChange(TComponent& sender, TTreeNode* node) {
  if (reentry_ || AnyLoading()) return;
  ReentryGuard guard(reentry_);
  // A hidden tree leaves the page alone, but OnChange still runs. It runs under the guard, so a
  // selection it makes in the tree starts no second round.
  if (tree_ != nullptr && pages_ != nullptr && tree_->Visible()) DoOnTreeNodeChange(node, *tree_, *pages_);
  if (OnChange) OnChange(sender, node);
}

void TFhOptionsTree_Connector::DoOnTreeNodeChange(TTreeNode* node, TTreeView& tree, TPageControl& pages) {
  if (node == nullptr) return;
  if (TTabSheet* sheet = FindNamedTabSheet(node->Text(), pages)) {
    pages.SetActivePage(sheet);
    return;
  }
  switch (missing_mode_) {
    case tnmNothing:
      return;
    case tnmBlank:
      pages.SetActivePage(nullptr);
      return;
    case tnmMissingNodeTabsheet:
      if (missing_sheet_ != nullptr) {
        pages.SetActivePage(missing_sheet_);
      } else {
        ShowError("Internal OptionsTree Error: The Special MissingNode TabSheet was not specified\r\n"
                  "It was expected because of missing node property value.\r\n Node caption is " +
                  Quoted(node->Text()));
      }
      return;
    case tnmChildShow:
    case tnmChildSwitch: {
      // The search begins at the node itself, but that node has just failed to name a sheet, so a
      // hit is a true descendant.
      const auto [child, sheet] = FindChildNodeNamingPage(*node, pages);
      if (child == nullptr) {
        ShowError("Internal OptionsTree Error: Cannot find any captioned TabSheet matching\r\n"
                  " a child node which was fallback when failure to find TabSheet with caption of " +
                  Quoted(node->Text()));
        return;
      }
      // Under the handler's guard a tree event from this selection is ignored, so the page has to
      // be set here as well.
      if (missing_mode_ == tnmChildSwitch) tree.SetSelected(child);
      pages.SetActivePage(sheet);
      return;
    }
    case tnmError:
      ShowError("Internal OptionsTree Error: Cannot find and switch to PageControl TabSheet\r\n"
                " with caption of " + Quoted(node->Text()));
      return;
  }
}

void TFhOptionsTree_Connector::OptionTree_PageControlChange() {
  if (reentry_ || AnyLoading()) return;
  ReentryGuard guard(reentry_);
  UpdateTreeToMatchActivePage();
}

// Sets no guard of its own: when this is called directly, a tree event from the selection is
// handled like a user's, OnChange included.
void TFhOptionsTree_Connector::UpdateTreeToMatchActivePage() {
  if (tree_ == nullptr || pages_ == nullptr || !tree_->Visible() || pages_->ActivePage() == nullptr) {
    return;
  }
  if (TTreeNode* node = FindTreeNodeForTabSheet(*pages_->ActivePage())) tree_->SetSelected(node);
}

// Skips the loading and visibility tests of the ordinary handlers. Setting the page in code runs
// no page event, so the node is selected here.
void TFhOptionsTree_Connector::OptionTree_PageControlChangeForce(TTabSheet& sheet) {
  ReentryGuard guard(reentry_);
  if (pages_ != nullptr) pages_->SetActivePage(&sheet);
  if (tree_ == nullptr) return;
  if (TTreeNode* node = FindTreeNodeForTabSheet(sheet)) tree_->SetSelected(node);
}

void TFhOptionsTree_Connector::CreateMissingTreeNodesFromPageControl() {
  if (tree_ == nullptr || pages_ == nullptr) return;
  for (TTabSheet* sheet : pages_->Pages()) {
    // The lookup also sees nodes added earlier in this loop, so two sheets captioned "Fonts" get
    // one node between them.
    if (FindTreeNodeForTabSheet(*sheet) != nullptr || sheet == missing_sheet_ ||
        ContainsLowered(sheet->Name(), "internal") || ContainsLowered(sheet->Name(), "hidden")) {
      continue;
    }
    tree_->Add(sheet->Caption());
  }
}

void TFhOptionsTree_Connector::ReCreateAllTreeNodesFromPageControl() {
  if (tree_ == nullptr || pages_ == nullptr) return;
  tree_->Clear();
  CreateMissingTreeNodesFromPageControl();
}

// The sheet stays in the page control's list, so a later CreateMissingTreeNodesFromPageControl can
// add a node for it again.
void TFhOptionsTree_Connector::RemoveTabAndNodeByTabSheet(TTabSheet& sheet) {
  sheet.SetTabVisible(false);
  if (tree_ == nullptr) return;
  if (TTreeNode* node = FindTreeNodeForTabSheet(sheet)) tree_->Delete(*node);
}

TTabSheet* TFhOptionsTree_Connector::FindNamedTabSheet(const std::string& text, const TPageControl& pages) {
  for (TTabSheet* sheet : pages.Pages()) {
    // Both names of a sheet are tested before the next sheet, so an earlier sheet named "Fonts"
    // wins over a later one captioned "Fonts".
    if (sheet->Caption() == text || sheet->Name() == text) return sheet;
  }
  return nullptr;
}

std::pair<TTreeNode*, TTabSheet*> TFhOptionsTree_Connector::FindChildNodeNamingPage(
    TTreeNode& node, const TPageControl& pages) {
  if (TTabSheet* sheet = FindNamedTabSheet(node.Text(), pages)) return {&node, sheet};
  for (std::size_t i = 0; i < node.Count(); ++i) {
    const auto found = FindChildNodeNamingPage(node.Item(i), pages);
    if (found.first != nullptr) return found;
  }
  return {nullptr, nullptr};
}

// The start node is tested too, and a null start gives null.
TTreeNode* TFhOptionsTree_Connector::FindNodeMatchingTabSheet(TTreeNode* start, const TTabSheet& sheet) const {
  if (tree_ == nullptr) return nullptr;
  for (TTreeNode* node = start; node != nullptr; node = tree_->GetNext(*node)) {
    if (NodeNamesSheet(*node, sheet)) return node;
  }
  return nullptr;
}

TTreeNode* TFhOptionsTree_Connector::FindTreeNodeForTabSheet(const TTabSheet& sheet) const {
  return tree_ == nullptr ? nullptr : FindNodeMatchingTabSheet(tree_->GetFirstNode(), sheet);
}

}  // namespace classlib
