// TFormattingForm, the Modify/Format dialog ("Modify Format/Case"): its controls are the whole
// configuration of the formatting pipeline, which runs for the live preview and, without the
// dialog showing, for every formatting preset; presets are its controls saved in
// "*.preset.format" files. It also runs the custom script tool and the user tools on its
// text. Created once by the program; GUI thread only (the tool runner's worker thread only
// appends output lines).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions/formatting/formatting_host.h"
#include "actions/menu_storage.h"
#include "actions/tools_manager.h"
#include "actions/tools_manager_editor.h"
#include "actions/tpim_app_runner.h"
#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/hot_key.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/number_edit.h"
#include "platform/classlib/options_tree_connector.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/panel.h"
#include "platform/classlib/rs_prop_saver.h"
#include "platform/classlib/rs_storage.h"
#include "platform/classlib/status_bar.h"
#include "platform/classlib/timer.h"
#include "platform/classlib/tree_view.h"

namespace formatting {

// What a custom tool run gave: the text to go on with, and whether it failed or cancelled.
struct ToolRunResult {
  bool success = false;
  bool cancelled = false;
  std::string text;
};

// A tool's result with its "$$$QVN:" directive read.
struct ToolDirective {
  bool success = true;
  bool cancelled = false;
  std::string error;
};

class TFormattingForm : public classlib::TForm {
 public:
  // The host and the loop must outlive the form.
  TFormattingForm(TFormattingHost& host, classlib::TViewFactory* views,
                  classlib::MessageLoop& loop = classlib::MainLoop());
  ~TFormattingForm() override;

  // Used by the main window and the hotkeys.
  // 2 (Cancel) at once while the dialog is visible; else shows it modally on the text and
  // returns 1 when accepted, 2 when cancelled.
  int ExecuteOnText(const std::string& text);
  void SetOriginalText(const std::string& text);
  // Runs the pipeline for the preview when automatic preview is on or force is set; stopped is
  // set when the custom tool cancelled before the other formatting.
  void UpdatePreview(bool force, bool& stopped);
  // Resets the tool, hotkey and find rows 2 to 4, then reads the file into the controls; a file
  // that cannot be read leaves them so. Runs no pipeline.
  void LoadPreset(const std::string& path);
  // Writes every preset key to the file, replacing it whole; throws std::system_error.
  void SavePreset(const std::string& path);
  // A saver of every preset key in the storage's section; the program's settings file keeps
  // the dialog's last settings through one. The storage must outlive the saver.
  std::unique_ptr<classlib::TrsPropSaver> MakePropSaver(classlib::TrsStorage& storage);
  // Reads the controls through a saver as a preset loads (no preview runs meanwhile).
  void LoadThrough(classlib::TrsPropSaver& saver);
  const std::string& GetResultText() const { return result_text_; }
  const std::string& GetWorkingText() const { return working_text_; }
  std::string MakeConfigPath(const std::string& name) const;
  std::string GetToolsDirectory() const;

  // The pipeline, reading the controls as they are now.
  void RunFormattingPipeline(std::string& text, bool& stopped);
  void SetStatusText(const std::string& text);
  // The preview's text (CR LF between its lines), its font and whether it wraps.
  std::string PreviewText() const;
  const std::string& PreviewFontName() const { return preview_font_name_; }
  bool PreviewWraps() const { return preview_wraps_; }

  // Custom tool runs.
  ToolRunResult RunCustomTool(const std::string& text);
  ToolRunResult DoRunToolExeOnTextAndWait(const std::string& program, const std::string& arguments,
                                          std::string folder, const std::string& text, bool hidden);
  std::string ExpandToolMacros(const std::string& text, const std::string& in_file,
                               const std::string& out_file, const std::string& folder,
                               const std::string& clip_text) const;
  static ToolDirective ProcessToolOutputDirectives(const std::string& result);
  // A user tool on the working text, without waiting; its output file becomes the working text.
  void RunUserToolOnText(const std::string& program, const std::string& parameters, std::string folder);
  void FinishUserToolRun(bool success);
  bool ToolRunning() const { return tool_running_; }
  actions::TPimAppRunner* Runner() { return runner_.get(); }

  // Event handlers.
  void FormShow();
  void OptionsChange();
  void CheckBoxPreviewClick();
  void ButtonPreviewNowClick();
  void OnCheckBoxWordWrapClick();
  void OnCheckBoxFixedFontClick();
  // The preview's wrapping and font as the two boxes say.
  void ApplyPreviewLook();
  void Label1Click();
  void SaveSettingsItemClick();
  void ButtonBrowseForToolClick();
  void TimerToolKillerTimer();
  void RefreshDialog(bool tick_preview);

  classlib::TMenuItem* MainMenuPart() override { return &MainMenu; }
  classlib::TStatusBar* StatusBarPart() override { return &StatusBarFormatting; }
  const classlib::TComponents* ContentPart() override { return &components_; }
  const classlib::TComponents& Components() const { return components_; }

  // Navigation.
  classlib::TTreeView OptionTreeTreeView{"OptionTreeTreeView"};
  classlib::TPageControl OptionTreePageControl{"OptionTreePageControl"};
  classlib::TTabSheet TabSheetIntroduction{"TabSheetIntroduction", "Introduction", OptionTreePageControl};
  classlib::TTabSheet TabSheetAddStuff{"TabSheetAddStuff", "Add Stuff", OptionTreePageControl};
  classlib::TTabSheet TabSheetFindReplace{"TabSheetFindReplace", "Find and Replace", OptionTreePageControl};
  classlib::TTabSheet TabSheetTransform{"TabSheetTransform", "Transform and Sort", OptionTreePageControl};
  classlib::TTabSheet TabSheetTrimWrap{"TabSheetTrimWrap", "Trimming and Wrapping", OptionTreePageControl};
  classlib::TTabSheet TabSheetTool{"TabSheetTool", "Custom Script Tool", OptionTreePageControl};
  classlib::TTabSheet TabSheetHotkey{"TabSheetHotkey", "Preset Hotkey Trigger", OptionTreePageControl};
  classlib::TTabSheet TabSheetBlank{"TabSheetBlank", "Blank Parent Page", OptionTreePageControl};
  classlib::TFhOptionsTree_Connector OptionsTreeConnector;
  classlib::TLabel LabelIntroduction{"LabelIntroduction"};
  classlib::TLabel LabelBlankPage{"LabelBlankPage"};

  // Line stripping.
  classlib::TCheckGroupBox StripperCheckGroupBox{"StripperCheckGroupBox", true};
  classlib::TCheckGroupBox CheckGroupBoxTrimLeft{"CheckGroupBoxTrimLeft", true};
  classlib::TNumberEdit TrimLeftCountEdit{"TrimLeftCountEdit", 0, 1'000'000'000, 0};
  classlib::TCheckGroupBox CheckGroupBoxTrimRight{"CheckGroupBoxTrimRight", true};
  classlib::TNumberEdit TrimRightCountEdit{"TrimRightCountEdit", 0, 1'000'000'000, 0};
  classlib::TCheckGroupBox acCheckGroupBoxStripEverythingBefore{"acCheckGroupBoxStripEverythingBefore", false};
  classlib::TEdit EditStripBefore{"EditStripBefore", ""};
  classlib::TCheckGroupBox acCheckGroupBoxStripEverythingAfter{"acCheckGroupBoxStripEverythingAfter", false};
  classlib::TEdit EditStripAfter{"EditStripAfter", ""};
  classlib::TCheckGroupBox LeadingCheckGroupBox{"LeadingCheckGroupBox", false};
  classlib::TEdit StripLeadingEdit{"StripLeadingEdit", "<,>,],["};
  classlib::TCheckGroupBox TrailingCheckGroupBox{"TrailingCheckGroupBox", false};
  classlib::TEdit StripTrailingEdit{"StripTrailingEdit", ""};
  classlib::TCheckBox CheckBoxTrimExcessWhitespace{"CheckBoxTrimExcessWhitespace", true};
  classlib::TLabel Label1{"Label1"};

  // Find and replace rows.
  classlib::TCheckGroupBox ReplacementCheckGroupBox{"ReplacementCheckGroupBox", true};
  classlib::TEdit FindEdit{"FindEdit", ""};
  classlib::TEdit RepEdit{"RepEdit", ""};
  classlib::TCheckBox CheckBoxSearchCaseInsensitive{"CheckBoxSearchCaseInsensitive", true};
  classlib::TCheckBox CheckBoxSearchRegEx{"CheckBoxSearchRegEx", true};
  classlib::TCheckGroupBox ReplacementCheckGroupBox2{"ReplacementCheckGroupBox2", true};
  classlib::TEdit FindEdit2{"FindEdit2", ""};
  classlib::TEdit RepEdit2{"RepEdit2", ""};
  classlib::TCheckBox CheckBoxSearchCaseInsensitive2{"CheckBoxSearchCaseInsensitive2", true};
  classlib::TCheckBox CheckBoxSearchRegEx2{"CheckBoxSearchRegEx2", true};
  classlib::TCheckGroupBox ReplacementCheckGroupBox3{"ReplacementCheckGroupBox3", true};
  classlib::TEdit FindEdit3{"FindEdit3", ""};
  classlib::TEdit RepEdit3{"RepEdit3", ""};
  classlib::TCheckBox CheckBoxSearchCaseInsensitive3{"CheckBoxSearchCaseInsensitive3", true};
  classlib::TCheckBox CheckBoxSearchRegEx3{"CheckBoxSearchRegEx3", true};
  classlib::TCheckGroupBox ReplacementCheckGroupBox4{"ReplacementCheckGroupBox4", true};
  classlib::TEdit FindEdit4{"FindEdit4", ""};
  classlib::TEdit RepEdit4{"RepEdit4", ""};
  classlib::TCheckBox CheckBoxSearchCaseInsensitive4{"CheckBoxSearchCaseInsensitive4", true};
  classlib::TCheckBox CheckBoxSearchRegEx4{"CheckBoxSearchRegEx4", true};
  classlib::TCheckBox CheckBoxRegexPerLine{"CheckBoxRegexPerLine", true};

  // Line breaks.
  classlib::TCheckGroupBox TrimLineCheckGroupBox{"TrimLineCheckGroupBox", false};
  classlib::TCheckBox CheckBoxTrimExcessBlankLines{"CheckBoxTrimExcessBlankLines", true};
  classlib::TCheckBox CheckBoxRemoveLinebreaks{"CheckBoxRemoveLinebreaks", false};
  classlib::TCheckBox CheckBoxEvenBetween{"CheckBoxEvenBetween", false};
  classlib::TCheckBox CheckBoxNoSpacesInTrimLines{"CheckBoxNoSpacesInTrimLines", false};

  // Sorting.
  classlib::TCheckGroupBox acCheckGroupBoxSortAndPrune{"acCheckGroupBoxSortAndPrune", false};
  classlib::TComboBox ComboBoxSortLines{
      "ComboBoxSortLines",
      {"No sort", "Ascending", "Descending", "Reverse Line Order", "Randomize Lines"}, 0};
  classlib::TCheckBox CheckBoxSortCaseInsensitive{"CheckBoxSortCaseInsensitive", false};
  classlib::TCheckBox CheckBoxSortRemoveDuplicates{"CheckBoxSortRemoveDuplicates", false};

  // Hard wrapping.
  classlib::TCheckGroupBox PostFormatCheckGroupBox{"PostFormatCheckGroupBox", false};
  classlib::TNumberEdit NumberEditWidth{"NumberEditWidth", 76, 1'000'000, 0};
  classlib::TCheckBox CheckBoxJustify{"CheckBoxJustify", false};
  classlib::TCheckBox CheckBoxIndent{"CheckBoxIndent", false};
  classlib::TCheckBox CheckBoxSplitWordBounds{"CheckBoxSplitWordBounds", true};
  classlib::TCheckBox CheckBoxPostAfterPrefix{"CheckBoxPostAfterPrefix", true};

  // Adding to lines and to the whole text.
  classlib::TCheckGroupBox AddStuffCheckGroupBox{"AddStuffCheckGroupBox", true};
  classlib::TEdit AddPrefixEdit{"AddPrefixEdit", ""};
  classlib::TEdit AddSuffixEdit{"AddSuffixEdit", ""};
  classlib::TCheckBox CheckBoxAddToBlanks{"CheckBoxAddToBlanks", false};
  classlib::TCheckGroupBox acCheckGroupBoxAddEntire{"acCheckGroupBoxAddEntire", true};
  classlib::TEdit LabeledEditEntirePrefix{"LabeledEditEntirePrefix", ""};
  classlib::TEdit LabeledEditEntireSuffix{"LabeledEditEntireSuffix", ""};
  classlib::TCheckGroupBox AddDateCheckGroupBox{"AddDateCheckGroupBox", false};
  classlib::TEdit AddDateFormatEdit{"AddDateFormatEdit", "%A, %B %d, %Y - %I:%M %p"};
  classlib::TButton SpeedButtonDateHellp{"SpeedButtonDateHellp"};
  classlib::TComboBox ComboBoxAddDateType{"ComboBoxAddDateType", {"Top", "Bottom"}, 0};

  // Case.
  classlib::TCheckGroupBox ChangeCaseCheckGroupBox{"ChangeCaseCheckGroupBox", false};
  classlib::TCheckBox RadioButtonUppercase{"RadioButtonUppercase", false};
  classlib::TCheckBox RadioButtonLowercase{"RadioButtonLowercase", false};
  classlib::TCheckBox RadioButtonSentenceCase{"RadioButtonSentenceCase", true};
  classlib::TCheckBox RadioButtonTitleCase{"RadioButtonTitleCase", false};
  classlib::TCheckBox RadioButtonInvertCase{"RadioButtonInvertCase", false};
  classlib::TCheckBox CheckBoxNewlineSentences{"CheckBoxNewlineSentences", true};

  // Custom script tool.
  classlib::TCheckGroupBox acCheckGroupBoxRunTool{"acCheckGroupBoxRunTool", true};
  classlib::TEdit LabeledEditToolPath{"LabeledEditToolPath", ""};
  classlib::TButton ButtonBrowseForTool{"ButtonBrowseForTool"};
  classlib::TEdit LabeledEditToolArgs{"LabeledEditToolArgs", "\"%infile%\" \"%outfile%\""};
  classlib::TCheckBox CheckBoxRunToolHidden{"CheckBoxRunToolHidden", false};
  classlib::TComboBox ComboBoxToolio_Input{
      "ComboBoxToolio_Input", {"Create %infile%", "Send on STDIN", "None"}, 0};
  classlib::TComboBox ComboBoxToolio_Output{
      "ComboBoxToolio_Output",
      {"Read from %outfile%", "Read from %infile%", "Read from STDOUT", "Ignore"}, 0};
  classlib::TComboBox ComboBoxWhenRunTool{
      "ComboBoxWhenRunTool",
      {"Before other formatting", "After other formatting", "Disable all other formatting"}, 1};

  // Preset hotkey.
  classlib::TCheckGroupBox acCheckGroupBoxHotkey{"acCheckGroupBoxHotkey", true};
  classlib::THotKey FormatterHotKey{"FormatterHotKey", 0};
  classlib::TLabel LabelHotkeyNote{"LabelHotkeyNote"};

  // Preview and buttons, in one panel below the pages.
  classlib::TPanel PanelPreview{"PanelPreview"};
  classlib::TMemo PreviewRichEdit{"PreviewRichEdit", {}};
  classlib::TCheckBox CheckBoxFixedFont{"CheckBoxFixedFont", false};
  classlib::TCheckBox CheckBoxWordWrap{"CheckBoxWordWrap", false};
  classlib::TCheckBox CheckBoxPreview{"CheckBoxPreview", true};
  classlib::TButton AcceptButton{"AcceptButton"};
  classlib::TButton CancelButton{"CancelButton"};
  classlib::TButton ButtonPreviewNow{"ButtonPreviewNow"};
  classlib::TStatusBar StatusBarFormatting{{classlib::TStatusPanel{}}};
  classlib::TMenu MainMenu{"MainMenu", ""};
  classlib::TMenuItem* PresetsMenu = nullptr;
  classlib::TMenuItem* UserToolsMenu = nullptr;

  // Stops a user tool that runs longer than a minute.
  classlib::TTimer TimerToolKiller;

  // --- User tools (formatting_user_tools.cpp): the list behind the "&User Tools" menu, kept in
  // the file the main window names in INIMenuStorage, and its editor.
  actions::TINIMenuStorage INIMenuStorage;
  actions::TToolsManager ToolsManager;
  actions::TToolsManagerEditor ToolsManagerEditor;
  // "&Configure User Tools..": the editor over the list; true when the user accepted, and the
  // list is then written to its file.
  bool ConfigureUserToolsItemClick();
  // A tool's item chosen: the tool runs on the dialog's working text.
  void ToolsManagerToolItemClick(std::int32_t index, bool& handled);

 private:
  void BuildLayout();
  void BindEvents();
  void BuildMenu();
  void BuildUserTools();
  void RadioButtonClick(classlib::TCheckBox& clicked);
  void ShowPreview(const std::string& text);
  void ReplaceRunner();
  void AppendToolLine(const std::string& line);

  // Pipeline steps (formatting_pipeline.cpp); each does nothing while its box is cleared.
  std::string StripLines(const std::string& text) const;
  void ApplyFindReplaceRows(std::string& text);
  void FindReplace(std::string& text, const std::string& find, const std::string& replace,
                   bool regex, bool ignore_case, bool per_line);
  void ApplyTrimLinebreaks(std::string& text) const;
  void SortAndPruneLines(std::string& text) const;
  void ApplyHardWrap(std::string& text) const;
  void AddToLines(std::string& text) const;
  void ApplyChangeCase(std::string& text) const;

  // The host's file dialog as the tool editor's pickers ask for it.
  class HostFileDialogs final : public desktop::FileDialogs {
   public:
    explicit HostFileDialogs(TFormattingHost& host) : host_(host) {}
    std::optional<std::string> Run(const desktop::FileDialogRequest& request) override {
      return host_.ChooseFile(request);
    }

   private:
    TFormattingHost& host_;
  };

  TFormattingHost& host_;
  HostFileDialogs host_file_dialogs_{host_};
  classlib::TComponents components_;
  std::string source_text_;
  std::string working_text_;
  std::string result_text_;
  std::string preview_font_name_ = "Courier New";
  std::string created_font_name_ = "Courier New";
  bool preview_wraps_ = false;
  bool loading_ = false;
  // Sets loading_ for its lifetime and puts the earlier value back, also when loading throws.
  class LoadingScope {
   public:
    explicit LoadingScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~LoadingScope() { flag_ = was_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    bool& flag_;
    bool was_;
  };
  bool radio_sync_ = false;

  // Tool state.
  std::unique_ptr<actions::TPimAppRunner> runner_;
  bool tool_running_ = false;
  bool tool_killed_ = false;
  std::mutex tool_output_mutex_;
  std::string tool_output_;  // lines joined with LF, appended on the runner's worker thread
};

}  // namespace formatting
