// The options dialog's list of format rules: filling it from the capture blob's rule set,
// its check marks as the rules' enabled flags, and the add, edit, delete and move commands,
// which open the rule editor.
#include "mainwindow/settings/options_form.h"

#include "capture/blob_rule.h"
#include "capture/clip_blob.h"
#include "mainwindow/settings/advanced_rule_form.h"
#include "platform/desktop/message_box.h"

namespace mainwindow {

// Prepares the list and its popup menu but adds no rules; FillAdvancedRulesList does that. The
// menu handlers capture this, so the form must stay at its address while the menu can be used.
void TOptionsForm::SetupRuleList() {
  ListViewAdvancedRules.Checkboxes = true;
  ListViewAdvancedRules.PopupMenu = &PopupMenuAdvancedRules;
  ListViewAdvancedRules.SetParent(&CheckBoxAdvancedRules);
  CheckBoxAdvancedRules.SetCaption("Enabled Advanced Format Rules");
  components_.Add(ListViewAdvancedRules);
  PopupMenuAdvancedRules.Add("ItemAddRule", "&Add Rule", [this] { ItemAddRuleClick(); });
  PopupMenuAdvancedRules.Add("ItemEditRule", "&Edit Rule", [this] { ItemEditRuleClick(); });
  PopupMenuAdvancedRules.Add("N1", "-");
  // The argument is the step in list order: -1 towards the first rule, 1 towards the last.
  PopupMenuAdvancedRules.Add("ItemMoveRuleUp", "Move &Up", [this] { MoveSelectedRule(-1); });
  PopupMenuAdvancedRules.Add("ItemMoveRuleDown", "Move &Down", [this] { MoveSelectedRule(1); });
  PopupMenuAdvancedRules.Add("N2", "-");
  PopupMenuAdvancedRules.Add("ItemDeleteRule", "&Delete Rule", [this] { ItemDeleteRuleClick(); });
}

// Keeps only a pointer, so the editor must outlive its use here. Until this is called, Add and
// Edit beep and do nothing else.
void TOptionsForm::SetRuleEditor(TAdvancedRuleForm& editor, std::function<void()> beep) {
  rule_editor_ = &editor;
  beep_ = std::move(beep);
}

// Rebuilds every row from the rule set. Each row's Data holds the rule's index, through which the
// commands find the rule again, so the list must be refilled whenever rules are added, deleted or
// moved.
void TOptionsForm::FillAdvancedRulesList() {
  ListViewAdvancedRules.Clear();
  const capture::BlobRuleSet& rules = capture_blob_.getRuleSet();
  for (std::size_t i = 0; i < rules.getRuleCount(); ++i) {
    const capture::BlobRule& rule = rules.getRule(i);
    ListViewAdvancedRules.Add({rule.getAppsString(),
                               {rule.getFormatsString(), std::to_string(rule.getSizeMin()),
                                std::to_string(rule.getSizeMax()),
                                capture::BlobRuleActionName(rule.getAction())},
                               static_cast<std::int64_t>(i),
                               rule.getEnabled()});
  }
  ListViewAdvancedRules.Changed();
}

// Copies the check marks into the rules. It must run before a refill, which sets the marks from
// the rules' flags and would otherwise undo what the user just ticked, and before indices shift,
// while Data still matches. Rows whose index is out of range are skipped.
void TOptionsForm::SyncRuleEnabledFlags() {
  capture::BlobRuleSet& rules = capture_blob_.getRuleSet();
  for (const classlib::TListItem& item : ListViewAdvancedRules.Items()) {
    if (item.Data >= 0 && static_cast<std::size_t>(item.Data) < rules.getRuleCount()) {
      rules.getRule(static_cast<std::size_t>(item.Data)).setEnabled(item.Checked);
    }
  }
}

// Beeps and returns null without a usable selection. The result points into the rule set itself,
// so changes through it take effect there directly.
capture::BlobRule* TOptionsForm::GetSelectedRule() {
  const classlib::TListItem* item = ListViewAdvancedRules.Selected();
  capture::BlobRuleSet& rules = capture_blob_.getRuleSet();
  if (item == nullptr || item->Data < 0 || static_cast<std::size_t>(item->Data) >= rules.getRuleCount()) {
    Beep();
    return nullptr;
  }
  return &rules.getRule(static_cast<std::size_t>(item->Data));
}

void TOptionsForm::ItemAddRuleClick() {
  if (rule_editor_ == nullptr) {
    Beep();
    return;
  }
  rule_editor_->ResetForNewRule();
  if (rule_editor_->ShowModal() != classlib::mrOk) return;
  // Only after OK: a cancelled editor leaves the rule set as it was.
  SyncRuleEnabledFlags();
  capture::BlobRule rule;  // enabled, Store
  rule_editor_->StoreRule(capture_blob_, rule);
  capture_blob_.getRuleSet().addRule(rule);
  FillAdvancedRulesList();
}

void TOptionsForm::ItemEditRuleClick() {
  capture::BlobRule* rule = GetSelectedRule();
  if (rule == nullptr) return;
  if (rule_editor_ == nullptr) {
    Beep();
    return;
  }
  // Done before loading, so that the editor gets the rule with its current check mark.
  SyncRuleEnabledFlags();
  rule_editor_->LoadRule(*rule);
  if (rule_editor_->ShowModal() != classlib::mrOk) return;
  rule_editor_->StoreRule(capture_blob_, *rule);
  FillAdvancedRulesList();
}

void TOptionsForm::ItemDeleteRuleClick() {
  const classlib::TListItem* item = ListViewAdvancedRules.Selected();
  if (item == nullptr) {
    Beep();
    return;
  }
  // The index is copied out first, so nothing after the question relies on the item pointer.
  const std::int64_t position = item->Data;
  if (!desktop::AskYesNo("Are you sure you want to delete the selected rule?",
                         "Confirmation Request/Warning..", desktop::MessageBoxIcon::kWarning)) {
    return;
  }
  SyncRuleEnabledFlags();
  // Checked again here, because a selected row alone does not prove that its index is valid.
  if (position >= 0 && static_cast<std::size_t>(position) < capture_blob_.getRuleSet().getRuleCount()) {
    capture_blob_.getRuleSet().deleteRule(static_cast<std::size_t>(position));
  }
  FillAdvancedRulesList();
}

// With the third row selected (Data 2) and delta -1, the rule set is asked to move rule 2 one
// place up; the refill then shows the new order and renumbers the rows.
void TOptionsForm::MoveSelectedRule(int delta) {
  SyncRuleEnabledFlags();
  const classlib::TListItem* item = ListViewAdvancedRules.Selected();
  if (item == nullptr || item->Data < 0 ||
      static_cast<std::size_t>(item->Data) >= capture_blob_.getRuleSet().getRuleCount()) {
    Beep();
    return;
  }
  capture_blob_.getRuleSet().moveRule(static_cast<std::size_t>(item->Data), delta);
  FillAdvancedRulesList();
}

}  // namespace mainwindow
