// Adding a note clip from the quick-note window: its title and text into the group it names.
#include "mainwindow/form/main_form.h"
#include "mainwindow/form/pointer_place.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {

TQuickNoteForm& TMainForm::QuickNoteForm() {
  if (!quick_note_form_) {
    quick_note_form_ = std::make_unique<TQuickNoteForm>(Views(), Loop());
    AdoptQuickNoteSettings(*quick_note_form_);
  }
  return *quick_note_form_;
}

void TMainForm::DoAddNoteClip() {
  TQuickNoteForm& note_form = QuickNoteForm();
  if (note_form.Visible()) return;
  FillGroupPicker(note_form.cxImageComboBoxGroup, LastNoteGroupId);
  note_form.acEditTitle.SetText("");
  note_form.RichEditNote.SetLines({});
  const TPointerPlace place = PointerPlace(platform_.ScreenInfo());
  if (note_form.ShowNote(place.pointer.x, place.pointer.y, place.work_area) != classlib::mrOk) {
    return;
  }
  const bool favorite = note_form.CheckBoxMarkQuickAddAsFave.Checked();
  LastNoteGroupId = note_form.cxImageComboBoxGroup.Value();
  std::string title = note_form.acEditTitle.Text();
  std::string note;
  const classlib::TStringLines& lines = note_form.RichEditNote.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) note += (i ? "\r\n" : "") + lines[i];
  if (note.empty() && !title.empty()) std::swap(note, title);
  if (LastNoteGroupId == -1 || note.empty()) return;
  if (title.empty()) title = BuildClipTitle(true, "", note, "");
  ManuallyAddNewClipText(note, title, LastNoteGroupId, favorite);
  if (options_ != nullptr && options_->CheckBoxPlaySoundOnMiscOperations.Checked()) {
    PlayCaptureSound();
  }
}

}  // namespace mainwindow
