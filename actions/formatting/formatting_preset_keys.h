// The keys of a formatting preset file ("*.preset.format"): one INI section whose keys are the
// saved controls' property paths, then "MyCustomToolArgs", the tool arguments in parentheses.
#pragma once

namespace formatting {

// Fixes the names under which the dialog's settings are stored, as plain constants with no logic.
// A key joins a control's name and one property: Checked for boxes, Text for edits, Value for
// number edits, ItemIndex for combo boxes and HotKey for the hotkey. The names must match those
// given to the controls in TFormattingForm, and renaming one cuts off the values already saved
// under it. Combo boxes are stored by position, so reordering their items changes what existing
// presets mean. CheckBoxPreview has no key, so a preset does not carry the automatic preview
// setting.
inline constexpr const char* kPresetSection = "FormattingForm.rsPropSaver1";
// Kept apart from the array because it names no control property. The default arguments begin and
// end with a double quote, and INI readers such as the Windows profile functions strip an outer
// pair of quotes; inside parentheses the value starts with "(" and keeps them.
inline constexpr const char* kToolArgsUserProperty = "MyCustomToolArgs";

// In the order they are written; "MyCustomToolArgs" comes after "LabeledEditToolArgs.Text",
// so on loading it decides the arguments.
inline constexpr const char* kPresetPropertyKeys[] = {
    "FormatterHotKey.HotKey", "acCheckGroupBoxHotkey.Checked", "AddStuffCheckGroupBox.Checked",
    "ChangeCaseCheckGroupBox.Checked", "CheckBoxEvenBetween.Checked", "CheckBoxJustify.Checked",
    "CheckBoxRemoveLinebreaks.Checked", "FindEdit.Text", "LeadingCheckGroupBox.Checked",
    "NumberEditWidth.Value", "RadioButtonLowercase.Checked", "RadioButtonSentenceCase.Checked",
    "RadioButtonTitleCase.Checked", "RadioButtonUppercase.Checked", "RepEdit.Text",
    "ReplacementCheckGroupBox.Checked", "StripLeadingEdit.Text", "StripperCheckGroupBox.Checked",
    "StripTrailingEdit.Text", "TrailingCheckGroupBox.Checked", "AddPrefixEdit.Text", "AddSuffixEdit.Text",
    "CheckBoxWordWrap.Checked", "TrimLeftCountEdit.Value", "TrimRightCountEdit.Value",
    "CheckGroupBoxTrimLeft.Checked", "CheckGroupBoxTrimRight.Checked", "CheckBoxTrimExcessWhitespace.Checked",
    "RadioButtonInvertCase.Checked", "CheckBoxTrimExcessBlankLines.Checked", "TrimLineCheckGroupBox.Checked",
    "PostFormatCheckGroupBox.Checked", "CheckBoxNewlineSentences.Checked", "CheckBoxIndent.Checked",
    "CheckBoxFixedFont.Checked", "CheckBoxAddToBlanks.Checked", "CheckBoxNoSpacesInTrimLines.Checked",
    "CheckBoxSearchCaseInsensitive.Checked", "CheckBoxSearchRegEx.Checked", "CheckBoxPostAfterPrefix.Checked",
    "LabeledEditEntirePrefix.Text", "LabeledEditEntireSuffix.Text", "acCheckGroupBoxAddEntire.Checked",
    "acCheckGroupBoxSortAndPrune.Checked", "CheckBoxSortCaseInsensitive.Checked",
    "CheckBoxSortRemoveDuplicates.Checked", "ComboBoxSortLines.ItemIndex", "CheckBoxSplitWordBounds.Checked",
    "AddDateCheckGroupBox.Checked", "AddDateFormatEdit.Text", "ComboBoxAddDateType.ItemIndex",
    "CheckBoxSearchCaseInsensitive2.Checked", "CheckBoxSearchCaseInsensitive3.Checked",
    "CheckBoxSearchCaseInsensitive4.Checked", "FindEdit2.Text", "FindEdit3.Text", "FindEdit4.Text",
    "LabeledEditToolArgs.Text", "RepEdit2.Text", "RepEdit3.Text", "RepEdit4.Text",
    "CheckBoxSearchRegEx2.Checked", "CheckBoxSearchRegEx3.Checked", "CheckBoxSearchRegEx4.Checked",
    "acCheckGroupBoxRunTool.Checked", "ComboBoxWhenRunTool.ItemIndex", "CheckBoxRunToolHidden.Checked",
    "LabeledEditToolPath.Text", "ReplacementCheckGroupBox2.Checked", "ReplacementCheckGroupBox3.Checked",
    "ReplacementCheckGroupBox4.Checked", "CheckBoxRegexPerLine.Checked",
    "acCheckGroupBoxStripEverythingAfter.Checked", "acCheckGroupBoxStripEverythingBefore.Checked",
    "EditStripAfter.Text", "EditStripBefore.Text", "ComboBoxToolio_Input.ItemIndex",
    "ComboBoxToolio_Output.ItemIndex",
};

}  // namespace formatting
