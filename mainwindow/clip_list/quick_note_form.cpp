/*
 * Runs a small modal window for typing a note and reports whether it was submitted. ShowNote
 * places the window, resets the flags of the previous showing and waits; meanwhile the key handler
 * may submit, and the memo's change handler records text that was not typed. The caller reads the
 * fields after ShowNote returns.
 */
#include "mainwindow/clip_list/quick_note_form.h"

#include <initializer_list>

#include "mainwindow/form/small_dialog_placement.h"
#include "platform/classlib/virtual_keys.h"

namespace mainwindow {

TQuickNoteForm::TQuickNoteForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("QuickNoteForm", views, loop) {
  SetCaption("Add a Quick Note");
  SetStayOnTop(true);
  MinWidth = 240;
  MinHeight = 200;
  Placement = classlib::TFormPlacement{0, 0, 360, 300, classlib::wsNormal};
  CheckBoxMarkQuickAddAsFave.SetCaption("Mark as Favorite");
  acEditTitle.SetCaption("Title:");
  cxImageComboBoxGroup.SetCaption("Group:");
  RichEditNote.DialogLines = 6;
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &CheckBoxMarkQuickAddAsFave, &acEditTitle, &RichEditNote, &cxImageComboBoxGroup}) {
    components_.Add(*part);
  }
  OnKeyDown = [this](std::uint16_t key, bool ctrl) { return FormKeyDown(key, ctrl); };
  // Opened by a hotkey over another program, the note is typed at once: its text takes the keys.
  OnShow = [this] { FocusControl(RichEditNote); };
  RichEditNote.OnChange = [this](classlib::TRichMemo& note) {
    // The flag is only ever raised here: typing after a paste does not clear it, and it lasts
    // until the next ShowNote.
    if (note.LastChange() != classlib::TTextChange::tcTyped) note_holds_other_text_ = true;
  };
}

int TQuickNoteForm::ShowNote(std::int32_t pointer_x, std::int32_t pointer_y,
                             const desktop::Rect& monitor) {
  PlaceNoteNearPointer(Placement, pointer_x, pointer_y, monitor);
  submitted_by_keys_ = false;
  // Reset after DoAddNoteClip has emptied the memo, so a change reported by that SetText does not
  // mark the new note.
  note_holds_other_text_ = false;
  const classlib::TModalResult result = ShowModal();
  // A submit by keys counts as OK whatever ShowModal returned.
  if (submitted_by_keys_) return classlib::mrOk;
  return result == classlib::mrOk ? classlib::mrOk : classlib::mrCancel;
}

bool TQuickNoteForm::FormKeyDown(std::uint16_t key, bool ctrl) {
  // False leaves the key unhandled, so Enter without Ctrl still reaches the focused control.
  if (!ctrl || key != classlib::kVkReturn) return false;
  submitted_by_keys_ = true;
  ModalResult = classlib::mrOk;
  Hide();
  return true;
}

}  // namespace mainwindow
