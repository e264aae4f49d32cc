// What the spelling engine asks of the host of its spelling dialog during a check: show the
// dialog, present a problem word, hide or close it, show the end-of-check message and ask the
// smart check's question. The dialog layer hosts the real forms; the engine keeps the state
// that decides when each call is made. GUI thread only.
#pragma once

#include <string>

namespace spell {

enum TSpellUI { suiDialog, suiSilent };
enum TSpellEndMessage { emNever, emAlways, emExceptCancel, emNoDialog };
enum TSpellEndPosition { epHome, epOriginal, epNoModify };
enum TSpellDialogInitialPos {
  ipScreenCenter,
  ipUnderSelection,
  ipAvoidControl,
  ipUserDefined,
  ipLastUserPos,
  ipIgnore,
  ipDesktopCenter,
};
enum TSpellDialogAvoidPos { saNone, saAvoid, saAvoidUpDown, saMove, saMoveUpDown };

class TSpellDialogHost {
 public:
  virtual ~TSpellDialogHost() = default;

  // Creates the dialog when none exists, places it by the engine's DialogInitialPos, moves it
  // off the selected word by DialogSelectionAvoid and shows it.
  virtual void ShowSpellDialog() = 0;
  // Remembers the dialog's position; with close it also hides and releases the dialog (inside
  // a sequence the dialog stays open between passes).
  virtual void HideSpellDialog(bool close) = 0;
  // Fills the dialog with the problem word ("word word" for a repeated one).
  virtual void PromptWord(const std::string& word, bool repeated) = 0;
  // An information box with an OK button, owned by the application.
  virtual void ShowEndMessage(const std::string& text, const std::string& caption) = 0;
  // An information box with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

}  // namespace spell
