/*
 * Builds the dialog in which a clip group's properties are edited. The constructor sets captions,
 * limits and button handlers once and registers the controls in components_, which ContentPart
 * hands out. TMainForm::ShowEditGroupForm then fills the controls, shows the form modally and
 * reads them back only after mrOk. Both buttons end in CloseWith, which hides the form without
 * destroying it, so one instance serves each edit and must be refilled before it is shown again.
 */
#include "mainwindow/group_tree/edit_group_form.h"

#include <initializer_list>

namespace mainwindow {
namespace {

// What a virtual folder is and what its condition may use.
const classlib::TStringLines kSqlHelp = {
    "A virtual folder holds no clips of its own: it shows the clips of every other folder that "
    "match the SQL condition below, written over the clip fields.",
    "",
    "Examples:",
    "  Title LIKE '%invoice%'",
    "  ClipText LIKE '%http%' AND IsInRecyleBin=False",
    "  CreationDateTime >= DateTimeMinusOneDay",
    "",
    "Special fields:",
    "  IsInRecyleBin, IsInClipboard, IsInClipboardNew, IsInClipboardOld, IsInFavorites",
    "  DateTimeCurrent, DateTimeMinusThirtyMinutes, DateTimeMinusOneHour,",
    "  DateTimeMinusSixHours, DateTimeMinusTwelveHours, DateTimeMinusOneDay,",
    "  DateTimeMinusTwoDays, DateTimeMinusFiveDays, DateTimeMinusSevenDays,",
    "  DateTimeMinusFourteenDays, DateTimeMinusThirtyDays",
};

}  // namespace

TEditGroupForm::TEditGroupForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("EditGroupForm", views, loop) {
  SetCaption("Edit Group Properties");
  MinWidth = 398;
  MinHeight = 400;
  Placement = classlib::TFormPlacement{0, 0, 460, 720, classlib::wsNormal};
  EditTitle.SetCaption("Title:");
  acImagesComboBoxGroupIcons.SetCaption("Icon:");
  acImagesComboBoxGroupIcons.Images = "ImageListGroups";
  acNumberEditOrderWeight.SetCaption("Display Order Weight:");
  acNumberEditGroupId.SetCaption("ID#:");
  // The ID is for display only; ShowEditGroupForm fills it but does not read it back.
  acNumberEditGroupId.ReadOnly = true;
  MemoDescription.SetCaption("Desc.:");
  CheckBoxGroupQpRoot.SetCaption("Show on Root QuickPaste Menu");
  // Neither QuickPaste box is filled or read back by ShowEditGroupForm, so both stay disabled.
  CheckBoxGroupQpRoot.SetEnabled(false);
  CheckBoxGroupQpSubmenu.SetCaption("Show on Submenu of QuickPaste Menu");
  CheckBoxGroupQpSubmenu.SetEnabled(false);
  GroupHotKey.SetCaption("Popup Hotkey:");
  CheckBoxIsVirtual.SetCaption("Virtual Folder (contents are the result of a database filter)");
  MemoSqlFilter.SetCaption("SQL:");
  MemoSqlHelp.SetLines(kSqlHelp);
  MemoSqlHelp.ReadOnly = true;
  EditCustomSortSql.SetCaption("Custom Menu Sorting SQL:");
  ButtonCancel.SetCaption("Cancel");
  ButtonCancel.Cancel = true;
  ButtonOk.SetCaption("OK");
  ButtonOk.Default = true;
  ButtonCancel.OnClick = [this](classlib::TComponent&) { CloseWith(classlib::mrCancel); };
  ButtonOk.OnClick = [this](classlib::TComponent&) { CloseWith(classlib::mrOk); };
  // A new control has to be added to this list as well as to the class, or it will be missing from
  // what ContentPart returns.
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &EditTitle, &acImagesComboBoxGroupIcons, &acNumberEditOrderWeight, &acNumberEditGroupId,
           &MemoDescription, &CheckBoxGroupQpRoot, &CheckBoxGroupQpSubmenu, &GroupHotKey,
           &CheckBoxIsVirtual, &MemoSqlFilter, &MemoSqlHelp, &EditCustomSortSql, &ButtonCancel,
           &ButtonOk}) {
    components_.Add(*part);
  }
}

// The result is stored before hiding, so code that reacts to the hide already finds it.
// ShowEditGroupForm sets it back to mrNone before the next showing.
void TEditGroupForm::CloseWith(classlib::TModalResult result) {
  ModalResult = result;
  Hide();
}

}  // namespace mainwindow
