// TOptionsForm, the options dialog, as a form model. Every option of the program is one of
// its controls (generated from the option table), read at the moment of use; its property
// saver keeps them in the settings storage's section "OptionsForm.rsPropSaver1", with the
// capture blob's format rules as the user property "CustomAdvancedRules". The tree of page
// names and the page control are bound by the options tree connector. The dialog's handlers
// that act on the main window come with the main window. As a form it is shown modally by
// the main window; its view builds the controls from the components. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/settings/option_controls.h"
#include "platform/classlib/app_auto_run.h"
#include "platform/classlib/button.h"
#include "platform/classlib/form.h"
#include "platform/classlib/form_placement.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/memo_line_sink.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/options_tree_connector.h"
#include "platform/classlib/rs_prop_saver.h"
#include "platform/classlib/tree_view.h"

namespace capture {
class BlobRule;
class KvClipBlob;
}

namespace mainwindow {

class TAdvancedRuleForm;

class TOptionsForm : public TOptionsFormControls, public classlib::TForm {
 private:
  classlib::TComponents components_;
  capture::KvClipBlob& capture_blob_;
  TAdvancedRuleForm* rule_editor_ = nullptr;
  std::function<void()> beep_;
  classlib::TacAppAutoRun* auto_run_ = nullptr;
  std::function<void(const std::string&)> report_auto_run_error_;

 public:
  // The storage is the main window's; the capture blob's rule set is the rules the dialog
  // keeps. Both, and the views when given, must outlive the dialog.
  TOptionsForm(classlib::TrsStorage& storage, capture::KvClipBlob& capture_blob,
               classlib::TViewFactory* views = nullptr,
               classlib::MessageLoop& loop = classlib::MainLoop());
  // Runs OnDestroy before any control goes.
  ~TOptionsForm() override;
  // Those that point at the dialog's controls (the main window's log echoes into its log
  // page) let go here.
  std::function<void()> OnDestroy;
  TOptionsForm(const TOptionsForm&) = delete;
  TOptionsForm& operator=(const TOptionsForm&) = delete;

  // The buttons at the bottom: "Accept" and "Cancel" (also Escape) end the modal show.
  void ButtonOkClick();
  void ButtonCancelClick();
  // The dialog's content for its view: every control by name, in creation order.
  const classlib::TComponents* ContentPart() override { return &components_; }

  classlib::TTreeView OptionTreeTreeView{"OptionTreeTreeView"};
  classlib::TFhOptionsTree_Connector FhOptionsTree_Connector1;
  classlib::TrsPropSaver rsPropSaver1;
  // Shown, not saved: the statistics, the database and temporary folders, the front window's
  // facts, the box around the extended formats, the default font of the main window's texts
  // (internal) and the operations log.
  classlib::TMemo MemoStats{"MemoStats", {}};
  classlib::TControl LabelDatabaseLocation{"LabelDatabaseLocation"};
  classlib::TControl LabelTempDir{"LabelTempDir"};
  classlib::TMemo MemoLastAppInfo{"MemoLastAppInfo", {}};
  classlib::TControl GroupBoxExtendedFormats{"GroupBoxExtendedFormats"};
  classlib::TFontButton EditDefaultFont{"EditDefaultFont", TFont{}};
  // The hint of the page a tree entry without a page of its own shows.
  classlib::TLabel LabelBlankParentPage{"LabelBlankParentPage"};
  // The operations log as it is written, read-only; the log writes through RichEditLogEcho.
  classlib::TMemo RichEditLog{"RichEditLog", {}};
  classlib::TMemoLineSink RichEditLogEcho{RichEditLog};

  // --- The format rules list and its commands (options_form_rules.cpp) ---------------------
  // The capture blob's rules, one row each, checked when enabled.
  classlib::TListView ListViewAdvancedRules{
      "ListViewAdvancedRules",
      {{"Apps", 0}, {"Formats", 100}, {"MinSize", 65}, {"MaxSize", 65}, {"Action", 70}}};
  classlib::TMenu PopupMenuAdvancedRules{"PopupMenuAdvancedRules", ""};
  // The rule editor and the desktop's beep, from the main window; the editor must outlive the
  // dialog. Until then the commands only beep.
  void SetRuleEditor(TAdvancedRuleForm& editor, std::function<void()> beep);
  void FillAdvancedRulesList();
  void SyncRuleEnabledFlags();
  // The selected row's rule; null, after a beep, when none is selected or it has no rule.
  capture::BlobRule* GetSelectedRule();
  void ItemAddRuleClick();
  void ItemEditRuleClick();
  void ItemDeleteRuleClick();
  void MoveSelectedRule(int delta);

  // --- Starting with the login (options_form_auto_run.cpp) -----------------------------------
  // From the main window once it is initialised: the entry follows "Start automatically when
  // you log in" now and at each change of the box; a failure's text goes to `report`. Both
  // must outlive the dialog.
  void SetAutoRunComponent(classlib::TacAppAutoRun& auto_run,
                           std::function<void(const std::string&)> report);
  void CheckBoxStartWithWindowsClick();

  // --- The dialog's command buttons (options_form_buttons.cpp) -------------------------------
  // Placed on their pages here; what a click does acts on the main window, which sets each
  // OnClick. "Apply" and "&Help" are hidden.
  classlib::TButton ButtonApply{"ButtonApply"};
  classlib::TButton ButtonHelp{"ButtonHelp"};
  classlib::TButton OpenBackupFolderButton{"OpenBackupFolderButton"};
  classlib::TButton DoNowBackupButton{"DoNowBackupButton"};
  classlib::TButton DoNowRecycleAgedButton{"DoNowRecycleAgedButton"};
  classlib::TButton DoNowMoveClipsOldButton{"DoNowMoveClipsOldButton"};
  classlib::TButton ButtonOldRecycleNow{"ButtonOldRecycleNow"};
  classlib::TButton ButtonRestoreBackup{"ButtonRestoreBackup"};
  classlib::TButton ButtonRepair{"ButtonRepair"};
  classlib::TButton ButtonExportDatabase{"ButtonExportDatabase"};
  classlib::TButton ButtonPreviewSound{"ButtonPreviewSound"};
  classlib::TButton ButtonBrowseSoundFile{"ButtonBrowseSoundFile"};
  classlib::TButton ButtonPreviewSound_Utility{"ButtonPreviewSound_Utility"};
  classlib::TButton ButtonBrowsePath_UtilitySound{"ButtonBrowsePath_UtilitySound"};
  classlib::TButton ButtonSpellOptions{"ButtonSpellOptions"};
  classlib::TButton CustomDateButton{"CustomDateButton"};
  classlib::TButton CustomDateHelpButton{"CustomDateHelpButton"};
  classlib::TButton ButtonBrowseImageDir{"ButtonBrowseImageDir"};

  // --- Controls that only make sense with another option (options_form_dependents.cpp) -------
  // The send-key delay and replacing the clipboard's text apply only to an automatic copy.
  void CheckBoxAutoCopyClick();
  // The capture sound and its file apply only while the clipboard is monitored.
  void CheckBoxMonitorClipboardClick();

  // "CustomAdvancedRules": the rule set's text; nothing for any other name.
  std::optional<classlib::TPropertyValue> rsPropSaver1GetUserProperty(const std::string& name);
  // "CustomAdvancedRules": replaces the rule set by the stored text's rules; any other name,
  // or a stored value that does not decode, changes nothing.
  void rsPropSaver1SetUserProperty(const std::string& name, std::string_view stored);

  // Every component of the dialog by name.
  const classlib::TComponents& Components() const { return components_; }
  // The sheet of the name; null for none.
  classlib::TTabSheet* FindSheet(std::string_view name) const;

 private:
  void PlaceControls();
  void PlaceDisplayControls();
  void PlaceButtons();
  void SetupRuleList();
  void Beep() {
    if (beep_) beep_();
  }
  void BuildPageTree();
};

}  // namespace mainwindow
