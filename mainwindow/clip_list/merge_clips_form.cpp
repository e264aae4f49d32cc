/*
 * Wires a modal dialog that edits a separator and an order, and asks its owner through callbacks
 * for a new preview or a copy to the clipboard. The dialog merges nothing itself: a change of
 * either input only calls OnPreviewWanted, and the owner fills the preview. Both closing buttons
 * go through Close, which stores the result that Execute compares with OK.
 */
#include "mainwindow/clip_list/merge_clips_form.h"

#include <algorithm>
#include <initializer_list>

namespace mainwindow {

TMergeClipsForm::TMergeClipsForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("MergeClipsForm", views, loop) {
  SetCaption("Merge Clips");
  MinWidth = 368;
  MinHeight = 256;
  Placement = classlib::TFormPlacement{0, 0, 520, 400, classlib::wsNormal};
  EditSeparator.SetCaption("Separator String:");
  LabelNote.SetCaption("(note: you can use \\n and \\t for newlines and tabs)");
  RichEditMergePreview.SetCaption("Preview:");
  RichEditMergePreview.MultiLine = true;
  CheckBoxCombineReverseOrder.SetCaption("Combine in reverse order.");
  ButtonCopy.SetCaption("&Copy");
  ButtonCancel.SetCaption("Cancel");
  ButtonCancel.Cancel = true;
  ButtonOk.SetCaption("&Ok");
  ButtonOk.Default = true;
  EditSeparator.OnChange = [this](classlib::TComponent&) {
    // An unset callback is skipped, so the form also works before its owner has connected it.
    if (OnPreviewWanted) OnPreviewWanted();
  };
  CheckBoxCombineReverseOrder.OnClick = [this](classlib::TComponent&) {
    if (OnPreviewWanted) OnPreviewWanted();
  };
  EditSeparator.DropDown = true;
  ButtonCopy.OnClick = [this](classlib::TComponent&) {
    if (CopyText) CopyText(RichEditMergePreview.Text());
  };
  ButtonCancel.OnClick = [this](classlib::TComponent&) { Close(classlib::mrCancel); };
  ButtonOk.OnClick = [this](classlib::TComponent&) {
    // The choices are reordered before the form closes, so they are up to date when Execute
    // returns; Cancel leaves them as they were.
    EditSeparator.Choices = MoveChoiceToTop(EditSeparator.Choices, EditSeparator.Text());
    Close(classlib::mrOk);
  };
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &EditSeparator, &LabelNote, &RichEditMergePreview, &CheckBoxCombineReverseOrder,
           &ButtonCopy, &ButtonCancel, &ButtonOk}) {
    components_.Add(*part);
  }
}

bool TMergeClipsForm::Execute() {
  // Cleared before each showing, so the result of an earlier one cannot count for this one.
  ModalResult = classlib::mrNone;
  return ShowModal() == classlib::mrOk;
}

void TMergeClipsForm::Close(classlib::TModalResult result) {
  ModalResult = result;
  Hide();
}

classlib::TStringLines MoveChoiceToTop(classlib::TStringLines choices, const std::string& choice) {
  const auto found = std::find(choices.begin(), choices.end(), choice);
  // In an empty list begin() equals end(), so the second test is what sends that case on to the
  // insert.
  if (found == choices.begin() && found != choices.end()) return choices;
  if (found != choices.end()) choices.erase(found);
  // With choices a, b, c, picking c gives c, a, b, while a new d gives d, a, b, c; the list is not
  // shortened here.
  choices.insert(choices.begin(), choice);
  return choices;
}

}  // namespace mainwindow
