// TQuickNoteForm ("Add a Quick Note"), the small window that takes a note clip: its title,
// its text and whether it is a favourite, placed by the mouse pointer inside its monitor;
// Ctrl+Enter anywhere in it submits the note, into the group its picker names.
// GUI thread only.
#pragma once

#include <cstdint>

#include "mainwindow/group_tree/group_picker.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/rich_memo.h"
#include "platform/desktop/screen.h"

namespace mainwindow {

class TQuickNoteForm : public classlib::TForm {
 public:
  explicit TQuickNoteForm(classlib::TViewFactory* views,
                          classlib::MessageLoop& loop = classlib::MainLoop());
  // The view lets go of the note's memo as it goes: it must go while the memo still exists.
  ~TQuickNoteForm() override { SetView(nullptr); }
  TQuickNoteForm(const TQuickNoteForm&) = delete;
  TQuickNoteForm& operator=(const TQuickNoteForm&) = delete;

  classlib::TCheckBox CheckBoxMarkQuickAddAsFave{"CheckBoxMarkQuickAddAsFave", true};
  classlib::TEdit acEditTitle{"acEditTitle", ""};
  // Watched by the spelling component as the user types.
  classlib::TRichMemo RichEditNote{"RichEditNote"};
  TGroupPicker cxImageComboBoxGroup{"cxImageComboBoxGroup"};

  // Shows the window modally by the pointer; 1 (OK) when submitted by OK or Ctrl+Enter,
  // 2 (Cancel) otherwise.
  int ShowNote(std::int32_t pointer_x, std::int32_t pointer_y, const desktop::Rect& monitor);
  // The form's key preview: Ctrl+Enter submits and is swallowed.
  bool FormKeyDown(std::uint16_t key, bool ctrl);
  // Whether the note's text got more than the person's typing since the window last showed:
  // text pasted or dropped in, or a rewrite by the program (a spelling correction).
  bool NoteHoldsOtherText() const { return note_holds_other_text_; }

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  classlib::TComponents components_;
  bool submitted_by_keys_ = false;
  bool note_holds_other_text_ = false;
};

}  // namespace mainwindow
