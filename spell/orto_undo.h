// One undo entry of a check, and the text-change states that every replacement and step over a
// word reports to the parser events, so that a listener can tell a user's change from an
// automatic one and from an undo.
#pragma once

#include <string>

namespace spell {

enum TSpellAction { saIgnore, saIgnoreAll, saChange, saChangeAll, saAdd, saAutoCorrect };

// Text-change states.
inline constexpr int kStateChange = 0;  // Change, Delete repeated, Change edited
inline constexpr int kStateChangeAll = 1;
inline constexpr int kStateAutoCorrect = 2;  // also the check loop's automatic replacements
inline constexpr int kStateUndoChange = 3;
inline constexpr int kStateUndoChangeAll = 4;
inline constexpr int kStateUndoAutoCorrect = 5;
inline constexpr int kStateIgnore = 10;
inline constexpr int kStateIgnoreAll = 11;
inline constexpr int kStateAdd = 12;

// Undo states given to the parser's undo hook.
inline constexpr int kUndoRecorded = 0;
inline constexpr int kUndoBefore = 1;
inline constexpr int kUndoAfter = 2;

struct TOrtoUndo {
  int x = 0;  // the parser's position when the entry was made: column and line
  int y = 0;
  std::string word;
  TSpellAction action = saIgnore;
  std::string replacement;
  bool automatic = false;  // made by the check loop, not by the user
  bool edited = false;     // made by ChangeEdited
  int data = 0;            // the parser's undo hook may fill it
};

}  // namespace spell
