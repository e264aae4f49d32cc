/*
 * Moves a format rule between a BlobRule and the dialog's controls. The opener calls
 * ResetForNewRule or LoadRule before the show and StoreRule after an accepted one; the buttons
 * only set the modal result and hide the form, so cancelling leaves the rule untouched. The
 * formats popup is refilled from the capture blob at each click and its items append to the
 * formats edit.
 */
#include "mainwindow/settings/advanced_rule_form.h"

#include "capture/clip_blob.h"
#include "platform/classlib/accelerators.h"
#include "util/kv_split.h"
#include "util/kv_text.h"

namespace mainwindow {

TAdvancedRuleForm::TAdvancedRuleForm(const capture::KvClipBlob& capture_blob,
                                     classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : classlib::TForm("AdvancedRuleForm", views, loop), capture_blob_(capture_blob) {
  SetCaption("Advanced Clipboard Format Rule");
  Placement.Width = 470;
  Placement.Height = 520;
  EditApplications.SetCaption("Application(s): ");
  LabelApplicationsHelp.SetCaption(
      "Specify a comma separated list of applications that this rule covers. Application names "
      "should be lowercase and include the extension but not the directory.  Example: "
      "notepad.exe, wordpad.exe.  Leave blank to cover all applications.");
  EditFormats.SetCaption("Clipboard Format(s)");
  ButtonShowFormats.SetCaption("...");
  ButtonShowFormats.OnClick = [this](classlib::TComponent&) { ButtonShowFormatsClick(); };
  // The same menu object is refilled by the click handler, so the button needs no new link after a
  // rebuild.
  ButtonShowFormats.DropdownMenu = &PopupMenuFormats;
  ButtonShowFormats.SetBeside(&EditFormats);
  LabelFormatsHelp.SetCaption(
      "Specify a comma separated list of clipboard format names that this rule covers.  "
      "Example: CF_TEXT, CF_UNICODETEXT.  Leave blank to cover all formats.");
  NumberEditMinSize.SetCaption("Min Size");
  LabelMinSizeHelp.SetCaption(
      "The format data chunk must be at least this big (IN BYTES) to be governed by this rule.  "
      "Use 0 for no minimum size test.");
  NumberEditMaxSize.SetCaption("Max Size");
  LabelMaxSizeHelp.SetCaption(
      "The format data chunk must be less than this size (IN BYTES) to be governed by this "
      "rule. Use 0 for no maximum size test.");
  ComboBoxRuleAction.SetCaption("Rule Action:");
  LabelActionHelp.SetCaption(
      "The action to apply to a clipboard format that meets the conditions specified above for "
      "this rule.  Remember rules are evaluated from top to bottom and if no rule matches, the "
      "default action is applied.");
  ButtonAccept.SetCaption("&OK");
  ButtonAccept.Default = true;
  ButtonAccept.OnClick = [this](classlib::TComponent&) {
    // Set before hiding, so the result is already in place when the form closes.
    ModalResult = classlib::mrOk;
    Hide();
  };
  BitBtn1.SetCaption("Cancel");
  BitBtn1.Cancel = true;
  BitBtn1.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrCancel;
    Hide();
  };
  ButtonHelp.SetCaption("&Help");
  ButtonHelp.SetVisible(false);
  // The dialog's own "&OK" (the default button) and "Cancel" end it; a view adds no others.
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &EditApplications, &LabelApplicationsHelp, &EditFormats, &ButtonShowFormats,
           &LabelFormatsHelp, &NumberEditMinSize, &LabelMinSizeHelp, &NumberEditMaxSize,
           &LabelMaxSizeHelp, &ComboBoxRuleAction, &LabelActionHelp, &ButtonAccept, &BitBtn1,
           &ButtonHelp}) {
    // ContentPart hands out this list, so a new control has to be added here as well as declared.
    // The popup menu is not in it; it hangs on its button.
    components_.Add(*part);
  }
}

void TAdvancedRuleForm::ResetForNewRule() {
  EditApplications.SetText("");
  EditFormats.SetText("");
  NumberEditMinSize.SetValue(0);
  NumberEditMaxSize.SetValue(0);
  // The action code doubles as the item index here, in LoadRule and in StoreRule, so the order of
  // the combo box's lines must follow the codes.
  ComboBoxRuleAction.SetItemIndex(capture::kBlobRuleStore);
}

void TAdvancedRuleForm::LoadRule(const capture::BlobRule& rule) {
  EditApplications.SetText(rule.getAppsString());
  EditFormats.SetText(rule.getFormatsString());
  NumberEditMinSize.SetValue(rule.getSizeMin());
  NumberEditMaxSize.SetValue(rule.getSizeMax());
  // A hand-edited code the list does not offer shows no choice, and storing keeps it.
  if (!ComboBoxRuleAction.SetItemIndex(rule.getAction())) ComboBoxRuleAction.SetItemIndex(-1);
}

// With no item selected the rule's present action is read and written back; otherwise the item
// index becomes the action, so the second line, "Reject the format", is stored as 1. The size
// edits are set up for 0 to 0xFFFFFFFF, which is what the 32-bit casts can hold.
void TAdvancedRuleForm::StoreRule(const capture::KvClipBlob& blob, capture::BlobRule& rule) const {
  const int item = ComboBoxRuleAction.ItemIndex();
  const std::int8_t action = item < 0 ? rule.getAction() : static_cast<std::int8_t>(item);
  rule.setValues(blob, EditApplications.Text(), EditFormats.Text(),
                 static_cast<std::uint32_t>(NumberEditMinSize.Value()),
                 static_cast<std::uint32_t>(NumberEditMaxSize.Value()), action);
}

void TAdvancedRuleForm::ButtonShowFormatsClick() {
  // A local copy, because the split below takes one piece off it at each pass until nothing is
  // left.
  std::string names = capture_blob_.getKnownFormatNames();
  while (!PopupMenuFormats.Items().empty()) PopupMenuFormats.RemoveAt(0);
  std::string piece;
  int number = 0;
  while (KV_SplitAtString(names, piece, ",")) {
    // Empty pieces, as between two adjacent commas, get neither an item nor a number.
    if (piece.empty()) continue;
    classlib::TMenuItem& item =
        PopupMenuFormats.Add("formatItem" + std::to_string(++number), piece);
    // The handler keeps a reference to its own item, so the menu must not relocate items as more
    // are added. The caption is read at the click.
    item.OnClick = [this, &item] { formatItemClick(item); };
  }
}

void TAdvancedRuleForm::formatItemClick(const classlib::TMenuItem& sender) {
  // A caption may carry accelerator marks, which are not part of the format name the rule needs.
  const std::string name = classlib::StripAccelerators(sender.Caption());
  std::string text = EditFormats.Text();
  KV_Trim(text);
  // Adds a separator only where one is missing: "CF_TEXT" becomes "CF_TEXT, " before the name is
  // appended, "CF_TEXT," stays as it is, and an empty list gets the name alone.
  if (!text.empty() && text.back() != ',') text += ", ";
  EditFormats.SetText(text + name);
}

}  // namespace mainwindow
