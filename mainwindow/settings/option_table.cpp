#include "option_table.h"

#include "platform/classlib/color.h"
#include "platform/classlib/hot_key.h"

namespace mainwindow {
namespace {

using classlib::scAlt;
using classlib::scCtrl;

constexpr std::string_view kInfoDisplayRadioGroupItems[] = {
    "System Tray Balloon",
    "MessageBox",
    "Alert Box",
};
constexpr std::string_view kComboBoxDoubleClickGridCellActionItems[] = {
    "Nothing",
    "Copy Clip to Clipboard",
    "Copy Clip to Active Window",
};
constexpr std::string_view kMemoAppExcludesLines[] = {
    "sampleapp1.exe",
    "sampleapp2.exe",
};
constexpr std::string_view kRadioGroupQuickTextFormattingItems[] = {
    "Don't Show",
    "Show as Submenu (default)",
    "Show on Root Popup Menu",
};
constexpr std::string_view kRadioGroupShowFavesItems[] = {
    "Don't Show",
    "Show as Submenu (default)",
    "Show on Root Popup Menu",
};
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
constexpr std::string_view kRadioGroupShowTimePresetsItems[] = {
    "Don't Show",
    "Show as Submenu (default)",
    "Show on Root Popup Menu",
};
constexpr std::string_view kComboBoxInactiveMemUseItems[] = {
    "Average Memory Use (default application setting in windows) - Recommended",
    "Minimal Memory Use (slower to wake up; uses less memory) - Not Recommended",
    "Stay in Memory Longer (faster to wake; uses more memory) - Acceptable",
};
constexpr std::string_view kComboBoxWithDuplicateDoItems[] = {
    "Don't check for duplicates",
    "Leave original, ignore new",
    "Update original to current date (default)",
};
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
constexpr std::string_view kComboBoxWhereTempFilesItems[] = {
    "Use Database \"Temp\" subdirectory (default)",
    "Let database engine decide",
    "Force to system Temp directory",
};
constexpr std::string_view kMemoQuickPasteTemplateLines[] = {
    "--------------------",
    "Captured %CreationDateTime% from %Application%:",
    "%clip%",
    "%Notes.withprefix%",
    "--------------------",
};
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
constexpr std::string_view kMemoFavoriteSearchesLines[] = {
    "Edit your favorite searches on \"Tools and Spellcheck\" tab in options.",
};
constexpr std::string_view kComboBoxHighDpiOverrideItems[] = {
    "Use program default",
    "Force DPI aware (text and icons may be smaller than expected)",
    "Force DPI unaware (larger text, possibly more blurry)",
};
constexpr std::string_view kComboBoxAdvancedRuleDefaultActionItems[] = {
    "Store the format",
    "Reject the format",
    "Perform default action",
};
constexpr std::string_view kComboBoxStackPopDirectionItems[] = {
    "Move stack position to next most recent clip (default)",
    "Move stack position to next older clip",
};

constexpr OptionRow kOptionRows[] = {
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoCopy", .caption = "Auto Invoke Ctrl+C Copy on Trigger", .page = "TabSheetTweaks2", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoMouseCopy", .page = "TabSheetTweaks2", .value = 0, .flags = kHidden | kDisabled},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoReplaceClipboard", .caption = "Auto Replace Old Clipboard Text", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxLiveSpellView", .page = "TabSheetExternalTools", .value = 1, .flags = kHidden},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxMonitorClipboard", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySound", .caption = "Play Sound on Capture:", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxStartMinimized", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxStartWithWindows", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kEdit, .name = "CustomDateEdit", .page = "TabSheetClipboard", .text = "%c"},
    {.kind = OptionKind::kEdit, .name = "EditClipName", .page = "TabSheetClipboard"},
    {.kind = OptionKind::kEdit, .name = "EditSoundFile", .page = "TabSheetInterface", .text = "Sounds\\BLURBSND.WAV"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyEditSpell", .caption = "Capture/View/Spell:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kHotKey, .name = "HotKeySpellWinObj", .caption = "Spell Windows Object:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kRadioGroup, .name = "InfoDisplayRadioGroup", .caption = "Extra Information Display (character count,etc.)", .page = "TabSheetDisplay", .lines = kInfoDisplayRadioGroupItems},
    {.kind = OptionKind::kPhantom, .name = "PageControl", .text = "ActivePage"},
    {.kind = OptionKind::kEdit, .name = "SendkeyDelayEdit", .page = "TabSheetTweaks2", .text = "999"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxMoveOldDays", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxShowRecycleOnAll", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxShowRecursive", .page = "TabSheetDisplay", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRecycleDays", .page = "TabSheetBackups", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditRecycleDays", .page = "TabSheetBackups", .value = 365},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBackupEveryXDays", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxKeepXBackups", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditBackupDays", .page = "TabSheetBackups", .value = 5},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditKeepXBackups", .page = "TabSheetBackups", .value = 5},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteItems", .caption = "Confirm Before Deleting Items", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxNoConfirmRecycle", .caption = ".. except when moving to Recycle", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kHotKey, .name = "HotKeyQuickNote", .caption = "Quick Note Add:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kEdit, .name = "acEditBackupDirectory", .page = "TabSheetBackups", .text = "Backups"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyQuickPaste", .caption = "Quick Paste Menu:", .page = "TabSheetHotkeys", .value = scCtrl | scAlt | 0x51},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxHideRecyleBin", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMoveOldHours", .page = "TabSheetBackups", .value = 120},
    {.kind = OptionKind::kCheckBox, .name = "CheckboxColorRowBasedOnOwner", .caption = "Color Rows Based on Group Owner (clips in child groups are dimmed)", .page = "TabSheetDisplay", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBackupOnStart", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kMemo, .name = "MemoOpenTreeNodes", .page = "TabSheetInternal"},
    {.kind = OptionKind::kEdit, .name = "EditLastTreeGroup", .page = "TabSheetInternal"},
    {.kind = OptionKind::kEdit, .name = "EditLastItem", .page = "TabSheetInternal"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyCountCharacters", .caption = "Count Characters:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckboxWatchWindows", .page = "TabSheetTweaks", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRestoreLast", .caption = "Restore last view configuration", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxDoubleClickGridCellAction", .page = "TabSheetInterface", .value = 1, .lines = kComboBoxDoubleClickGridCellActionItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPreviewFormatting", .page = "TabSheetPastingOptions", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxReestablishClipboard", .caption = "Re-establish clipboard periodically, every (x) minutes:", .page = "TabSheetTweaks2", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMoveOldToRecycleDays", .page = "TabSheetBackups", .value = 90},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxMoveOldRecyle", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kMemo, .name = "MemoAppExcludes", .caption = "IGNORE these applications (just filename, each on separate line, e.g. notepad.exe)", .page = "TabSheetApplications", .lines = kMemoAppExcludesLines},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeGraphics", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeOLEData", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizePlaintext", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeRichtext", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureGraphics", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureOLEData", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCapturePlaintext", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureRichtext", .text = "Checked"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEdit_QuickThumbX", .page = "TabSheetQuickPaste", .value = 64},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEdit_QuickThumbY", .page = "TabSheetQuickPaste", .value = 64},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditQuickPasteCount", .page = "TabSheetQuickPaste", .value = 15},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQuickpasteShowThumbnails", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupQuickTextFormatting", .page = "TabSheetQuickPaste2", .value = 1, .lines = kRadioGroupQuickTextFormattingItems},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditQpFixedWidth", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxQpFixedWidthTitle", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQpShowTitle", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditQpMaxWidth", .page = "TabSheetQuickPaste", .value = 20},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQpEqualWidths", .page = "TabSheetQuickPaste", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxQpMaxWidthTitle", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxShowStartupMessages", .page = "TabSheetMain", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "EditMergeClipText", .text = "Text"},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowFaves", .page = "TabSheetQuickPaste2", .value = 1, .lines = kRadioGroupShowFavesItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxClipTitleOverride", .page = "TabSheetQuickPaste", .value = 0},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowQuickGroups", .page = "TabSheetQuickPaste2", .value = 2, .lines = kRadioGroupShowQuickGroupsItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxOnlyShowTitleNoParen", .page = "TabSheetQuickPaste", .value = 1},
    {.kind = OptionKind::kMemo, .name = "MemoTimePastes", .page = "TabSheetQuickPaste", .lines = kMemoTimePastesLines},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowTimePresets", .page = "TabSheetQuickPaste2", .value = 1, .lines = kRadioGroupShowTimePresetsItems},
    {.kind = OptionKind::kHotKey, .name = "HotKeyShowQvn", .caption = "Show/Hide QVN Window:", .page = "TabSheetHotkeys", .value = scCtrl | scAlt | 0x57},
    {.kind = OptionKind::kCheckBox, .name = "CheckboxAlwaysSendKeys", .caption = "Instead of using Ctrl+V to paste, manually simulate each key press", .page = "TabSheetPastingOptions", .value = 0, .flags = kDisabled},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxInactiveMemUse", .page = "TabSheetMain", .lines = kComboBoxInactiveMemUseItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRepairOnStart", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxHideClipTextWhenTitle", .page = "TabSheetQuickPaste", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCombineReverseOrder", .caption = "Combine clips in reverse order", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxWithDuplicateDo", .caption = "When duplicate found:", .page = "TabSheetMoreCaptureOptions", .value = 2, .lines = kComboBoxWithDuplicateDoItems},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxGrabBrowserURLAsNote", .text = "Checked"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyStackMarkerStart", .caption = "Stack Marker Start:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kHotKey, .name = "HotKeyStackPop", .caption = "Stack Pop:", .page = "TabSheetHotkeys", .value = scCtrl | scAlt | 0x56},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAllowDupesForStack", .caption = "Allow dupes when stack position is marked", .page = "TabSheetMoreCaptureOptions", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUseMergeSeparatorForStackPaste", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_CountCharacters", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyCountCharacters", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_HotKeyStackPop", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyStackPop", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_QuickNote", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyQuickNote", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_QuickPaste", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyQuickPaste", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_ShowQvn", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyShowQvn", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_Spell", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyEditSpell", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_SpellWinObj", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeySpellWinObj", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_StackMarkerStart", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyStackMarkerStart", .value = 0},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxPlaySoundOnPaste", .text = "Checked"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMaxQuickPasteExcerptSize", .page = "TabSheetQuickPaste", .value = 80},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBalloonMessageOnStackPop", .page = "TabSheetTweaks", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_QuickFormat", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyQuickFormat", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyQuickFormat", .caption = "Copy and Format:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMaxGraphicsDim", .caption = "Ignore images whose X*Y Area is greater than (Kb):", .page = "TabSheetMiscRules", .group = "acCheckGroupBoxImageLimits", .value = 1000},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxDoCaptureGraphics", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxSaveClipImagesAsPng", .caption = "Save as PNG not BMP (same quality, much less disk space)", .page = "TabSheetImageCaptureOptions", .value = 1},
    {.kind = OptionKind::kEdit, .name = "acEditExternalFilePath", .page = "TabSheetImageCaptureOptions", .text = "%CONFIGDIR%\\Database\\Files\\%Y\\%m"},
    {.kind = OptionKind::kEdit, .name = "acEditExternalFilePrefix", .page = "TabSheetImageCaptureOptions", .text = "%d_"},
    {.kind = OptionKind::kEdit, .name = "acEditExternalImageEditor", .page = "TabSheetExternalTools"},
    {.kind = OptionKind::kEdit, .name = "acEditExternalImageViewer", .page = "TabSheetExternalTools"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxExternalFileDeleteToRecycleBin", .caption = "Deleted image files go to the system Recycle Bin (rather than permanently deleted)", .page = "TabSheetImageCaptureOptions", .value = 0},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxApplicationIcons", .caption = "Source Application Icons:", .page = "TabSheetQuickPaste", .value = 1, .lines = kComboBoxApplicationIconsItems},
    {.kind = OptionKind::kComboBox, .name = "acLabeledComboBoxThumbnailStretch", .page = "TabSheetQuickPaste", .value = 1, .lines = kacLabeledComboBoxThumbnailStretchItems},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxPlaySoundOnDuplicate", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnMiscOperations", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kEdit, .name = "EditUtilitySoundPath", .caption = "Utility Sound:", .page = "TabSheetInterface", .text = "Sounds\\UTILITYSND.WAV"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnPaste_Utility", .caption = "Play utility sound on paste", .page = "TabSheetInterface", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnPaste_Capture", .caption = "Play capture sound on paste", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnDuplicate_Capture", .caption = "Play capture sound on duplicate clip", .page = "TabSheetInterface", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPlaySoundOnDuplicate_Utility", .caption = "Play utility sound on duplicate clip", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUpdateDateOnPaste", .caption = "Update clip modification date on paste", .page = "TabSheetPastingOptions", .value = 0},
    {.kind = OptionKind::kPhantom, .name = "RadioButton_ClipDataPreferene_GraphicOverText", .text = "Checked"},
    {.kind = OptionKind::kPhantom, .name = "RadioButton_ClipDataPreferene_TextOverGraphic", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxKillSpurious", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxTryCatchMetafileImages", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_CopyDisabled", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyCopyDisabled", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyCopyDisabled", .caption = "Trigger copy and ignore:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxWhereTempFiles", .page = "TabSheetTweaks", .lines = kComboBoxWhereTempFilesItems},
    {.kind = OptionKind::kHotKey, .name = "HotKeyPasteLastAsPlaintext", .caption = "Paste last clip as plaintext", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_PasteLastAsPlaintext", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyPasteLastAsPlaintext", .value = 0},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBox_CustomGridAppearance", .page = "TabSheetAppearance", .value = 0},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxCustomizeBackgrounds", .page = "TabSheetAppearance", .value = 0},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxCustomizeFonts", .page = "TabSheetAppearance", .value = 0},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_GridBackground", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeBackgrounds", .value = clWindow},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_GroupTreeBackground", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeBackgrounds", .value = clWindow},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_MemoBackground", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeBackgrounds", .value = clWindow},
    {.kind = OptionKind::kFontButton, .name = "Button_GridFont", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kFontButton, .name = "Button_GroupTreeFont", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kFontButton, .name = "Button_MemoFont", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCustomFontMemoTitleHeight", .text = "Value"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditCustomGridRowHeight", .page = "TabSheetAppearance", .group = "acCheckGroupBoxCustomizeFonts"},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_CustomGridFontChild", .page = "TabSheetAppearance", .value = clBtnShadow},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_CustomGridFontVirtual", .page = "TabSheetAppearance", .value = clMenuHighlight},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickComboCustomGridLineColor", .page = "TabSheetAppearance", .group = "acCheckGroupBox_CustomGridAppearance", .value = clDefault},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_CustomGridSelectionColor", .page = "TabSheetAppearance", .group = "acCheckGroupBox_CustomGridAppearance", .value = clDefault},
    {.kind = OptionKind::kPhantom, .name = "acCheckGroupBoxCustomizeFontsOther", .text = "Checked"},
    {.kind = OptionKind::kFontButton, .name = "Button_PasteMenuFont", .page = "TabSheetAppearance", .flags = kHidden},
    {.kind = OptionKind::kColorPickCombo, .name = "ColorPickCombo_PasteMenuBackground", .page = "TabSheetAppearance", .value = clBtnFace, .flags = kHidden},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoFitColumnHeaders", .page = "TabSheetAppearance", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_ShowedTip_ImageTooBig", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPasteFromTrayToLastActiveWindow", .caption = "After selecting clip from system tray left+click menu, paste into last active window.", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditImagePasteDPI", .caption = "Force DPI for pasted images (affects image size in some programs):", .page = "TabSheetImageCaptureOptions"},
    {.kind = OptionKind::kPhantom, .name = "CheckGroupBoxQuickPasteTemplate", .text = "Checked"},
    {.kind = OptionKind::kMemo, .name = "MemoQuickPasteTemplate", .page = "TabSheetPasteTemplates", .lines = kMemoQuickPasteTemplateLines},
    {.kind = OptionKind::kMemo, .name = "MemoPasteTemplates", .page = "TabSheetPasteTemplates", .lines = kMemoPasteTemplatesLines},
    {.kind = OptionKind::kMemo, .name = "MemoPrintTemplate", .page = "TabSheetPasteTemplates", .lines = kMemoPrintTemplateLines},
    {.kind = OptionKind::kHotKey, .name = "HotKeyPasteLastUsingTemplate", .caption = "Paste last clip w/ template", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_PasteLastUsingTemplate", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyPasteLastUsingTemplate", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUseQuickTemplateEveryPaste", .caption = "Uses this template for *EVERY* paste ", .page = "TabSheetPasteTemplates", .value = 0},
    {.kind = OptionKind::kEdit, .name = "Edit_DefaultPasteFileClip_Image", .caption = "Default Image Clip Filename (no extension!):", .page = "TabSheetPasteFilenameTemplates", .text = "%imagefilename%"},
    {.kind = OptionKind::kEdit, .name = "Edit_DefaultPasteFileClip_Text", .caption = "Default Text Clip Filename (include extension):", .page = "TabSheetPasteFilenameTemplates", .text = "TextClip %customdate%.txt"},
    {.kind = OptionKind::kMemo, .name = "MemoPasteFileTextClipTemplate", .caption = "Template to use for contents of text clip files:", .page = "TabSheetPasteFilenameTemplates", .lines = kMemoPasteFileTextClipTemplateLines},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditMaximumExcerptSize", .page = "TabSheetTweaks2", .value = 100},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxRestablishNewApps", .caption = "Re-establish clipboard for new processes", .page = "TabSheetTweaks2", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCheckForUpdatesOnStartup", .page = "TabSheetMain", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAutoSelectMemoText", .caption = "As soon as text is highlighted/selected in clip memo, copy it to clipboard.", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kMemo, .name = "MemoMergeChoices", .page = "TabSheetMiscOptions2", .lines = kMemoMergeChoicesLines},
    {.kind = OptionKind::kRadioGroup, .name = "RadioGroupShowQuickActions", .page = "TabSheetQuickPaste2", .value = 2, .lines = kRadioGroupShowQuickActionsItems},
    {.kind = OptionKind::kMemo, .name = "MemoQuickActions", .page = "TabSheetQuickActions", .lines = kMemoQuickActionsLines},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxExportCsvConvertNewlines", .caption = "When exporting to CSV, convert all newlines to \\n", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kEdit, .name = "EditCsvExportFields", .caption = "Comma separated list of fields to save in exported CSV file (use * to export ALL fields):", .page = "TabSheetMiscOptions2", .text = "*"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxDontReAddMainCopy", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_KeepSelectedRow", .caption = "Stay on current row when new clips are added", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kEdit, .name = "acEditManualNoteTitle", .page = "TabSheetMiscOptions2", .text = "NOTE"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxEmptyStackPasteDoNormalPaste", .page = "TabSheetTweaks", .value = 0, .flags = kHidden},
    {.kind = OptionKind::kMemo, .name = "MemoFavoriteSearches", .page = "TabSheetExternalTools", .lines = kMemoFavoriteSearchesLines},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteClips", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteGroup", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxConfirmDeleteClipsInRecycle", .page = "TabSheetInternal", .value = 0},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditOptimizeDays", .page = "TabSheetBackups", .value = 30},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditLastOptimizationDate", .page = "TabSheetInternal"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxObeySecurityIgnore", .page = "TabSheetMoreCaptureOptions", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxNewGroupGoBottom", .caption = "Go to bottom of grid when entering new group", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_PrintLastClip", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyPrintLastClip", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyPrintLastClip", .caption = "Print last clip:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_ClipChain", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyClipChain", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyClipChain", .caption = "Re-establish Clip Chain:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditRestablishChain", .page = "TabSheetTweaks2", .value = 15},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxHighDpiOverride", .page = "TabSheetMain", .lines = kComboBoxHighDpiOverrideItems},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxFocusSearch", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxFlashIconOnCopy", .page = "TabSheetInterface", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxUpdateViewDate", .caption = "Update last view date of each clip each time it is viewed (small performance penalty)", .page = "TabSheetDisplay", .value = 0},
    {.kind = OptionKind::kFontButton, .name = "Button_PrinterFont", .page = "TabSheetAppearance"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_Toggle", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyToggle", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyToggle", .caption = "Toggle enable/disable:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kMemo, .name = "MemoAppOnly", .caption = "ONLY capture from these apps\r\n(leave blank to capture from all others)", .page = "TabSheetApplications"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBox_Winkey_Append", .caption = "Winkey", .page = "TabSheetHotkeys", .beside = "HotKeyAppend", .value = 0},
    {.kind = OptionKind::kHotKey, .name = "HotKeyAppend", .caption = "Copy and Append:", .page = "TabSheetHotkeys"},
    {.kind = OptionKind::kEdit, .name = "EditAppendSeparator", .caption = "Separator text: ", .page = "TabSheetMiscOptions2", .text = "\\n"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAppendToNotes", .caption = "Append to NOTES field (not actual ClipText)", .page = "TabSheetMiscOptions2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatImages", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatOther", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatRichText", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizePlaintextKb", .text = "Value"},
    {.kind = OptionKind::kPhantom, .name = "acNumberEditCapsizeRichtextKb", .text = "Value"},
    {.kind = OptionKind::kCheckGroupBox, .name = "CheckBoxCapturePlaintextApplyLimit", .caption = " Text Capture Limits ", .page = "TabSheetMiscRules", .value = 1},
    {.kind = OptionKind::kPhantom, .name = "CheckBoxCaptureRichTextApplyLimit", .text = "Checked"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxPastePlaintextOveride", .caption = "Disable pasting of extended clipboard data; paste all clips as pure plaintext.", .page = "TabSheetPastingOptions", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatCfLocale", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatUnicode", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureExtended", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxCaptureFormatHtml", .page = "TabSheetCaptureGeneral", .value = 1},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAllowHtmlLoad", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxGrabBrowserURLAsNoteFallback", .caption = "Fall back on older method for grabbing URLs from browsers.  IMPORTANT NOTE: May not work and result in slower captures in Firefox and other browsers. (default unchecked).", .page = "TabSheetMoreCaptureOptions", .value = 0},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxGrabBrowserURLAsNote2", .caption = "Grab browser URLs as notes when capturing from web pages. (default checked)", .page = "TabSheetMoreCaptureOptions", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditClipEventDelay", .caption = "Delay between trigger and capture:", .page = "TabSheetMoreCaptureOptions", .value = 200, .max_value = 1000},
    {.kind = OptionKind::kEdit, .name = "acEditExternalImageBrowser", .page = "TabSheetExternalTools"},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditOtherMaxKb", .caption = "Ignore data format chunks bigger than this size (Kb):", .page = "TabSheetMiscRules", .group = "acCheckGroupBoxOtherDataLimits", .value = 1000},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxOtherDataLimits", .caption = " Other Data Format Limits ", .page = "TabSheetMiscRules", .value = 1},
    {.kind = OptionKind::kCheckGroupBox, .name = "acCheckGroupBoxImageLimits", .caption = " Image Capture Limits ", .page = "TabSheetMiscRules", .value = 1},
    {.kind = OptionKind::kNumberEdit, .name = "acNumberEditCapsizePlaintextKb2", .caption = "Ignore plain text blocks larger than (kb): ", .page = "TabSheetMiscRules", .group = "CheckBoxCapturePlaintextApplyLimit", .value = 200},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxAllowDeleteProtected", .caption = "Allow protected internal groups to be deleted (not advised)", .page = "TabSheetTweaks2", .value = 0},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxAdvancedRuleDefaultAction", .page = "TabSheetMiscRules", .lines = kComboBoxAdvancedRuleDefaultActionItems},
    {.kind = OptionKind::kUserProperty, .name = "CustomAdvancedRules"},
    {.kind = OptionKind::kCheckBox, .name = "CheckBoxBackupOnUpgrade", .caption = "Backup on Version Upgrade", .page = "TabSheetBackups", .value = 1},
    {.kind = OptionKind::kEdit, .name = "EditLastVersion", .page = "TabSheetInternal"},
    {.kind = OptionKind::kComboBox, .name = "ComboBoxStackPopDirection", .page = "TabSheetTweaks", .lines = kComboBoxStackPopDirectionItems},
    {.kind = OptionKind::kCheckGroupBox, .name = "CheckBoxAdvancedRules", .page = "TabSheetMiscRules", .value = 1},
};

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

constexpr std::string_view kFontProperties[] = {
    "Font.Charset", "Font.Color", "Font.Height", "Font.Name",
    "Font.Orientation", "Font.Pitch", "Font.Size", "Font.Style",
};

std::string_view PropertyOf(OptionKind kind) {
  switch (kind) {
    case OptionKind::kCheckBox:
    case OptionKind::kCheckGroupBox:
      return "Checked";
    case OptionKind::kNumberEdit:
      return "Value";
    case OptionKind::kEdit:
      return "Text";
    case OptionKind::kMemo:
      return "Lines";
    case OptionKind::kComboBox:
    case OptionKind::kRadioGroup:
      return "ItemIndex";
    case OptionKind::kHotKey:
      return "HotKey";
    case OptionKind::kColorPickCombo:
      return "ActiveColor";
    case OptionKind::kFontButton:
    case OptionKind::kPhantom:
    case OptionKind::kUserProperty:
      break;
  }
  return {};
}

}  // namespace

std::span<const OptionRow> OptionRows() { return kOptionRows; }

std::span<const OptionSheetRow> OptionSheetRows() { return kSheetRows; }

std::vector<std::string> OptionsSaverProperties() {
  std::vector<std::string> properties;
  for (const OptionRow& row : kOptionRows) {
    const std::string name(row.name);
    switch (row.kind) {
      case OptionKind::kFontButton:
        for (std::string_view property : kFontProperties) properties.push_back(name + "." + std::string(property));
        break;
      case OptionKind::kPhantom:
        properties.push_back(name + "." + std::string(row.text));
        break;
      case OptionKind::kUserProperty:
        properties.push_back(name + ",\"\",\"" + name + "\",EUD");
        break;
      default:
        properties.push_back(name + "." + std::string(PropertyOf(row.kind)));
        break;
    }
  }
  return properties;
}

}  // namespace mainwindow
