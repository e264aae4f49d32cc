// The sheets that list and edit one custom dictionary's entries: added words, auto-correct
// pairs and excluded words. Each sheet has its edit(s), Add and Delete and a list sorted by
// caption; every Add and Delete changes the bound dictionary at once, and typing into an edit
// selects the entry it names and enables only the button that makes sense. The options dialog
// and the custom dictionary editor both hold them. GUI thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/classlib/button.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/list_box.h"
#include "platform/classlib/page_control.h"

namespace spell {

class TConfigurationDialogCtrl;

class TCustomDictionary;

// Added words (kind kIgnore) or excluded words (kind kExclude).
class TWordSheet {
 public:
  enum Kind { kIgnore, kExclude };
  TWordSheet(Kind kind, std::string edit_name, std::string list_name);

  classlib::TEdit Edit;
  classlib::TListBox List;
  classlib::TButton AddButton{"AddButton"};
  classlib::TButton DeleteButton{"DeleteButton"};

  // The dictionary the sheet works on (not owned; none: the sheet does nothing); the list is
  // emptied and filled again when the sheet is shown.
  void Bind(TCustomDictionary* dictionary);
  // The sheet is shown: fills the list when it is empty.
  void Show();
  // Selecting a row puts its word into the edit.
  void SelectRow(int row);
  // The Delete key in the list.
  void DeleteKey() { Delete(); }

 private:
  void Validate();
  void Add();
  void Delete();
  bool IsOwn(const std::string& word) const;

  Kind kind_;
  TCustomDictionary* dictionary_ = nullptr;
};

// Auto-correct pairs: the list shows each word; Replacement(row) its replacement.
class TPairSheet {
 public:
  TPairSheet();

  classlib::TEdit ReplaceEdit{"ReplaceEdit", ""};
  classlib::TEdit WithEdit{"WithEdit", ""};
  classlib::TListBox AutoCorrectList{"AutoCorrectList"};
  classlib::TButton AddAutoCorrectButton{"AddAutoCorrectButton"};
  classlib::TButton DeleteAutoCorrectButton{"DeleteAutoCorrectButton"};

  void Bind(TCustomDictionary* dictionary);
  void Show();
  void SelectRow(int row);
  void DeleteKey() { Delete(); }
  const std::string& Replacement(int row) const { return replacements_.at(row); }

 private:
  void Validate();
  void WithChanged();
  void Add();
  void Delete();
  void InsertRow(const std::string& word, const std::string& replacement);

  TCustomDictionary* dictionary_ = nullptr;
  std::vector<std::string> replacements_;  // beside the list's rows
  bool selecting_ = false;
};

// Puts each sheet's edits, buttons and list on its tab sheet (added, pairs, excluded) and
// into the form's components, for a view that lays the form out from them.
void PlaceWordSheets(classlib::TComponents& components,
                     const std::array<classlib::TTabSheet*, 3>& sheets, TWordSheet& added,
                     TPairSheet& pairs, TWordSheet& excluded);
// The captions of the three sheets' edits and buttons, in the user-interface language.
void CaptionWordSheets(const TConfigurationDialogCtrl& control, TWordSheet& added,
                       TPairSheet& pairs, TWordSheet& excluded);

}  // namespace spell
