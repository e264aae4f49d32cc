// TOrtoLiveRichEdit, spelling as the user types in one watched memo: it keeps a cache of the
// checked lines, re-checks only the visible lines whose text changed, leaves the word being
// typed (the one that ends at the caret of the focused memo) unmarked, corrects a word
// automatically when a separator is typed after it, remembers words ignored once together with
// the word before them, and forgets its marks when Ignore All or Add change what counts as a
// word. A view asks it for the misspelled ranges to underline. GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "custom_dictionary.h"
#include "live_line_cache.h"
#include "platform/classlib/color.h"
#include "platform/classlib/edit_control.h"
#include "spell_popup_menu.h"

namespace classlib {
class TRichMemo;
}

namespace spell {

class TMemoLines;
class TOrtoSpellBase;

// A misspelled word as character positions of the memo's whole text.
struct TLiveError {
  int start = 0;
  int length = 0;
  bool operator==(const TLiveError&) const = default;
};

class TOrtoLiveRichEdit {
 public:
  // Both must outlive the object.
  TOrtoLiveRichEdit(TOrtoSpellBase& spell, classlib::TRichMemo& memo);
  ~TOrtoLiveRichEdit();
  TOrtoLiveRichEdit(const TOrtoLiveRichEdit&) = delete;
  TOrtoLiveRichEdit& operator=(const TOrtoLiveRichEdit&) = delete;

  classlib::TRichMemo& Memo() const { return memo_; }

  // The values the component pushes; the configuration's soLiveSpelling and soLiveCorrect
  // also decide while the object follows the configuration.
  void SetLiveSpelling(bool on);
  void SetLiveCorrect(bool on);
  void SetFollowConfig(bool on);
  TColor LiveColor() const { return live_color_; }
  void SetLiveColor(TColor color);
  // The characters after which a word is corrected automatically.
  std::string CorrectionTriggers = std::string(" .,;:\t");

  bool WatchingSpelling() const { return watching_spelling_; }
  bool WatchingCorrection() const { return watching_correction_; }
  void UpdateWatching();
  void MarkAllDirty();

  // Checks the lines first..last (0-based, inclusive) that are dirty or whose text changed.
  // With the memo focused, the word that ends at the caret is being typed: it is not marked
  // and its line stays dirty. Returns the number of lines checked.
  int CheckLines(int first_line, int last_line, bool focused);
  // The misspelled words of the lines first..last as last checked.
  std::vector<TLiveError> Errors(int first_line, int last_line) const;
  // Both, as a paint asks for them.
  std::vector<TLiveError> CheckAndGetErrors(int first_line, int last_line, bool focused);
  const std::vector<TLineCache>& Lines() const { return lines_; }

  // After the key of a typed character is released: a trigger character typed after a word
  // that has an automatic correction replaces the word; the caret stays after the separator.
  // True when a word was replaced.
  bool LiveCorrect(char typed);
  // The keys as the memo reports them: a character typed is remembered, and the release of
  // the key corrects after it (LiveCorrect) and forgets it. True when a word was replaced.
  void KeyTyped(char typed);
  bool KeyReleased();

  // A right click at a character of the memo (-1: the keyboard's menu key, at the caret): on
  // a misspelled word the word is selected and the suggestion popup shows at the screen point.
  // A replacement chosen there goes into the text with the caret after it (Change All: every
  // occurrence), Ignore ignores this occurrence, Spelling opens the dialog on the word. True
  // when the click was on a misspelled word, so the memo's own menu stays closed.
  bool ContextMenu(int position, int screen_x, int screen_y);
  // The items the suggestion popup offers.
  TSpellPopupOptions MenuOptions = static_cast<TSpellPopupOptions>(~PopupOptionBit(spCancel));

  // The selected word is ignored where it stands (kStateIgnore): wherever it follows the same
  // word it is accepted from now on, after any other word it stays marked. After Ignore All
  // or Add (kStateIgnoreAll, kStateAdd) the selection collapses and every line is checked
  // again.
  void IgnoreWord(int state);
  // Every occurrence of the word in the text becomes the replacement; the selection stays on
  // the same text.
  void ChangeAll(const std::string& word, const std::string& replacement);
  // The spelling dialog checks the selection; its changes come back into the text.
  void CheckSelectionWithDialog();

  // The underlines must be drawn anew.
  std::function<void()> OnInvalidate;

 private:
  struct WordAt {
    std::string word;
    int first_column = 0;
    int end_column = 0;
  };
  std::vector<WordAt> CutWords(const std::string& line) const;
  // Previous: the word before it on its line, for the words ignored once.
  bool IsWordAccepted(const std::string& word, const std::string& previous);
  void OnIgnoreWordNotified();
  int CheckLinesOf(const TMemoLines& memo_lines, int first_line, int last_line, bool focused);
  std::vector<TLiveError> ErrorsOf(const TMemoLines& memo_lines, int first_line,
                                   int last_line) const;
  void Invalidate() {
    if (OnInvalidate) OnInvalidate();
  }

  TOrtoSpellBase& spell_;
  classlib::TRichMemo& memo_;
  bool live_spelling_ = true;
  bool live_correct_ = true;
  bool follow_config_ = true;
  TColor live_color_ = 0x0000FF;  // red
  bool watching_spelling_ = false;
  bool watching_correction_ = false;
  std::vector<TLineCache> lines_;
  char last_typed_ = 0;
  // The memory of Ignore only counts while the popup offers it.
  bool use_ignore_context_ = true;
  // Words ignored once, and for each (in lower case, as the previous words) the words that
  // stood before it where it was ignored.
  TCustomDictionary ignore_dictionary_;
  std::map<std::string, std::set<std::string>> ignore_words_;
  bool changing_all_ = false;
  // What the spelling dialog checks: the engine checks edit controls.
  classlib::TEditControl check_copy_;
};

}  // namespace spell
