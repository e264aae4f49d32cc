/*
 * Holds the design data of the options dialog as constant tables and derives from it the list of
 * property paths that name each option's value. The item and line lists come first because the
 * option rows refer to them. A row that describes a control also names its page, and the sheet
 * rows describe those pages. Callers read both tables through spans and may address a row by its
 * index, so row order is part of the contract. The property list is built afresh on each call by
 * walking the option rows in order and choosing a path form from the row's kind.
 */
#include "option_table.h"

#include "platform/classlib/color.h"
#include "platform/classlib/hot_key.h"

namespace mainwindow {
namespace {

using classlib::scAlt;
using classlib::scCtrl;

// The position of a text in this array is the value of the option, because a radio group is
// tracked by its ItemIndex: 0 is the tray balloon, 1 the message box, 2 the alert box. Adding a
// choice at the end keeps existing values valid; adding one in the middle gives them another
// meaning.
constexpr std::string_view kInfoDisplayRadioGroupItems[] = {
    "System Tray Balloon",
    "MessageBox",
    "Alert Box",
};
// The row's .value of 1 picks the second text here, "Copy Clip to Clipboard", counting from 0. If
// the texts are reordered, that number has to change with them, since nothing ties the default to
// the wording.
constexpr std::string_view kComboBoxDoubleClickGridCellActionItems[] = {
    "Nothing",
    "Copy Clip to Clipboard",
    "Copy Clip to Active Window",
};
// Start content of a memo, one array element per line. Each entry is a bare file name without a
// folder, which is the form the row's caption asks the user to keep to.
constexpr std::string_view kMemoAppExcludesLines[] = {
    "sampleapp1.exe",
    "sampleapp2.exe",
};
// The "(default)" in the second text is plain wording shown to the user. The actual default is
// .value = 1 in the row for RadioGroupQuickTextFormatting, so the two must be changed together.
constexpr std::string_view kRadioGroupQuickTextFormattingItems[] = {
    "Don't Show",
    "Show as Submenu (default)",
    "Show on Root Popup Menu",
};
// Same texts as the list for formatting presets, but held separately, so rewording or extending
// the choices for favorites leaves the other menu sections alone. The row's .value is 1, which is
// the text marked as default.
constexpr std::string_view kRadioGroupShowFavesItems[] = {
    "Don't Show",
    "Show as Submenu (default)",
    "Show on Root Popup Menu",
};
// Here the marked default is the third text, not the second as in the neighbouring lists, and the
// row matches it with .value = 2. Copying one of the other lists over this one would leave the
// label and the number in disagreement.
constexpr std::string_view kRadioGroupShowQuickGroupsItems[] = {
    "Don't Show",
    "Show as Submenu",
    "Show on Root Popup Menu (default)",
};
constexpr std::string_view kMemoTimePastesLines[] = {
    "%A, %B %d, %Y",
    "%I:%M %p",
    "%A, %B %d, %Y - %I:%M %p",
    "%a %b %d, %I:%M %p",
    "%c",
    "%m/%d/%y",
};
// The row's .value of 1 selects the submenu choice. This setting is only about where the time and
// date entries appear; the patterns themselves come from the MemoTimePastes row, which uses the
// list above.
constexpr std::string_view kRadioGroupShowTimePresetsItems[] = {
    "Don't Show",
    "Show as Submenu (default)",
    "Show on Root Popup Menu",
};
// The long texts are labels only; what identifies the choice is its index, from 0 for average use
// to 2 for staying in memory. The row sets no .value, so the option starts at whatever default
// OptionRow gives that field. The wording can be edited freely as long as the order stays.
constexpr std::string_view kComboBoxInactiveMemUseItems[] = {
    "Average Memory Use (default application setting in windows) - Recommended",
    "Minimal Memory Use (slower to wake up; uses less memory) - Not Recommended",
    "Stay in Memory Longer (faster to wake; uses more memory) - Acceptable",
};
// Index 0 switches the duplicate check off, 1 keeps the existing clip and drops the new one, and 2
// refreshes the date of the existing clip. The row starts at 2, in line with the marked text. Code
// that compares the index with a number depends on this order.
constexpr std::string_view kComboBoxWithDuplicateDoItems[] = {
    "Don't check for duplicates",
    "Leave original, ignore new",
    "Update original to current date (default)",
};
// Index 0 means no icon, so the two sizes begin at 1. The row's .value of 1 therefore stands for
// 16x16 icons, not for 32x32.
constexpr std::string_view kComboBoxApplicationIconsItems[] = {
    "Don't Show",
    "Small (16x16)",
    "Large (32x32)",
};
constexpr std::string_view kacLabeledComboBoxThumbnailStretchItems[] = {
    "Preserve Aspect Ratio",
    "Minor stretch btwn target and aspect (default)",
    "Full stretch (exact stretch to target size above)",
};
// The first text is marked as default, yet the row gives no .value. The mark therefore holds as
// long as OptionRow's own default for that field is 0. Moving another text to the front would
// silently change which location new settings start with.
constexpr std::string_view kComboBoxWhereTempFilesItems[] = {
    "Use Database \"Temp\" subdirectory (default)",
    "Let database engine decide",
    "Force to system Temp directory",
};
// One template, spread over memo lines. Names between percent signs are placeholders, and the rest
// is literal text. %CreationDateTime% is written in the format from the CustomDateEdit row,
// according to that row's caption, so a change of that option also changes how this template
// reads.
constexpr std::string_view kMemoQuickPasteTemplateLines[] = {
    "--------------------",
    "Captured %CreationDateTime% from %Application%:",
    "%clip%",
    "%Notes.withprefix%",
    "--------------------",
};
// Several templates in one memo. A line that starts with "@" opens a template and carries its
// name; the lines after it, up to the next "@" line or the end, are its body. These 12 lines hold
// three templates with bodies of five, one and three lines. A missing "@" line would join a body
// to the template before it, so keep each name directly above its text.
constexpr std::string_view kMemoPasteTemplatesLines[] = {
    "@Paste clip with date and application name",
    "--------------------",
    "Captured %CreationDateTime% from %Application%:",
    "%Notes.withprefix%",
    "\"%clip%\"",
    "--------------------",
    "@Paste clip with date prefix",
    "%CreationDateTime%:%clip%",
    "@Paste clip with date afterward",
    "\"%clip%\"",
    "captured by QVN at %CreationDateTime%",
    "%Notes.withprefix%",
};
// Uses two dates on purpose of their labels: %customdate% follows "Printed" and %CreationDateTime%
// follows "Captured". The caption of CustomDateEdit names both, so they share one date format and
// differ only in the moment they refer to.
constexpr std::string_view kMemoPrintTemplateLines[] = {
    "====================",
    "Printed %customdate%",
    "Captured %CreationDateTime% from %Application%:",
    "%clip%",
    "%Notes.withprefix%",
    "====================",
};
constexpr std::string_view kMemoPasteFileTextClipTemplateLines[] = {
    "%clip%",
};
// The doubled backslash puts the two characters "\" and "n" into the text, not a real line break.
// That matters in a memo, where a real break would split one separator into two entries. According
// to the row's caption the first line is the one in use, so the order of the lines chooses the
// default separator; the others are alternatives.
constexpr std::string_view kMemoMergeChoicesLines[] = {
    "\\n----------\\n",
    ", ",
    "\\n",
};
constexpr std::string_view kRadioGroupShowQuickActionsItems[] = {
    "Don't Show",
    "Show as Submenu (default)",
    "Show on Root Popup Menu",
};
// The web addresses are our choice; "$$1" stands for the clip text.
constexpr std::string_view kMemoQuickActionsLines[] = {
    "google | https://www.google.com/search?q=$$1",
    "define term | https://en.wiktionary.org/wiki/$$1",
};
// The start content is a sentence that tells the user where to edit the list, not a search. Code
// that walks this memo must expect a line like this until the user replaces it.
constexpr std::string_view kMemoFavoriteSearchesLines[] = {
    "Edit your favorite searches on \"Tools and Spellcheck\" tab in options.",
};
// The row names no .value, so the start choice is the default of that field in OptionRow. Index 0
// leaves the program's own scaling mode in place, while 1 and 2 force it in opposite directions.
constexpr std::string_view kComboBoxHighDpiOverrideItems[] = {
    "Use program default",
    "Force DPI aware (text and icons may be smaller than expected)",
    "Force DPI unaware (larger text, possibly more blurry)",
};
// The index is what the option holds: 0 stores the format, 1 rejects it, 2 performs the default
// action. Storing and rejecting are opposite outcomes, so swapping these two lines would reverse
// the effect of an index saved earlier.
constexpr std::string_view kComboBoxAdvancedRuleDefaultActionItems[] = {
    "Store the format",
    "Reject the format",
    "Perform default action",
};
// The only item list here with two entries, so its valid indexes are 0 and 1. The row gives no
// .value, and the "(default)" mark on the first text is right only while that field's own default
// is 0.
constexpr std::string_view kComboBoxStackPopDirectionItems[] = {
    "Move stack position to next most recent clip (default)",
    "Move stack position to next older clip",
};

// A row's position is its index for the factory functions, so inserting, removing or moving one
// shifts those after it, and the generated members must follow. Designated initializers must keep
// OptionRow's field order, and an omitted field takes its default. Names must stay unique, because
// they form the property paths. In .group and .beside a row refers to another by name, and that
// row may come later: CheckBox_Winkey_QuickFormat stands before HotKeyQuickFormat. In an edit row
// .text is the default content, but in a phantom row it is the name of a property.
constexpr OptionRow kOptionRows[] = {
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoCopy", .caption = "Auto Invoke Ctrl+C Copy on Trigger", .page = "TabSheetTweaks2", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoMouseCopy", .caption = "Auto Invoke Copy on Mouse Trigger", .page = "TabSheetTweaks2", .value = 0, .flags = kHidden | kDisabled},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoReplaceClipboard", .caption = "Auto Replace Old Clipboard Text", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxLiveSpellView", .caption = "Live spell check in the clip view", .page = "TabSheetExternalTools", .value = 1, .flags = kHidden},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxMonitorClipboard", .caption = "Monitor the clipboard and capture new clips", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySound", .caption = "Play Sound on Capture:", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxStartMinimized", .caption = "Start minimized to the tray", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxStartWithWindows", .caption = "Start automatically when you log in", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kEdit, .name = "CustomDateEdit", .caption = "Date format for %CreationDateTime% and %customdate%:", .page = "TabSheetClipboard", .text = "%c"},
    {.kind = OptionKind::kEdit, .name = "EditClipName", .caption = "Clip title template:", .page = "TabSheetClipboard"},
    {.kind = OptionKind::kEdit, .name = "EditSoundFile", .caption = "Capture sound file:", .page = "TabSheetInterface", .text = "Sounds/BLURBSND.WAV"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyEditSpell", .caption = "Capture/View/Spell:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kHotKey, .name = "HotKeySpellWinObj", .caption = "Spell Windows Object:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kRadioGroup, .name = "InfoDisplayRadioGroup", .caption = "Extra Information Display (character count,etc.)", .page = "TabSheetDisplay", .lines = kInfoDisplayRadioGroupItems},
    {.kind = OptionKind::kPhantom, .name = "PageControl", .text = "ActivePage"},
    {.kind = OptionKind::kEdit, .name = "SendkeyDelayEdit", .caption = "Time for the target window to come to the front (ms):", .page = "TabSheetTweaks2", .text = "999"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxMoveOldDays", .caption = "Move new clips to the Old group after (hours):", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxShowRecycleOnAll", .caption = "Show Recycled Contents in All View", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxShowRecursive", .caption = "Show Recursive Contents of Groups", .page = "TabSheetDisplay", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRecycleDays", .caption = "Purge the Recycle Bin automatically", .page = "TabSheetBackups", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditRecycleDays", .caption = "Purge recycle-bin clips older than (days)", .page = "TabSheetBackups", .value = 365, .max_value = kMaxAgeDays},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBackupEveryXDays", .caption = "Back up the database periodically", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxKeepXBackups", .caption = "Keep only the newest backups", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditBackupDays", .caption = "Back up every (days):", .page = "TabSheetBackups", .value = 5},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditKeepXBackups", .caption = "Number of backups to keep:", .page = "TabSheetBackups", .value = 5},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteItems", .caption = "Confirm Before Deleting Items", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxNoConfirmRecycle", .caption = ".. except when moving to Recycle", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kHotKey, .name = "HotKeyQuickNote", .caption = "Quick Note Add:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kEdit, .name = "acEditBackupDirectory", .caption = "Backup folder:", .page = "TabSheetBackups", .text = "Backups"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyQuickPaste", .caption = "Quick Paste Menu:", .page = "TabSheetHotkeys", .value = scCtrl | scAlt | 0x51},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxHideRecyleBin", .caption = "Hide the Recycle Bin in the group tree", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMoveOldHours", .caption = "Move to Old when older than (hours):", .page = "TabSheetBackups", .value = 120, .max_value = kMaxAgeHours},
    {.kind = OptionKind::kCheckBox, .name = "CheckboxColorRowBasedOnOwner", .caption = "Color Rows Based on Group Owner (clips in child groups are dimmed)", .page = "TabSheetDisplay", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBackupOnStart", .caption = "Back up the database at every start-up", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kMemo, .name = "MemoOpenTreeNodes", .caption = "Open group tree nodes", .page = "TabSheetInternal"},
    {.kind = OptionKind::kEdit, .name = "EditLastTreeGroup", .caption = "Last selected group", .page = "TabSheetInternal"},
    {.kind = OptionKind::kEdit, .name = "EditLastItem", .caption = "Last selected clip", .page = "TabSheetInternal"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyCountCharacters", .caption = "Count Characters:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckboxWatchWindows", .caption = "Watch the active window to track source applications", .page = "TabSheetTweaks", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRestoreLast", .caption = "Restore last view configuration", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxDoubleClickGridCellAction", .caption = "Double-clicking a clip in the grid:", .page = "TabSheetInterface", .value = 1, .lines = kComboBoxDoubleClickGridCellActionItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPreviewFormatting", .caption = "Preview formatting in its dialog before applying a preset", .page = "TabSheetPastingOptions", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxReestablishClipboard", .caption = "Re-establish clipboard periodically, every (x) minutes:", .page = "TabSheetTweaks2", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMoveOldToRecycleDays", .caption = "Move to Recycle Bin when older than (days):", .page = "TabSheetBackups", .value = 90, .max_value = kMaxAgeDays},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxMoveOldRecyle", .caption = "Move Old clips to the Recycle Bin automatically", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kMemo, .name = "MemoAppExcludes", .caption = "IGNORE these applications (just filename, each on separate line, e.g. notepad.exe)", .page = "TabSheetApplications", .lines = kMemoAppExcludesLines},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeGraphics", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeOLEData", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizePlaintext", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeRichtext", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureGraphics", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureOLEData", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCapturePlaintext", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureRichtext", .text = "Checked"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEdit_QuickThumbX", .caption = "Thumbnail width:", .page = "TabSheetQuickPaste", .value = 64},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEdit_QuickThumbY", .caption = "Thumbnail height:", .page = "TabSheetQuickPaste", .value = 64},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditQuickPasteCount", .caption = "Maximum clips per menu section:", .page = "TabSheetQuickPaste", .value = 15},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQuickpasteShowThumbnails", .caption = "Show thumbnails of image clips", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupQuickTextFormatting", .caption = "Formatting Presets", .page = "TabSheetQuickPaste2", .value = 1, .lines = kRadioGroupQuickTextFormattingItems},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditQpFixedWidth", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxQpFixedWidthTitle", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQpShowTitle", .caption = "Show clip titles", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditQpMaxWidth", .caption = "Maximum title width (characters):", .page = "TabSheetQuickPaste", .value = 20},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQpEqualWidths", .caption = "Pad or cut every title to the same width", .page = "TabSheetQuickPaste", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQpMaxWidthTitle", .caption = "Limit the width of titles", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxShowStartupMessages", .caption = "Show messages during start-up", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "EditMergeClipText", .text = "Text"},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowFaves", .caption = "Favorite Clips", .page = "TabSheetQuickPaste2", .value = 1, .lines = kRadioGroupShowFavesItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxClipTitleOverride", .caption = "Show only the part of a title inside [ and ]", .page = "TabSheetQuickPaste", .value = 0},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowQuickGroups", .caption = "Quick and Recent Clips", .page = "TabSheetQuickPaste2", .value = 2, .lines = kRadioGroupShowQuickGroupsItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxOnlyShowTitleNoParen", .caption = "Hide titles containing parentheses (except size notes)", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kMemo, .name = "MemoTimePastes", .caption = "Time/date formats (one per line):", .page = "TabSheetQuickPaste", .lines = kMemoTimePastesLines},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowTimePresets", .caption = "Time/Date TextClips", .page = "TabSheetQuickPaste2", .value = 1, .lines = kRadioGroupShowTimePresetsItems},
    {.kind = OptionKind::kHotKey, .name = "HotKeyShowQvn", .caption = "Show/Hide QVN Window:", .page = "TabSheetHotkeys", .value = scCtrl | scAlt | 0x57},
    {.kind = OptionKind::kCheckBox, .name = "CheckboxAlwaysSendKeys", .caption = "Instead of using Ctrl+V to paste, manually simulate each key press", .page = "TabSheetPastingOptions", .value = 0, .flags = kDisabled},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxInactiveMemUse", .caption = "Memory use while hidden:", .page = "TabSheetMain", .lines = kComboBoxInactiveMemUseItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRepairOnStart", .caption = "Verify and optimize the database at start-up", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxHideClipTextWhenTitle", .caption = "Show only the title when a clip has one", .page = "TabSheetQuickPaste", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCombineReverseOrder", .caption = "Combine clips in reverse order", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxWithDuplicateDo", .caption = "When duplicate found:", .page = "TabSheetMoreCaptureOptions", .value = 2, .lines = kComboBoxWithDuplicateDoItems},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxGrabBrowserURLAsNote", .text = "Checked"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyStackMarkerStart", .caption = "Stack Marker Start:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyStackPop", .caption = "Stack Pop:", .page = "TabSheetHotkeys", .value = scCtrl | scAlt | 0x56},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAllowDupesForStack", .caption = "Allow dupes when stack position is marked", .page = "TabSheetMoreCaptureOptions", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUseMergeSeparatorForStackPaste", .caption = "Join stack block pastes with the merge separator", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_CountCharacters", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyCountCharacters", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_HotKeyStackPop", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyStackPop", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_QuickNote", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyQuickNote", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_QuickPaste", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyQuickPaste", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_ShowQvn", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyShowQvn", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_Spell", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyEditSpell", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_SpellWinObj", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeySpellWinObj", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_StackMarkerStart", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyStackMarkerStart", .value = 0},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxPlaySoundOnPaste", .text = "Checked"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMaxQuickPasteExcerptSize", .caption = "Maximum excerpt length (characters):", .page = "TabSheetQuickPaste", .value = 80},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBalloonMessageOnStackPop", .caption = "Show the next stack item after each pop", .page = "TabSheetTweaks", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_QuickFormat", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyQuickFormat", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyQuickFormat", .caption = "Copy and Format:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMaxGraphicsDim", .caption = "Ignore images whose X*Y Area is greater than (Kb):", .page = "TabSheetMiscRules", .group = "acCheckGroupBoxImageLimits", .value = 1000},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxDoCaptureGraphics", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxSaveClipImagesAsPng", .caption = "Save as PNG not BMP (same quality, much less disk space)", .page = "TabSheetImageCaptureOptions", .value = 1},
    {.kind = OptionKind::kEdit, .name = "acEditExternalFilePath", .caption = "Image file folder:", .page = "TabSheetImageCaptureOptions", .text = "%CONFIGDIR%/Database/Files/%Y/%m"},
    {.kind = OptionKind::kEdit, .name = "acEditExternalFilePrefix", .caption = "Image file name prefix:", .page = "TabSheetImageCaptureOptions", .text = "%d_"},
    {.kind = OptionKind::kEdit, .name = "acEditExternalImageEditor", .caption = "External image editor:", .page = "TabSheetExternalTools"},
    {.kind = OptionKind::kEdit, .name = "acEditExternalImageViewer", .caption = "External image viewer:", .page = "TabSheetExternalTools"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxExternalFileDeleteToRecycleBin", .caption = "Deleted image files go to the system Recycle Bin (rather than permanently deleted)", .page = "TabSheetImageCaptureOptions", .value = 0},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxApplicationIcons", .caption = "Source Application Icons:", .page = "TabSheetQuickPaste", .value = 1, .lines = kComboBoxApplicationIconsItems},
    {.kind = OptionKind::kComboBox, .name = "acLabeledComboBoxThumbnailStretch", .caption = "Thumbnail stretch:", .page = "TabSheetQuickPaste", .value = 1, .lines = kacLabeledComboBoxThumbnailStretchItems},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxPlaySoundOnDuplicate", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnMiscOperations", .caption = "Play utility sound on stack operations", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kEdit, .name = "EditUtilitySoundPath", .caption = "Utility Sound:", .page = "TabSheetInterface", .text = "Sounds/UTILITYSND.WAV"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnPaste_Utility", .caption = "Play utility sound on paste", .page = "TabSheetInterface", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnPaste_Capture", .caption = "Play capture sound on paste", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnDuplicate_Capture", .caption = "Play capture sound on duplicate clip", .page = "TabSheetInterface", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnDuplicate_Utility", .caption = "Play utility sound on duplicate clip", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUpdateDateOnPaste", .caption = "Update clip modification date on paste", .page = "TabSheetPastingOptions", .value = 0},
    {.kind = OptionKind::kPhantom, .name = "RadioButton_ClipDataPreferene_GraphicOverText", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "RadioButton_ClipDataPreferene_TextOverGraphic", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxKillSpurious", .caption = "Ignore spurious clipboard changes", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxTryCatchMetafileImages", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_CopyDisabled", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyCopyDisabled", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyCopyDisabled", .caption = "Trigger copy and ignore:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxWhereTempFiles", .caption = "Temporary files location:", .page = "TabSheetTweaks", .lines = kComboBoxWhereTempFilesItems},
    {.kind = OptionKind::kHotKey, .name = "HotKeyPasteLastAsPlaintext", .caption = "Paste last clip as plaintext", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_PasteLastAsPlaintext", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyPasteLastAsPlaintext", .value = 0},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBox_CustomGridAppearance", .caption = " Customize Grid Appearance ", .page = "TabSheetAppearance", .value = 0},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxCustomizeBackgrounds", .caption = " Customize Backgrounds ", .page = "TabSheetAppearance", .value = 0},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxCustomizeFonts", .caption = " Customize Fonts ", .page = "TabSheetAppearance", .value = 0},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_GridBackground", .caption = "Grid background:", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeBackgrounds", .value = clWindow},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_GroupTreeBackground", .caption = "Group tree background:", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeBackgrounds", .value = clWindow},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_MemoBackground", .caption = "Clip text background:", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeBackgrounds", .value = clWindow},
    {.kind = OptionKind::kFontButton, .name = "Button_GridFont", .caption = "Grid Font", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kFontButton, .name = "Button_GroupTreeFont", .caption = "Group Tree Font", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kFontButton, .name = "Button_MemoFont", .caption = "Clip Text Font", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCustomFontMemoTitleHeight", .text = "Value"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditCustomGridRowHeight", .caption = "Grid row height:", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_CustomGridFontChild", .caption = "Text color of child-group and selected clips:", .page = "TabSheetAppearance", .value = clBtnShadow},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_CustomGridFontVirtual", .caption = "Text color of virtual clips:", .page = "TabSheetAppearance", .value = clMenuHighlight},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickComboCustomGridLineColor", .caption = "Grid line color:", .page = "TabSheetAppearance", .group = "acCheckGroupBox_CustomGridAppearance", .value = clDefault},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_CustomGridSelectionColor", .caption = "Selected row color:", .page = "TabSheetAppearance", .group = "acCheckGroupBox_CustomGridAppearance", .value = clDefault},
    {.kind = OptionKind::kPhantom, .name = "acCheckGroupBoxCustomizeFontsOther", .text = "Checked"},
    {.kind = OptionKind::kFontButton, .name = "Button_PasteMenuFont", .caption = "Paste Menu Font", .page = "TabSheetAppearance", .flags = kHidden},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_PasteMenuBackground", .caption = "Paste menu background:", .page = "TabSheetAppearance", .value = clBtnFace, .flags = kHidden},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoFitColumnHeaders", .caption = "Fit grid columns to the grid's width", .page = "TabSheetAppearance", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_ShowedTip_ImageTooBig", .caption = "Image-too-big tip already shown", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPasteFromTrayToLastActiveWindow", .caption = "After selecting clip from system tray left+click menu, paste into last active window.", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditImagePasteDPI", .caption = "Force DPI for pasted images (affects image size in some programs):", .page = "TabSheetImageCaptureOptions"},
    {.kind = OptionKind::kPhantom, .name = "CheckGroupBoxQuickPasteTemplate", .text = "Checked"},
    {.kind = OptionKind::kMemo, .name = "MemoQuickPasteTemplate", .caption = "Quick paste template:", .page = "TabSheetPasteTemplates", .lines = kMemoQuickPasteTemplateLines},
    {.kind = OptionKind::kMemo, .name = "MemoPasteTemplates", .caption = "Paste templates (each starts with an @name line):", .page = "TabSheetPasteTemplates", .lines = kMemoPasteTemplatesLines},
    {.kind = OptionKind::kMemo, .name = "MemoPrintTemplate", .caption = "Print template:", .page = "TabSheetPasteTemplates", .lines = kMemoPrintTemplateLines},
    {.kind = OptionKind::kHotKey, .name = "HotKeyPasteLastUsingTemplate", .caption = "Paste last clip w/ template", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_PasteLastUsingTemplate", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyPasteLastUsingTemplate", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUseQuickTemplateEveryPaste", .caption = "Uses this template for *EVERY* paste ", .page = "TabSheetPasteTemplates", .value = 0},
    {.kind = OptionKind::kEdit, .name = "Edit_DefaultPasteFileClip_Image", .caption = "Default Image Clip Filename (no extension!):", .page = "TabSheetPasteFilenameTemplates", .text = "%imagefilename%"},
    {.kind = OptionKind::kEdit, .name = "Edit_DefaultPasteFileClip_Text", .caption = "Default Text Clip Filename (include extension):", .page = "TabSheetPasteFilenameTemplates", .text = "TextClip %customdate%.txt"},
    {.kind = OptionKind::kMemo, .name = "MemoPasteFileTextClipTemplate", .caption = "Template to use for contents of text clip files:", .page = "TabSheetPasteFilenameTemplates", .lines = kMemoPasteFileTextClipTemplateLines},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMaximumExcerptSize", .caption = "Maximum excerpt length (20-254):", .page = "TabSheetTweaks2", .value = 100},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRestablishNewApps", .caption = "Re-establish clipboard for new processes", .page = "TabSheetTweaks2", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCheckForUpdatesOnStartup", .caption = "Check for updates at start-up", .page = "TabSheetMain", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoSelectMemoText", .caption = "As soon as text is highlighted/selected in clip memo, copy it to clipboard.", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kMemo, .name = "MemoMergeChoices", .caption = "Merge separators (the first line is used):", .page = "TabSheetMiscOptions2", .lines = kMemoMergeChoicesLines},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowQuickActions", .caption = "Quick Actions on Selected Text", .page = "TabSheetQuickPaste2", .value = 2, .lines = kRadioGroupShowQuickActionsItems},
    {.kind = OptionKind::kMemo, .name = "MemoQuickActions", .caption = "Quick actions (label | web address, $$1 = clip text):", .page = "TabSheetQuickActions", .lines = kMemoQuickActionsLines},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxExportCsvConvertNewlines", .caption = "When exporting to CSV, convert all newlines to \\n", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kEdit, .name = "EditCsvExportFields", .caption = "Comma separated list of fields to save in exported CSV file (use * to export ALL fields):", .page = "TabSheetMiscOptions2", .text = "*"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxDontReAddMainCopy", .caption = "Don't re-add clips copied from the main window", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_KeepSelectedRow", .caption = "Stay on current row when new clips are added", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kEdit, .name = "acEditManualNoteTitle", .caption = "Title of manually added notes:", .page = "TabSheetMiscOptions2", .text = "NOTE"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxEmptyStackPasteDoNormalPaste", .caption = "Paste normally when the stack is empty", .page = "TabSheetTweaks", .value = 0, .flags = kHidden},
    {.kind = OptionKind::kMemo, .name = "MemoFavoriteSearches", .caption = "Favorite searches:", .page = "TabSheetExternalTools", .lines = kMemoFavoriteSearchesLines},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteClips", .caption = "Confirm before deleting clips", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteGroup", .caption = "Confirm before deleting a group", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteClipsInRecycle", .caption = "Confirm before deleting clips in the Recycle Bin", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditOptimizeDays", .caption = "Optimize every (days):", .page = "TabSheetBackups", .value = 30},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditLastOptimizationDate", .caption = "Last optimization time (seconds since 1970)", .page = "TabSheetInternal", .max_value = kNoMaximum},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxObeySecurityIgnore", .caption = "Skip clips marked to be ignored by clipboard viewers", .page = "TabSheetMoreCaptureOptions", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxNewGroupGoBottom", .caption = "Go to bottom of grid when entering new group", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_PrintLastClip", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyPrintLastClip", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyPrintLastClip", .caption = "Print last clip:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_ClipChain", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyClipChain", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyClipChain", .caption = "Re-establish Clip Chain:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditRestablishChain", .caption = "Re-establish every (minutes):", .page = "TabSheetTweaks2", .value = 15},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxHighDpiOverride", .caption = "High DPI scaling:", .page = "TabSheetMain", .lines = kComboBoxHighDpiOverrideItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxFocusSearch", .caption = "Focus the search box when the main window is shown", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxFlashIconOnCopy", .caption = "Flash the tray icon on capture", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUpdateViewDate", .caption = "Update last view date of each clip each time it is viewed (small performance penalty)", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kFontButton, .name = "Button_PrinterFont", .caption = "Printer Font", .page = "TabSheetAppearance"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_Toggle", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyToggle", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyToggle", .caption = "Toggle enable/disable:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kMemo, .name = "MemoAppOnly", .caption = "ONLY capture from these apps\r\n(leave blank to capture from all others)", .page = "TabSheetApplications"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_Append", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyAppend", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyAppend", .caption = "Copy and Append:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kEdit, .name = "EditAppendSeparator", .caption = "Separator text: ", .page = "TabSheetMiscOptions2", .text = "\\n"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAppendToNotes", .caption = "Append to NOTES field (not actual ClipText)", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatImages", .caption = "Images", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatOther", .caption = "Other formats", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatRichText", .caption = "Rich Text", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizePlaintextKb", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeRichtextKb", .text = "Value"},
    {.kind = OptionKind::kCheckGroupBox, .name = "CheckBoxCapturePlaintextApplyLimit", .caption = " Text Capture Limits ", .page = "TabSheetMiscRules", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureRichTextApplyLimit", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPastePlaintextOveride", .caption = "Disable pasting of extended clipboard data; paste all clips as pure plaintext.", .page = "TabSheetPastingOptions", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatCfLocale", .caption = "Locale", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatUnicode", .caption = "Unicode Text", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureExtended", .caption = "Capture extended clipboard data (not just plain text)", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatHtml", .caption = "HTML", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAllowHtmlLoad", .caption = "Allow the HTML preview to load images and run scripts", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxGrabBrowserURLAsNoteFallback", .caption = "Fall back on older method for grabbing URLs from browsers.  IMPORTANT NOTE: May not work and result in slower captures in Firefox and other browsers. (default unchecked).", .page = "TabSheetMoreCaptureOptions", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxGrabBrowserURLAsNote2", .caption = "Grab browser URLs as notes when capturing from web pages. (default checked)", .page = "TabSheetMoreCaptureOptions", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditClipEventDelay", .caption = "Delay between trigger and capture:", .page = "TabSheetMoreCaptureOptions", .value = 200, .max_value = 1000},
    {.kind = OptionKind::kEdit, .name = "acEditExternalImageBrowser", .caption = "External image browser ($$1 = folder):", .page = "TabSheetExternalTools"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditOtherMaxKb", .caption = "Ignore data format chunks bigger than this size (Kb):", .page = "TabSheetMiscRules", .group = "acCheckGroupBoxOtherDataLimits", .value = 1000},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxOtherDataLimits", .caption = " Other Data Format Limits ", .page = "TabSheetMiscRules", .value = 1},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxImageLimits", .caption = " Image Capture Limits ", .page = "TabSheetMiscRules", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditCapsizePlaintextKb2", .caption = "Ignore plain text blocks larger than (kb): ", .page = "TabSheetMiscRules", .group = "CheckBoxCapturePlaintextApplyLimit", .value = 200},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAllowDeleteProtected", .caption = "Allow protected internal groups to be deleted (not advised)", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxAdvancedRuleDefaultAction", .caption = "Default action when no rule decides:", .page = "TabSheetMiscRules", .lines = kComboBoxAdvancedRuleDefaultActionItems},
    {.kind = OptionKind::kUserProperty, .name = "CustomAdvancedRules"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBackupOnUpgrade", .caption = "Backup on Version Upgrade", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kEdit, .name = "EditLastVersion", .caption = "Last program version", .page = "TabSheetInternal"},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxStackPopDirection", .caption = "After a stack pop:", .page = "TabSheetTweaks", .lines = kComboBoxStackPopDirectionItems},
    {.kind = OptionKind::kCheckGroupBox, .name = "CheckBoxAdvancedRules", .caption = " Format Rules ", .page = "TabSheetMiscRules", .value = 1},
};

// The columns are the name that option rows use in .page, the title, a flag, and a heading that
// related pages share. Each .page used above has a row here, and a new page needs one before
// options can point to it. Rows with the same heading stand together. The flag is false just for
// the last two rows: TabSheetInternal, which holds remembered state such as the last selected
// group, and the blank parent page, which no option uses. Pages are built by row index, so order
// matters here too.
constexpr OptionSheetRow kSheetRows[] = {
    {"TabSheetMain", "Startup and Tray", true, ""},
    {"TabSheetCaptureGeneral", "Main Capture Options", true, "Capture Options"},
    {"TabSheetMoreCaptureOptions", "More Capture Options", true, "Capture Options"},
    {"TabSheetClipboard", "Clip Naming", true, "Capture Options"},
    {"TabSheetImageCaptureOptions", "Capture - Images", true, "Capture Options"},
    {"TabSheetHotkeys", "Hotkeys", true, "Capture Options"},
    {"TabSheetApplications", "Application Rules", true, "Capture Rules and Limits"},
    {"TabSheetMiscRules", "Capture Rules / Limits", true, "Capture Rules and Limits"},
    {"TabSheetPastingOptions", "Main Pasting Options", true, "Pasting Options"},
    {"TabSheetQuickPaste", "Quick Paste Menu 1", true, "Pasting Options"},
    {"TabSheetQuickPaste2", "Quick Paste Menu 2", true, "Pasting Options"},
    {"TabSheetPasteTemplates", "Paste Templates", true, "Pasting Options"},
    {"TabSheetQuickActions", "Quick Actions", true, "Pasting Options"},
    {"TabSheetPasteFilenameTemplates", "Paste As File", true, "Pasting Options"},
    {"TabSheetInterface", "Interface Options 1", true, "Advanced Options"},
    {"TabSheetDisplay", "Interface Options 2", true, "Advanced Options"},
    {"TabSheetAppearance", "Custom Appearance", true, "Advanced Options"},
    {"TabSheetMiscOptions2", "Miscelaneous Options", true, "Advanced Options"},
    {"TabSheetTweaks", "Tweaks 1", true, "Advanced Options"},
    {"TabSheetTweaks2", "Tweaks 2", true, "Advanced Options"},
    {"TabSheetExternalTools", "Tools and Spellcheck", true, "Advanced Options"},
    {"TabSheetBackups", "Backup/Maintanence", true, "Other Stuff"},
    {"TabSheetStats", "Statistics", true, "Other Stuff"},
    {"TabSheetLog", "Troubleshooting Log", true, "Other Stuff"},
    {"TabSheetInternal", "TabSheetInternal", false, ""},
    {kMissingNodeSheet, "Blank Parent Page", false, ""},
};

// The parts of a font that are tracked one by one. Each string already includes the "Font." level,
// so joining it to a control name with one dot gives a complete path with two levels, such as
// Button_GridFont.Font.Name. Adding a string here adds a path for each of the five font button
// rows.
constexpr std::string_view kFontProperties[] = {
    "Font.Charset", "Font.Color", "Font.Height", "Font.Name",
    "Font.Orientation", "Font.Pitch", "Font.Size", "Font.Style",
};

// Maps a kind to the one property that holds its value, and so also tells how to read the row's
// .value: 0 or 1 for Checked, a position in .lines for ItemIndex, a plain number for Value. It
// returns an empty view for kinds that a single fixed property cannot describe; the caller has to
// handle those before it asks. The returned views point at string literals and never dangle.
std::string_view PropertyOf(OptionKind kind) {
  // There is no default label, so a compiler with switch warnings turned on can report a kind
  // added to the enum but forgotten here. Adding a default would hide that, and the new option
  // would get a path that ends in a bare dot.
  switch (kind) {
    // Both kinds are on/off values and share one property. The kind decides, not the name:
    // CheckBoxCapturePlaintextApplyLimit and CheckBoxAdvancedRules are group boxes in the table
    // although their names start like those of plain check boxes. Because the property is the
    // same, changing a row between these two kinds keeps its path.
    case OptionKind::kCheckBox:
    case OptionKind::kCheckGroupBox:
      return "Checked";
    // Numeric rows may also carry .max_value. It limits the input but plays no part in the path,
    // so raising a limit leaves the name of the value unchanged. The last optimization time counts
    // seconds since 1970 and is given kNoMaximum, as such a count is far larger than the day and
    // hour settings.
    case OptionKind::kNumberEdit:
      return "Value";
    // Not every numeric setting is a number edit: SendkeyDelayEdit is of this kind and holds its
    // delay as the text "999". Its path thus ends in Text, and turning the row into a number edit
    // would rename the path to end in Value, so a value stored under the old path would no longer
    // match.
    case OptionKind::kEdit:
      return "Text";
    // For a memo the content itself is the value, and .lines supplies its default. Compare combo
    // boxes and radio groups, where .lines is just the fixed list of choices.
    case OptionKind::kMemo:
      return "Lines";
    // Only the chosen position is tracked, not the chosen text. That is why the item lists at the
    // top can be reworded without harm but not reordered.
    case OptionKind::kComboBox:
    case OptionKind::kRadioGroup:
      return "ItemIndex";
    // The value is one number that joins modifier flags and a key code with a bitwise or, as in
    // scCtrl | scAlt | 0x51 for HotKeyQuickPaste. The Windows key is not part of it: each hot key
    // row has a companion check box, linked through .beside, with its own Checked path. To know
    // the full shortcut, read both values.
    case OptionKind::kHotKey:
      return "HotKey";
    // The defaults are color constants such as clWindow, clBtnFace or clDefault, so the value must
    // be kept as the color type defines it and not assumed to be a plain mix of red, green and
    // blue.
    case OptionKind::kColorPickCombo:
      return "ActiveColor";
    // A font has eight tracked parts, so no single property name would do. OptionsSaverProperties
    // writes a path for each part from kFontProperties instead.
    case OptionKind::kFontButton:
    // A phantom row states its own property in .text, and it differs from row to row: ActivePage
    // for PageControl, Value or Checked for many others. The kind alone therefore cannot answer.
    case OptionKind::kPhantom:
    // This kind does not use the "name.property" form at all; its entry is put together in
    // OptionsSaverProperties.
    case OptionKind::kUserProperty:
      // Leaves the switch instead of returning, so these three kinds share the empty result below
      // with a value that matches no case.
      break;
  }
  // An empty view means "no fixed property for this kind". It is not an error signal that the
  // caller checks, so a kind that gets here through the default branch of OptionsSaverProperties
  // yields a path like "Name." with nothing after the dot.
  return {};
}

}  // namespace

// The span covers an array with static storage, so it stays valid for the whole run and may be
// kept by callers. It carries the length with it, and an index into it is the same row number that
// the Make functions for controls expect. Indexing past size() is undefined, as the span does not
// check.
std::span<const OptionRow> OptionRows() { return kOptionRows; }

std::span<const OptionSheetRow> OptionSheetRows() { return kSheetRows; }

// Turns the option rows into text entries, in table order. Three kinds get a form of their own and
// the rest become "name.property" through PropertyOf. A row gives one entry, except a font button,
// which gives eight; with five such rows the result is 35 entries longer than the table. Index n
// in the result is therefore not row n once the first font button has been passed. Renaming a row
// or changing its kind alters its entry, so values stored under the old path would no longer be
// matched.
std::vector<std::string> OptionsSaverProperties() {
  std::vector<std::string> properties;
  // No row is skipped. The .flags field is not looked at, so options marked kHidden or kDisabled
  // are listed as well: CheckBoxAutoMouseCopy has both flags and still yields
  // CheckBoxAutoMouseCopy.Checked. Phantom rows, which have no caption or page, are listed too.
  for (const OptionRow& row : kOptionRows) {
    // The name is copied into a std::string because the joins below need one: operator+ takes a
    // string with a literal or another string. For the same reason the views used in those joins
    // are wrapped in std::string first.
    const std::string name(row.name);
    // The kinds named here are exactly those for which PropertyOf returns nothing. The two
    // switches have to stay in step: a kind without a fixed property needs a case in this one, or
    // it falls to the default branch and gets an incomplete path.
    switch (row.kind) {
      // One row becomes eight entries, next to each other and in the order of kFontProperties. For
      // Button_GridFont they run from Button_GridFont.Font.Charset to Button_GridFont.Font.Style.
      case OptionKind::kFontButton:
        for (std::string_view property : kFontProperties) properties.push_back(name + "." + std::string(property));
        break;
      case OptionKind::kPhantom:
        // Here .text is the property, not a default value. The row named PageControl with the text
        // "ActivePage" gives PageControl.ActivePage. A phantom row without .text would end in a
        // bare dot, so each one has to state its property.
        properties.push_back(name + "." + std::string(row.text));
        break;
      case OptionKind::kUserProperty:
        // The entry has four comma-separated fields: the name, an empty quoted string, the name
        // again in quotes, and the mark EUD. For CustomAdvancedRules the result is
        // CustomAdvancedRules,"","CustomAdvancedRules",EUD. There is no space after the commas,
        // and only the two middle fields are quoted. The name is inserted without escaping, so it
        // must not contain a quote or a comma.
        properties.push_back(name + ",\"\",\"" + name + "\",EUD");
        break;
      // Takes all kinds that have one fixed property. A kind added to the enum lands here without
      // any change, which is right if PropertyOf has a case for it.
      default:
        // Typical results are CheckBoxAutoCopy.Checked, acNumberEditRecycleDays.Value and
        // ComboBoxWithDuplicateDo.ItemIndex. The row's default is not part of the entry, so
        // changing .value in the table leaves this list as it was.
        properties.push_back(name + "." + std::string(PropertyOf(row.kind)));
        break;
    }
  }
  // The strings are copies owned by the caller, who may change or keep them without touching the
  // tables. Since the list is built again on each call, a caller that needs it often should hold
  // on to one result.
  return properties;
}

}  // namespace mainwindow
