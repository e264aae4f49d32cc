// TMemoCheckCopy, a spelling dialog check of a rich memo: the engine checks edit controls, so
// the memo's text and selection go into one, the memo follows the copy as the check goes (the
// presented word selected, each change shown at once) and what the check changed comes back
// into the memo as the user's edit. The copy lies where the memo shows its text, so the dialog
// is placed by the word. The engine's own prompt and replace handlers still run and are put
// back on every way out. GUI thread only.
#pragma once

#include "platform/classlib/edit_control.h"
#include "orto_spell_base.h"

namespace classlib {
class TRichMemo;
}

namespace spell {

class TMemoCheckCopy {
 public:
  // Memo and copy must outlive the object.
  TMemoCheckCopy(TOrtoSpellBase& spell, classlib::TRichMemo& memo, classlib::TEditControl& copy);
  ~TMemoCheckCopy();
  TMemoCheckCopy(const TMemoCheckCopy&) = delete;
  TMemoCheckCopy& operator=(const TMemoCheckCopy&) = delete;

  // Each returns once the check has ended (the copy must stay until then), the dialog's
  // commands running meanwhile. The smart check: the selection, or the text from the caret
  // on, then the rest.
  void CheckSmart();
  // The selection only, the dialog placed under it and no end message.
  void CheckSelection();

 private:
  void PlaceCopy();
  void ShowCopy();
  void TakeBack();

  TOrtoSpellBase& spell_;
  classlib::TRichMemo& memo_;
  classlib::TEditControl& copy_;
  TOrtoSpellBase::WordPromptEvent prompt_;
  TOrtoSpellBase::ReplaceWordEvent replace_;
  bool synchronous_;
};

}  // namespace spell
