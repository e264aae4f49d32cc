// Adding a note clip from the quick-note window: its title and text into the group it names.
#include "mainwindow/form/main_form.h"
#include "mainwindow/clip_list/quick_note_form.h"
#include "mainwindow/form/pointer_place.h"
#include "mainwindow/settings/options_form.h"
#include "spell/orto_spell.h"

namespace mainwindow {

TQuickNoteForm& TMainForm::QuickNoteForm() {
  if (!quick_note_form_) {
    quick_note_form_ = std::make_unique<TQuickNoteForm>(Views(), Loop());
    AdoptQuickNoteSettings(*quick_note_form_);
    // The note is spelled as it is typed, like the clip memo.
    if (OrtoSpell) OrtoSpell->RegisterControl(quick_note_form_->RichEditNote);
  }
  return *quick_note_form_;
}

void TMainForm::DoAddNoteClip() {
  TQuickNoteForm& note_form = QuickNoteForm();
  if (note_form.Visible()) return;
  FillGroupPicker(note_form.cxImageComboBoxGroup, LastNoteGroupId);
  note_form.acEditTitle.SetText("");
  note_form.RichEditNote.SetText("");
  const TPointerPlace place = PointerPlace(platform_.ScreenInfo());
  if (note_form.ShowNote(place.pointer.x, place.pointer.y, place.work_area) != classlib::mrOk) {
    return;
  }
  const bool favorite = note_form.CheckBoxMarkQuickAddAsFave.Checked();
  LastNoteGroupId = note_form.cxImageComboBoxGroup.Value();
  std::string title = note_form.acEditTitle.Text();
  // The memo's lines end with CR LF, as a clip's do.
  std::string note = note_form.RichEditNote.Text();
  // The title line does not tell typing from a paste: a note taken from it is not known to be
  // the person's own writing.
  const bool note_from_title = note.empty() && !title.empty();
  if (note_from_title) std::swap(note, title);
  if (LastNoteGroupId == -1 || note.empty()) return;
  if (title.empty()) title = BuildClipTitle(true, "", note, "");
  // The person's own note, unless text from elsewhere or a rewrite by the program went in.
  AddClipTextRow(note, title, LastNoteGroupId, GetGroupTitle(LastNoteGroupId), favorite,
                 /*written_here=*/!note_from_title && !note_form.NoteHoldsOtherText());
  if (options_ != nullptr && options_->CheckBoxPlaySoundOnMiscOperations.Checked()) {
    PlayCaptureSound();
  }
}

}  // namespace mainwindow
