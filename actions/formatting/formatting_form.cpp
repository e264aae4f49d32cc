/*
 * Builds the dialog that edits formatting options and shows their effect in a preview.
 * ExecuteOnText stores the text and shows the form modally; from then on, option changes go
 * through OptionsChange and RefreshDialog to UpdatePreview, which runs the pipeline on a fresh
 * copy of the stored text. That text is held in three forms: as given in source_text_, with even
 * line breaks in working_text_, and formatted in result_text_. The handlers ignore events until
 * the host reports itself initialised, and OptionsChange also while loading_ is set.
 */
#include "actions/formatting/formatting_form.h"

#include "actions/formatting/format_lines.h"
#include "actions/strftime_date.h"
#include "platform/classlib/ini_value.h"
#include "platform/desktop/message_box.h"

namespace formatting {
namespace {

constexpr const char* kFixedFontName = "Fixedsys";

}  // namespace

TFormattingForm::TFormattingForm(TFormattingHost& host, classlib::TViewFactory* views,
                                 classlib::MessageLoop& loop)
    : classlib::TForm("FormattingForm", views, loop), TimerToolKiller(loop), host_(host) {
  SetCaption("Modify Format/Case");
  Placement.Width = 900;
  Placement.Height = 640;
  MinWidth = 640;
  MinHeight = 480;
  BuildLayout();
  BuildMenu();
  BuildUserTools();
  // Has to come after BuildLayout, which fills the components_ list that BindEvents walks; with an
  // empty list the ordinary option controls would get no handlers.
  BindEvents();
  // The timer is kept off while its interval and handler are set, and the constructor does not
  // start it.
  TimerToolKiller.SetEnabled(false);
  TimerToolKiller.SetInterval(60'000);
  TimerToolKiller.SetOnTimer([this] { TimerToolKillerTimer(); });
  OnShow = [this] { FormShow(); };
  PreviewRichEdit.FontName = created_font_name_;
  // No click has run ApplyPreviewLook yet, so this call brings the preview in line with the
  // initial state of the two look boxes.
  ApplyPreviewLook();
}

TFormattingForm::~TFormattingForm() = default;

// Plain concatenation: no separator is added, so the host's folder has to end with one.
std::string TFormattingForm::MakeConfigPath(const std::string& name) const {
  return host_.GetConfigFolder() + name;
}

// Here too the host's directory must bring its own trailing separator, while the returned path
// ends without one.
std::string TFormattingForm::GetToolsDirectory() const { return host_.GetAppDirectory() + "Tools"; }

// PresetsMenu and UserToolsMenu keep the addresses of items that MainMenu.Add returned, so those
// items must neither move nor be destroyed while the pointers are in use.
void TFormattingForm::BuildMenu() {
  PresetsMenu = &MainMenu.Add("PresetsMenu", "&Presets");
  PresetsMenu->Add("PresetsSeparator", "-");
  PresetsMenu->Add("SaveSettingsItem", "&Save As..", [this] { SaveSettingsItemClick(); });
  UserToolsMenu = &MainMenu.Add("UserToolsMenu", "&User Tools");
  UserToolsMenu->Add("ConfigureUserToolsItem", "&Configure User Tools..",
                     [this] { ConfigureUserToolsItemClick(); });
  classlib::TMenuItem& help = MainMenu.Add("HelpMenu", "&Help");
  help.Add("ModifyFormatDialogHelp1", "&Modify/Format Dialog Help", [this] { host_.ShowHelp(); });
}

// Works from one table that pairs each control with its parent and caption. The table is walked
// twice, once to attach the controls and once to register them, so a new control needs just one
// row to get both.
void TFormattingForm::BuildLayout() {
  // Holds a reference, not a copy, because the controls are members of the form; the table itself
  // can go when the method returns.
  struct Place {
    classlib::TControl& control;
    classlib::TControl* parent;
    const char* caption;
  };
  // A box stands before the controls inside it, so it has its own parent before it takes children.
  // PanelPreview has a null parent, which keeps the preview and the Accept and Cancel buttons off
  // the option pages.
  const Place places[] = {
      {LabelIntroduction, &TabSheetIntroduction,
       "Choose the formatting steps on the pages at the left; the preview below shows the result. "
       "Save the settings as a preset to run them again from the menus or a hotkey."},
      {LabelBlankPage, &TabSheetBlank, "Choose one of the sub-pages on the left for specific options.."},
      {AddStuffCheckGroupBox, &TabSheetAddStuff, "Add to Lines"},
      {AddPrefixEdit, &AddStuffCheckGroupBox, "Prefix:"},
      {AddSuffixEdit, &AddStuffCheckGroupBox, "Suffix:"},
      {CheckBoxAddToBlanks, &AddStuffCheckGroupBox, "Also add to empty lines"},
      {acCheckGroupBoxAddEntire, &TabSheetAddStuff, "Add to Entire Text"},
      {LabeledEditEntirePrefix, &acCheckGroupBoxAddEntire, "Prefix:"},
      {LabeledEditEntireSuffix, &acCheckGroupBoxAddEntire, "Suffix:"},
      {AddDateCheckGroupBox, &TabSheetAddStuff, "Add date/time stamp text "},
      {AddDateFormatEdit, &AddDateCheckGroupBox, "Format:"},
      {SpeedButtonDateHellp, &AddDateCheckGroupBox, "?"},
      {ComboBoxAddDateType, &AddDateCheckGroupBox, "Where:"},
      {ReplacementCheckGroupBox, &TabSheetFindReplace, "Find and Replace"},
      {FindEdit, &ReplacementCheckGroupBox, "Find:"},
      {RepEdit, &ReplacementCheckGroupBox, "Replace:"},
      {CheckBoxSearchCaseInsensitive, &ReplacementCheckGroupBox, "Case Insensitive"},
      {CheckBoxSearchRegEx, &ReplacementCheckGroupBox, "Regular Expr."},
      {ReplacementCheckGroupBox2, &TabSheetFindReplace, "Find and Replace"},
      {FindEdit2, &ReplacementCheckGroupBox2, "Find:"},
      {RepEdit2, &ReplacementCheckGroupBox2, "Replace:"},
      {CheckBoxSearchCaseInsensitive2, &ReplacementCheckGroupBox2, "Case Insensitive"},
      {CheckBoxSearchRegEx2, &ReplacementCheckGroupBox2, "Regular Expr."},
      {ReplacementCheckGroupBox3, &TabSheetFindReplace, "Find and Replace"},
      {FindEdit3, &ReplacementCheckGroupBox3, "Find:"},
      {RepEdit3, &ReplacementCheckGroupBox3, "Replace:"},
      {CheckBoxSearchCaseInsensitive3, &ReplacementCheckGroupBox3, "Case Insensitive"},
      {CheckBoxSearchRegEx3, &ReplacementCheckGroupBox3, "Regular Expr."},
      {ReplacementCheckGroupBox4, &TabSheetFindReplace, "Find and Replace"},
      {FindEdit4, &ReplacementCheckGroupBox4, "Find:"},
      {RepEdit4, &ReplacementCheckGroupBox4, "Replace:"},
      {CheckBoxSearchCaseInsensitive4, &ReplacementCheckGroupBox4, "Case Insensitive"},
      {CheckBoxSearchRegEx4, &ReplacementCheckGroupBox4, "Regular Expr."},
      {CheckBoxRegexPerLine, &TabSheetFindReplace, "Limit regular expression searches to single lines"},
      {ChangeCaseCheckGroupBox, &TabSheetTransform, "Change Case"},
      {RadioButtonUppercase, &ChangeCaseCheckGroupBox, "UPPERCASE"},
      {RadioButtonLowercase, &ChangeCaseCheckGroupBox, "lowercase"},
      {RadioButtonSentenceCase, &ChangeCaseCheckGroupBox, "Sentence case"},
      {RadioButtonTitleCase, &ChangeCaseCheckGroupBox, "Title Case"},
      {RadioButtonInvertCase, &ChangeCaseCheckGroupBox, "iNVERT cASE"},
      {CheckBoxNewlineSentences, &ChangeCaseCheckGroupBox, "Newlines separate"},
      {acCheckGroupBoxSortAndPrune, &TabSheetTransform, "Line Sort and Prune"},
      {ComboBoxSortLines, &acCheckGroupBoxSortAndPrune, "Sorting/Order:"},
      {CheckBoxSortCaseInsensitive, &acCheckGroupBoxSortAndPrune, "Case insensitive"},
      {CheckBoxSortRemoveDuplicates, &acCheckGroupBoxSortAndPrune, "Remove Duplicates"},
      {StripperCheckGroupBox, &TabSheetTrimWrap, "Line Stripping and Replacement"},
      {CheckGroupBoxTrimLeft, &StripperCheckGroupBox, "Trim Left"},
      {TrimLeftCountEdit, &CheckGroupBoxTrimLeft, "Characters:"},
      {CheckGroupBoxTrimRight, &StripperCheckGroupBox, "Trim Right"},
      {TrimRightCountEdit, &CheckGroupBoxTrimRight, "Characters:"},
      {acCheckGroupBoxStripEverythingBefore, &StripperCheckGroupBox, "Strip Everything Before"},
      {EditStripBefore, &acCheckGroupBoxStripEverythingBefore, "Text:"},
      {acCheckGroupBoxStripEverythingAfter, &StripperCheckGroupBox, "Strip Everything After"},
      {EditStripAfter, &acCheckGroupBoxStripEverythingAfter, "Text:"},
      {LeadingCheckGroupBox, &StripperCheckGroupBox, "Strip Leading Stuff"},
      {StripLeadingEdit, &LeadingCheckGroupBox, "Items:"},
      {TrailingCheckGroupBox, &StripperCheckGroupBox, "Strip Trailing Stuff"},
      {StripTrailingEdit, &TrailingCheckGroupBox, "Items:"},
      {CheckBoxTrimExcessWhitespace, &StripperCheckGroupBox, "Trim Excess Whitespace"},
      {Label1, &StripperCheckGroupBox, "Trim Excess Whitespace"},
      {TrimLineCheckGroupBox, &TabSheetTrimWrap, "Trim Linebreaks"},
      {CheckBoxTrimExcessBlankLines, &TrimLineCheckGroupBox, "Trim extra blank lines"},
      {CheckBoxRemoveLinebreaks, &TrimLineCheckGroupBox, "Remove linebreaks"},
      {CheckBoxEvenBetween, &TrimLineCheckGroupBox, "Even between par."},
      {CheckBoxNoSpacesInTrimLines, &TrimLineCheckGroupBox, "Don't add spaces btwn."},
      {PostFormatCheckGroupBox, &TabSheetTrimWrap, "Hard Wrapping"},
      {NumberEditWidth, &PostFormatCheckGroupBox, "Break Lines at position:"},
      {CheckBoxJustify, &PostFormatCheckGroupBox, "Justify Text"},
      {CheckBoxIndent, &PostFormatCheckGroupBox, "Indent"},
      {CheckBoxSplitWordBounds, &PostFormatCheckGroupBox, "Split at word bounds"},
      {CheckBoxPostAfterPrefix, &PostFormatCheckGroupBox, "After \"Add to\" Stuff"},
      {acCheckGroupBoxRunTool, &TabSheetTool, "Custom Script/Tool"},
      {LabeledEditToolPath, &acCheckGroupBoxRunTool, "Program/Script:"},
      {ButtonBrowseForTool, &acCheckGroupBoxRunTool, "..."},
      {LabeledEditToolArgs, &acCheckGroupBoxRunTool, "Arguments:"},
      {ComboBoxToolio_Input, &acCheckGroupBoxRunTool, "Input:"},
      {ComboBoxToolio_Output, &acCheckGroupBoxRunTool, "Output:"},
      {ComboBoxWhenRunTool, &acCheckGroupBoxRunTool, "When:"},
      {CheckBoxRunToolHidden, &acCheckGroupBoxRunTool, "Run Invisibly"},
      {acCheckGroupBoxHotkey, &TabSheetHotkey, "Custom Hotkey"},
      {FormatterHotKey, &acCheckGroupBoxHotkey, "Hotkey:"},
      {LabelHotkeyNote, &acCheckGroupBoxHotkey,
       "IMPORTANT: You must *save* this formatting preset in order to save the hotkey option for it."},
      {PanelPreview, nullptr, ""},
      {PreviewRichEdit, &PanelPreview, "Preview"},
      {CheckBoxFixedFont, &PanelPreview, "FixedFont"},
      {CheckBoxWordWrap, &PanelPreview, "WordWrap"},
      {CheckBoxPreview, &PanelPreview, "Automatically Preview Changes"},
      {ButtonPreviewNow, &PanelPreview, "&Preview Now"},
      {AcceptButton, &PanelPreview, "Accept"},
      {CancelButton, &PanelPreview, "Cancel"},
  };
  for (const Place& place : places) {
    place.control.SetParent(place.parent);
    place.control.SetCaption(place.caption);
  }
  ButtonBrowseForTool.SetBeside(&LabeledEditToolPath);
  SpeedButtonDateHellp.SetBeside(&AddDateFormatEdit);
  Label1.SetBeside(&CheckBoxTrimExcessWhitespace);
  // The box carries the caption itself where a view lets a caption toggle its box.
  Label1.SetVisible(false);
  // These three all name CheckBoxFixedFont as their neighbour instead of forming a chain from one
  // to the next.
  CheckBoxWordWrap.SetBeside(&CheckBoxFixedFont);
  CheckBoxPreview.SetBeside(&CheckBoxFixedFont);
  ButtonPreviewNow.SetBeside(&CheckBoxFixedFont);
  CancelButton.SetBeside(&AcceptButton);
  AcceptButton.Default = true;
  CancelButton.Cancel = true;

  // The tree, the page control and its sheets have no row in the table, so they are registered by
  // hand before the controls from the table.
  components_.Add(OptionTreeTreeView);
  components_.Add(OptionTreePageControl);
  for (classlib::TTabSheet* sheet : OptionTreePageControl.Pages()) components_.Add(*sheet);
  for (const Place& place : places) components_.Add(place.control);

  // The references intro and options are used again after further nodes were added, so the tree
  // has to keep its nodes at fixed addresses.
  classlib::TTreeNode& intro = OptionTreeTreeView.Add("Introduction");
  classlib::TTreeNode& options = OptionTreeTreeView.Add("Formatting Options");
  for (const char* page : {"Add Stuff", "Find and Replace", "Transform and Sort", "Trimming and Wrapping"}) {
    OptionTreeTreeView.AddChild(options, page);
  }
  OptionTreeTreeView.Add("Custom Script Tool");
  OptionTreeTreeView.Add("Preset Hotkey Trigger");
  options.Expand(true);
  OptionsTreeConnector.SetExtTreeView(&OptionTreeTreeView);
  OptionsTreeConnector.SetExtPageControl(&OptionTreePageControl);
  // "Formatting Options" only groups its sub-pages. A node without a sheet of its own falls back
  // to TabSheetBlank, whose label asks for one of the sub-pages.
  OptionsTreeConnector.SetMissingNodeTabSheet(&TabSheetBlank);
  OptionsTreeConnector.SetNodeMissingMode(classlib::tnmMissingNodeTabsheet);
  // Selected last, when the connector already knows the tree, the page control and the fallback
  // sheet.
  OptionTreeTreeView.SetSelected(&intro);
}

// Works in two rounds: a general one gives the option controls the shared change handler by type,
// then particular controls get handlers of their own.
void TFormattingForm::BindEvents() {
  const auto options_change = [this](classlib::TComponent&) { OptionsChange(); };
  for (classlib::TComponent* part : components_.All()) {
    // These boxes decide how or when the preview is shown, not what the formatting yields, so a
    // click on them must not count as an option change.
    if (part == &CheckBoxPreview || part == &CheckBoxWordWrap || part == &CheckBoxFixedFont) continue;
    // The first matching type wins, so a class derived from an earlier type in this chain gets
    // that type's handler. A part matching none of them is left alone.
    if (auto* check = dynamic_cast<classlib::TCheckBox*>(part)) {
      check->OnClick = options_change;
    } else if (auto* edit = dynamic_cast<classlib::TEdit*>(part)) {
      edit->OnChange = options_change;
    } else if (auto* number = dynamic_cast<classlib::TNumberEdit*>(part)) {
      number->OnChange = options_change;
    } else if (auto* list = dynamic_cast<classlib::TItemListControl*>(part)) {
      list->OnClick = options_change;
    } else if (auto* hot_key = dynamic_cast<classlib::THotKey*>(part)) {
      hot_key->OnChange = options_change;
    }
  }
  // Replaces the shared handler that the loop above gave these five boxes, so it has to run after
  // that loop. RadioButtonClick calls OptionsChange itself, which keeps the preview refresh. The
  // pointer is captured by value because the loop variable changes with each round.
  for (classlib::TCheckBox* radio : {&RadioButtonUppercase, &RadioButtonLowercase, &RadioButtonSentenceCase,
                                     &RadioButtonTitleCase, &RadioButtonInvertCase}) {
    radio->OnClick = [this, radio](classlib::TComponent&) { RadioButtonClick(*radio); };
  }
  CheckBoxPreview.OnClick = [this](classlib::TComponent&) { CheckBoxPreviewClick(); };
  CheckBoxWordWrap.OnClick = [this](classlib::TComponent&) { OnCheckBoxWordWrapClick(); };
  CheckBoxFixedFont.OnClick = [this](classlib::TComponent&) { OnCheckBoxFixedFontClick(); };
  ButtonPreviewNow.OnClick = [this](classlib::TComponent&) { ButtonPreviewNowClick(); };
  ButtonBrowseForTool.OnClick = [this](classlib::TComponent&) { ButtonBrowseForToolClick(); };
  SpeedButtonDateHellp.OnClick = [](classlib::TComponent&) {
    desktop::ShowMessageBox(actions::GetCustomDateFormatHelp(), "Quillvane", desktop::MessageBoxButtons::kOk);
  };
  // The result is set before the form hides, so that ShowModal has it to return to ExecuteOnText.
  AcceptButton.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrOk;
    Hide();
  };
  CancelButton.OnClick = [this](classlib::TComponent&) {
    ModalResult = classlib::mrCancel;
    Hide();
  };
}

// The case buttons act as one radio group: ticking one clears the others.
void TFormattingForm::RadioButtonClick(classlib::TCheckBox& clicked) {
  // Clearing the other buttons below can fire their click handlers and lead back here. The flag
  // ends such nested calls at once, so one click brings one refresh.
  if (radio_sync_) return;
  // Unticking a button clears nothing else, so all five can be off together. While loading_ is set
  // the other buttons also stay as they are, and the OptionsChange call below returns without
  // doing anything.
  if (clicked.Checked() && !loading_) {
    radio_sync_ = true;
    for (classlib::TCheckBox* radio : {&RadioButtonUppercase, &RadioButtonLowercase, &RadioButtonSentenceCase,
                                       &RadioButtonTitleCase, &RadioButtonInvertCase}) {
      if (radio != &clicked) radio->SetChecked(false);
    }
    radio_sync_ = false;
  }
  OptionsChange();
}

// A form that is already open is refused before SetOriginalText, so the text of the running
// session is not replaced. Any result other than mrOk is reported as mrCancel, so callers have two
// outcomes to handle.
int TFormattingForm::ExecuteOnText(const std::string& text) {
  if (Visible()) return classlib::mrCancel;
  SetOriginalText(text);
  // Clears the answer of the previous run; otherwise an old mrOk could still stand when the form
  // is closed without a button.
  ModalResult = classlib::mrNone;
  const classlib::TModalResult result = ShowModal();
  return result == classlib::mrOk ? classlib::mrOk : classlib::mrCancel;
}

// Keeps the text twice: unchanged for display while the preview is off, and with CR LF breaks as
// pipeline input. For "a\nb" working_text_ becomes "a\r\nb", which the line-wise steps can cut
// into two lines.
void TFormattingForm::SetOriginalText(const std::string& text) {
  source_text_ = text;
  working_text_ = NormalizeLineBreaks(text);
}

// Runs the pipeline when the preview box is ticked or force is set, and otherwise shows the source
// text. The stopped argument is reset first, so it tells about this call alone.
void TFormattingForm::UpdatePreview(bool force, bool& stopped) {
  SetStatusText("");
  stopped = false;
  if (CheckBoxPreview.Checked() || force) {
    // Each run starts again from working_text_. Starting from the last result would pile up the
    // steps: a prefix "> " would stand twice after the second refresh.
    result_text_ = working_text_;
    RunFormattingPipeline(result_text_, stopped);
    // After a stopped run the preview keeps the lines it showed before.
    if (!stopped) ShowPreview(result_text_);
    AcceptButton.SetEnabled(true);
  } else {
    ShowPreview(source_text_);
    // This branch does not compute result_text_, so there is no up-to-date result to accept.
    AcceptButton.SetEnabled(false);
  }
  Changed();
}

void TFormattingForm::ShowPreview(const std::string& text) {
  PreviewRichEdit.SetLines(classlib::SplitLines(text));
}

// Joins the lines the preview control holds, not result_text_. A separator is added only once text
// has content, so the lines "", "a", "b" give "a\r\nb" without the leading empty line.
std::string TFormattingForm::PreviewText() const {
  std::string text;
  for (const std::string& line : PreviewRichEdit.Lines()) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

void TFormattingForm::SetStatusText(const std::string& text) { StatusBarFormatting.SetPanelText(0, text); }

void TFormattingForm::RefreshDialog(bool tick_preview) {
  // Ticked before UpdatePreview reads the box; in the other order the source text would be shown
  // instead of the formatted one.
  if (tick_preview) CheckBoxPreview.SetChecked(true);
  ApplyPreviewLook();
  // UpdatePreview needs somewhere to report a stop, but the callers of RefreshDialog get no
  // answer, so the flag is dropped.
  bool stopped = false;
  UpdatePreview(false, stopped);
}

// Reads both look boxes and stores the outcome in members as well as in the control. Unticking the
// fixed font goes back to created_font_name_.
void TFormattingForm::ApplyPreviewLook() {
  preview_wraps_ = CheckBoxWordWrap.Checked();
  preview_font_name_ = CheckBoxFixedFont.Checked() ? kFixedFontName : created_font_name_;
  PreviewRichEdit.WordWrap = preview_wraps_;
  PreviewRichEdit.FontName = preview_font_name_;
}

// Each showing ticks the preview box again, even if the user cleared it last time. Unlike
// OptionsChange, this path does not look at the tool settings before it refreshes.
void TFormattingForm::FormShow() { RefreshDialog(true); }

void TFormattingForm::OptionsChange() {
  // While loading_ is set, changes to the controls cause no refresh, which spares a pipeline run
  // for each value set.
  if (loading_ || !host_.GetInitialized()) return;
  // A tool must not run on every tick of an option: the preview then waits for "Preview Now".
  if (acCheckGroupBoxRunTool.Checked() && !LabeledEditToolPath.Text().empty()) {
    // Only the box is disabled; its tick and the preview text stay as they were. A ticked tool
    // group with an empty path does not come here and previews as usual.
    CheckBoxPreview.SetEnabled(false);
    Changed();
    return;
  }
  // Makes the box usable again after the tool was switched off or its path emptied. Passing false
  // leaves the user's own tick alone.
  CheckBoxPreview.SetEnabled(true);
  RefreshDialog(false);
}

// Not forced, so the new state of the box decides: ticking it runs the pipeline, clearing it
// brings the source text back and disables Accept.
void TFormattingForm::CheckBoxPreviewClick() {
  if (!host_.GetInitialized()) return;
  bool stopped = false;
  UpdatePreview(false, stopped);
}

void TFormattingForm::ButtonPreviewNowClick() {
  if (!host_.GetInitialized()) return;
  bool stopped = false;
  // Forced, so it runs even when the box is cleared or disabled, which is how a chosen tool gets
  // its run after an option change.
  UpdatePreview(true, stopped);
}

// Wrapping affects the display alone, so the look is applied again without running the pipeline.
void TFormattingForm::OnCheckBoxWordWrapClick() {
  if (!host_.GetInitialized()) return;
  ApplyPreviewLook();
  Changed();
}

void TFormattingForm::OnCheckBoxFixedFontClick() {
  if (!host_.GetInitialized()) return;
  ApplyPreviewLook();
  Changed();
}

void TFormattingForm::Label1Click() {
  if (!host_.GetInitialized()) return;
  // Goes through the box's own setter, so the box remains the one place that holds this option.
  CheckBoxTrimExcessWhitespace.SetChecked(!CheckBoxTrimExcessWhitespace.Checked());
}

}  // namespace formatting
