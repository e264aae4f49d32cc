/*
 * Assembles the options dialog from the option and sheet tables and connects it to its storage.
 * The constructor first collects the components, because the placing steps find controls, pages
 * and group boxes by name in that one collection, which the property saver and the view are also
 * given. The page tree is built next, and the connector then receives the finished tree and page
 * control. The format rules live in the capture blob rather than in a control, so they pass to and
 * from the saver through two user-property handlers.
 */
#include "options_form.h"

#include <map>
#include <utility>

#include "capture/clip_blob.h"
#include "mainwindow/settings/option_table.h"
#include "platform/classlib/ini_value.h"

namespace mainwindow {
namespace {

// Both handlers compare against this name, so it must match the user property's entry in the
// saver's list; otherwise the rules would be neither written nor read.
constexpr char kCustomAdvancedRules[] = "CustomAdvancedRules";

}  // namespace

// components_ is declared before rsPropSaver1 and so exists when the saver receives it, but it is
// filled only in the body.
TOptionsForm::TOptionsForm(classlib::TrsStorage& storage, capture::KvClipBlob& capture_blob,
                           classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("OptionsForm", views, loop),
      capture_blob_(capture_blob),
      rsPropSaver1(storage, std::string(kOptionsSection), components_, OptionsSaverProperties()) {
  SetCaption("Options");
  // Client area 676 x 512 inside a 3-pixel dialog border and a 23-pixel caption.
  Placement = classlib::TFormPlacement{0, 0, 682, 541, classlib::wsNormal};
  // The starting width is also the minimum, while the height can shrink from 541 to 500.
  MinWidth = 682;
  MinHeight = 500;
  // Must precede PlaceControls, which skips any row whose name it cannot find here.
  AddTo(components_);
  components_.Add(OptionTreeTreeView);
  components_.Add(FhOptionsTree_Connector1);
  PlaceControls();
  PlaceDisplayControls();
  PlaceButtons();
  SetupRuleList();
  BuildPageTree();

  rsPropSaver1.SetPlacement(Placement, classlib::ppPosition | classlib::ppSize | classlib::ppState);
  rsPropSaver1.OnGetUserProperty = [this](const std::string& name) { return rsPropSaver1GetUserProperty(name); };
  rsPropSaver1.OnSetUserProperty = [this](const std::string& name, std::string_view stored) {
    rsPropSaver1SetUserProperty(name, stored);
  };

  OptionTreePageControl.SetActivePage(&TabSheetMain);
  FhOptionsTree_Connector1.SetNodeMissingMode(classlib::tnmMissingNodeTabsheet);
  FhOptionsTree_Connector1.SetMissingNodeTabSheet(&TabSheetDefaultMissingNodePage);
  FhOptionsTree_Connector1.SetExtTreeView(&OptionTreeTreeView);
  FhOptionsTree_Connector1.SetExtPageControl(&OptionTreePageControl);
}

TOptionsForm::~TOptionsForm() {
  if (OnDestroy) OnDestroy();
}

void TOptionsForm::ButtonOkClick() {
  // Set before Hide, so the result is in place when the modal show ends.
  ModalResult = classlib::mrOk;
  Hide();
}

void TOptionsForm::ButtonCancelClick() {
  ModalResult = classlib::mrCancel;
  Hide();
}

classlib::TTabSheet* TOptionsForm::FindSheet(std::string_view name) const {
  for (classlib::TTabSheet* sheet : OptionTreePageControl.Pages()) {
    if (sheet->Name() == name) return sheet;
  }
  return nullptr;
}

void TOptionsForm::PlaceControls() {
  for (const OptionRow& row : OptionRows()) {
    auto* control = dynamic_cast<classlib::TControl*>(components_.FindComponent(row.name));
    if (control == nullptr) continue;  // phantoms and the user property
    // The group wins over the page: a row naming both is parented to the group box. Only the name
    // lookup matters here, so a row may come before its container's row.
    classlib::TComponent* container = components_.FindComponent(row.group.empty() ? row.page : row.group);
    control->SetParent(dynamic_cast<classlib::TControl*>(container));
    control->SetCaption(std::string(row.caption));
    if (!row.beside.empty()) {
      control->SetBeside(dynamic_cast<classlib::TControl*>(components_.FindComponent(row.beside)));
    }
    if (row.flags & kHidden) control->SetVisible(false);
    if (row.flags & kDisabled) control->SetEnabled(false);
  }
}

void TOptionsForm::PlaceDisplayControls() {
  // These controls have no option row, so they get their parent here and join the components by
  // hand.
  const std::pair<classlib::TControl*, classlib::TControl*> places[] = {
      {&MemoStats, &TabSheetStats},
      {&LabelDatabaseLocation, &TabSheetBackups},
      {&LabelTempDir, &TabSheetTweaks},
      {&MemoLastAppInfo, &TabSheetApplications},
      {&GroupBoxExtendedFormats, &TabSheetCaptureGeneral},
      {&EditDefaultFont, &TabSheetInternal},
      {&RichEditLog, &TabSheetLog},
      {&LabelBlankParentPage, &TabSheetDefaultMissingNodePage},
  };
  for (const auto& [control, sheet] : places) {
    control->SetParent(sheet);
    components_.Add(*control);
  }
  LabelTempDir.SetCaption("Set at runtime");
  LabelBlankParentPage.SetCaption("Choose one of the sub-pages on the left for specific options..");
  EditDefaultFont.SetVisible(false);
  // Written by the program for the user to read.
  MemoStats.ReadOnly = true;
  MemoLastAppInfo.ReadOnly = true;
  RichEditLog.ReadOnly = true;
  // A rich edit wraps its lines, so a log line reads whole without scrolling sideways.
  RichEditLog.WordWrap = true;
  RichEditLog.FollowEnd = true;
}

void TOptionsForm::BuildPageTree() {
  std::map<std::string_view, classlib::TTreeNode*> parents;
  for (const OptionSheetRow& sheet : OptionSheetRows()) {
    if (!sheet.in_tree) continue;
    if (sheet.tree_parent.empty()) {
      OptionTreeTreeView.Add(std::string(sheet.caption));
      continue;
    }
    // The reference is to the map's own slot, null at a parent's first use. Of two sheets under
    // one parent, the first creates the parent node and stores it through the reference, and the
    // second only adds its child.
    classlib::TTreeNode*& parent = parents[sheet.tree_parent];
    if (parent == nullptr) parent = &OptionTreeTreeView.Add(std::string(sheet.tree_parent));
    OptionTreeTreeView.AddChild(*parent, std::string(sheet.caption));
  }
}

std::optional<classlib::TPropertyValue> TOptionsForm::rsPropSaver1GetUserProperty(const std::string& name) {
  if (name != kCustomAdvancedRules) return std::nullopt;
  return capture_blob_.getRuleSet().saveToString();
}

void TOptionsForm::rsPropSaver1SetUserProperty(const std::string& name, std::string_view stored) {
  if (name != kCustomAdvancedRules) return;
  const std::optional<std::string> text = classlib::DecodeIniText(stored);
  // Only a failed decode keeps the current rules; a decoded empty text is still loaded.
  if (text) capture_blob_.getRuleSet().loadFromString(capture_blob_, *text);
}

}  // namespace mainwindow
