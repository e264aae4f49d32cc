// TMainForm's side of the formatting dialog: the dialog made at its first use, its host, the
// preset scan with the dialog's "&Presets" menu, applying a preset to a text or the memo, and
// the presets as the quick-paste menu offers them.
#include "actions/strftime_date.h"
#include "actions/text_placeholders.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "mainwindow/settings/settings_file.h"
#include "platform/classlib/exception.h"

namespace mainwindow {
namespace {

// BuildFormattingPresetMenus resolves this name with MakeConfigPath, so presets are looked for
// below the configuration folder.
constexpr const char* kPresetFolder = "PresetFormats";
constexpr const char* kPresetPattern = "*.preset.format";

}  // namespace

bool TMainFormFormattingHost::GetInitialized() const { return main_.GetInitialized(); }

void TMainFormFormattingHost::Beep() { main_.Platform().Beep(); }

std::string TMainFormFormattingHost::GetConfigFolder() const { return main_.ConfigDirectory(); }

std::string TMainFormFormattingHost::GetAppDirectory() const { return main_.AppDirectory(); }

std::string TMainFormFormattingHost::GetCustomDateText() const {
  // Without an options form the format is "%c", the strftime conversion for the locale's usual
  // date and time.
  const std::string format = main_.options_ != nullptr ? main_.options_->CustomDateEdit.Text() : "%c";
  return actions::GetCustomDateText(format);
}

void TMainFormFormattingHost::BuildFormattingPresetMenus() { main_.BuildFormattingPresetMenus(); }

void TMainFormFormattingHost::ShowHelp() { main_.HelpItemClick(); }

std::optional<std::string> TMainFormFormattingHost::ChooseFile(const desktop::FileDialogRequest& request) {
  return main_.RunFileDialog(request);
}

// Makes the dialog and its two helpers at the first call and returns the same dialog afterwards.
// The saver is a separate step with its own test: a first call made before savers_ exists leaves
// it out, and a later call adds it without building the dialog again.
formatting::TFormattingForm& TMainForm::FormattingForm() {
  if (!formatting_form_) {
    // The host comes first because the dialog is constructed on a reference to it.
    formatting_host_ = std::make_unique<TMainFormFormattingHost>(*this);
    formatting_form_ = std::make_unique<formatting::TFormattingForm>(*formatting_host_, platform_.Views(), Loop());
    // This dereferences formatting_form_, so it can only follow the assignment above. It lists
    // whatever the last preset scan found, which is nothing before the first scan.
    FillFormattingPresetMenu();
    quick_paste_presets_ = std::make_unique<TMainFormQuickPasteFormatting>(*this);
    QuickPasteFormatting = quick_paste_presets_.get();
  }
  // The settings file's copy joins the savers once they exist; settings read already are
  // taken over at once.
  if (!formatting_saver_ && savers_) {
    formatting_saver_ = formatting_form_->MakePropSaver(rsStorage);
    formatting_form_->LoadThrough(*formatting_saver_);
    savers_->SetFormattingSaver(formatting_saver_.get());
  }
  return *formatting_form_;
}

// Shows the dialog on the text and replaces it only when the dialog closes with mrOk; after any
// other result the caller's text is unchanged.
bool TMainForm::ExecuteFormattingOnText(std::string& text) {
  formatting::TFormattingForm& form = FormattingForm();
  if (form.ExecuteOnText(text) != classlib::mrOk) return false;
  text = form.GetResultText();
  return true;
}

// Scans the preset folder again, then renews what depends on the scan: the dialog's menu, the case
// menu and the hotkeys. The pattern and folder must be set before findFiles runs.
void TMainForm::BuildFormattingPresetMenus() {
  FormattingPresetScan.setSearchPattern(kPresetPattern, false, true);
  FormattingPresetScan.setSearchFolder(MakeConfigPath(kPresetFolder));
  FormattingPresetScan.findFiles(true);
  if (formatting_form_) {
    FillFormattingPresetMenu();
  } else {
    // Making the dialog fills its preset menu from the scan just done, so this branch needs no
    // fill of its own.
    FormattingForm();
  }
  FillModifyFormatCaseMenu();
  // A preset's hotkey lives in its file: the scan may have found new ones.
  UpdateHotkeys();
}

// Rebuilds the "&Presets" menu from the last scan. Items remember a scan index and look up the
// path only when clicked, so the menu has to be refilled after each scan or an item could load
// another preset.
void TMainForm::FillFormattingPresetMenu() {
  classlib::TMenuItem& menu = *formatting_form_->PresetsMenu;
  while (!menu.Items().empty()) menu.RemoveAt(0);
  for (int i = 0; i < FormattingPresetScan.getEntryCount(); ++i) {
    const ConfigEntry& entry = FormattingPresetScan.getEntry(i);
    // A skipped duplicate still uses up its number: if entry 1 of three is a duplicate, the items
    // are PresetItem0 and PresetItem2, with Tags 0 and 2.
    if (entry.isDuplicateName()) continue;
    classlib::TMenuItem& item = menu.Add("PresetItem" + std::to_string(i), entry.getDisplayName(), [this, i] {
      // A preset chosen in the dialog formats the dialog's own text.
      formatting::TFormattingForm& form = *formatting_form_;
      form.LoadPreset(FormattingPresetScan.getEntry(i).getFilePath());
      form.RefreshDialog(false);
    });
    item.Tag = i;
  }
  menu.Add("PresetsSeparator", "-");
  menu.Add("SaveSettingsItem", "&Save As..", [this] { formatting_form_->SaveSettingsItemClick(); });
}

// Formats the given text, or the memo when text is null. The result says whether the preset ran
// without an exception, not whether anything changed: a cancelled dialog or a stopped run also
// returns true.
bool TMainForm::ApplyFormattingPreset(const std::string& preset_path, std::string* text) {
  Trace("TMainForm::ApplyFormattingPreset " + preset_path);
  formatting::TFormattingForm& form = FormattingForm();
  try {
    form.LoadPreset(preset_path);
    // A showing dialog takes the preset over and shows its result there.
    if (form.Visible()) {
      bool stopped = false;
      form.UpdatePreview(true, stopped);
      return true;
    }
    // Only the memo goes through the dialog for a preview; a text passed by a caller, as from the
    // quick-paste menu, is formatted without it.
    if (text == nullptr && options_ != nullptr && options_->CheckBoxPreviewFormatting.Checked()) {
      std::string memo = ClipPanel.MemoRichEdit.Text();
      if (ExecuteFormattingOnText(memo)) ClipPanel.MemoRichEdit.SetText(memo);
      return true;
    }
    // The dialog is not showing here and only does the work: it gets the source text, computes the
    // preview at once, and its result is read back below.
    form.SetOriginalText(text != nullptr ? *text : ClipPanel.MemoRichEdit.Text());
    bool stopped = false;
    form.UpdatePreview(true, stopped);
    // A stopped run has no result to take over, so the text or memo keeps its old content.
    if (stopped) return true;
    if (text != nullptr) {
      *text = form.GetResultText();
    } else {
      ClipPanel.MemoRichEdit.SetText(form.GetResultText());
    }
    return true;
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX64: " + std::string(error.what()), true, false, false);
    return false;
  } catch (const std::exception&) {
    ShowStatusMessageError("Error applying the formatting preset.", false, false, false);
    return false;
  }
}

// Duplicates are marked here, not dropped as in the dialog's menu, so that a preset's position in
// this list equals its scan index, which RunFormattingPresetByIndex expects.
std::vector<TQuickPasteFormatting::Preset> TMainFormQuickPasteFormatting::PresetEntries() {
  const KvConfigManager<>& scan = main_.FormattingPresets();
  std::vector<Preset> presets;
  for (int i = 0; i < scan.getEntryCount(); ++i) {
    const ConfigEntry& entry = scan.getEntry(i);
    presets.push_back({entry.getDisplayName(), entry.isDuplicateName()});
  }
  return presets;
}

bool TMainFormQuickPasteFormatting::RunFormattingPresetByIndex(int position, std::string& text) {
  return main_.RunFormattingPresetByIndex(position, text);
}

int TMainFormQuickPasteFormatting::ExecuteOnText(std::string& text) {
  return main_.ExecuteFormattingOnText(text) ? classlib::mrOk : classlib::mrCancel;
}

// A negative position means no preset: the text stays as it is and the call succeeds. A position
// past the last entry fails, so with three presets 0 to 2 are valid and 3 returns false.
bool TMainForm::RunFormattingPresetByIndex(int position, std::string& text) {
  if (position < 0) return true;
  if (position >= FormattingPresetScan.getEntryCount()) return false;
  return ApplyFormattingPreset(FormattingPresetScan.getEntry(position).getFilePath(), &text);
}

}  // namespace mainwindow
