// Validation, adding, deleting and the selection of the custom dictionary's word sheets.
#include "word_editors.h"

#include <algorithm>
#include <initializer_list>

#include "ansi_text.h"
#include "configuration_dialog_ctrl.h"
#include "custom_dictionary.h"
#include "platform/desktop/wait_cursor.h"

namespace spell {
namespace {

// The row whose caption equals the text (letter case ignored); -1 for none.
int FindRow(const classlib::TListBox& list, const std::string& text) {
  const auto& items = list.Items();
  // A linear search that takes the first match. The result can be -1 even for a word the
  // dictionary knows, so callers enable Delete only for a row that was found.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (SameTextIgnoringCase(items[i], text)) return static_cast<int>(i);
  }
  return -1;
}

// The row a new caption takes in the list sorted by caption.
int SortedRow(const classlib::TListBox& list, const std::string& caption) {
  // Finds the first caption greater than the new one, so equal captions stay ahead of it, and a
  // caption greater than all goes to the end. With "Apple" and "cat" listed, "bird" gets row 1.
  // The key is the one SortedOrder uses; the two must stay alike, or added rows would break the
  // order of the filled list.
  const std::string key = AnsiLower(caption);
  const auto& items = list.Items();
  const auto at = std::find_if(items.begin(), items.end(),
                               [&](const std::string& item) { return AnsiLower(item) > key; });
  return static_cast<int>(at - items.begin());
}

// The order of the captions sorted with letter case ignored; equal ones keep their order, as
// when each is inserted after its equals. Each caption is lowered once.
std::vector<std::size_t> SortedOrder(const classlib::TStringLines& captions) {
  std::vector<std::string> keys;
  keys.reserve(captions.size());
  for (const std::string& caption : captions) keys.push_back(AnsiLower(caption));
  // Returns positions rather than strings, so one order can rearrange several parallel lists:
  // "pear", "Apple", "fig" give 1, 2, 0.
  std::vector<std::size_t> order(captions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

// The lines taken in that order.
classlib::TStringLines Reordered(classlib::TStringLines& lines,
                                 const std::vector<std::size_t>& order) {
  classlib::TStringLines reordered;
  reordered.reserve(lines.size());
  // The strings are moved out, so the source lines must not be read afterwards, and the order must
  // name each index once.
  for (const std::size_t i : order) reordered.push_back(std::move(lines[i]));
  return reordered;
}

classlib::TStringLines Sorted(classlib::TStringLines lines) {
  // The order is complete before Reordered starts to move strings, as arguments are evaluated
  // before the call.
  return Reordered(lines, SortedOrder(lines));
}

}  // namespace

TWordSheet::TWordSheet(Kind kind, std::string edit_name, std::string list_name)
    : Edit(std::move(edit_name), ""), List(std::move(list_name)), kind_(kind) {
  // The handlers keep the address of this sheet, so it must stay where it was built; a copy would
  // still call the first one. The list gets no handler here: a chosen row arrives through
  // SelectRow.
  Edit.OnChange = [this](classlib::TComponent&) { Validate(); };
  AddButton.OnClick = [this](classlib::TComponent&) { Add(); };
  DeleteButton.OnClick = [this](classlib::TComponent&) { Delete(); };
}

void TWordSheet::Bind(TCustomDictionary* dictionary) {
  dictionary_ = dictionary;
  // The empty list is what makes the next Show read the new dictionary.
  List.Clear();
}

void TWordSheet::Show() {
  // A filled list is kept as it is, since Add and Delete keep it in step with the dictionary. An
  // empty dictionary is simply read again at the next Show.
  if (dictionary_ == nullptr || List.Count() > 0) return;
  // A large dictionary takes a moment to list.
  const desktop::ScopedWaitCursor wait;
  // Both buttons stay off until the edit is validated or a row is handled.
  AddButton.SetEnabled(false);
  DeleteButton.SetEnabled(false);
  classlib::TStringLines words;
  const int count =
      kind_ == kIgnore ? dictionary_->GetIgnoreCount() : dictionary_->GetExcludeCount();
  for (int i = 0; i < count; ++i) {
    words.push_back(kind_ == kIgnore ? dictionary_->GetIgnoreWord(i)
                                     : dictionary_->GetExcludeWord(i));
  }
  List.SetItems(Sorted(std::move(words)));
}

bool TWordSheet::IsOwn(const std::string& word) const {
  // Does not check for a missing dictionary; Validate does so before it calls this.
  return kind_ == kIgnore ? dictionary_->IsIgnored(word) : dictionary_->IsExcluded(word);
}

// Sorts the edit's text into two cases. A word already in this sheet's list can be deleted but not
// added, and its row is selected. Other text clears the selection and can be added if it is not
// empty, is not in the opposite list and has no auto-correct pair: with a pair for "teh", that
// word cannot be added here.
void TWordSheet::Validate() {
  if (dictionary_ == nullptr) return;
  const std::string& text = Edit.Text();
  if (!text.empty() && IsOwn(text)) {
    AddButton.SetEnabled(false);
    const int row = FindRow(List, text);
    List.SetItemIndex(row);
    DeleteButton.SetEnabled(row >= 0);
    return;
  }
  List.SetItemIndex(-1);
  DeleteButton.SetEnabled(false);
  // Needed only to receive the result; what counts is whether a pair exists.
  std::string replacement;
  const bool other_kind = kind_ == kIgnore ? dictionary_->IsExcluded(text)
                                           : dictionary_->IsIgnored(text);
  AddButton.SetEnabled(!text.empty() && !other_kind &&
                       !dictionary_->GetAutoCorrect(text, replacement));
}

void TWordSheet::Add() {
  if (dictionary_ == nullptr) return;
  const std::string text = Edit.Text();
  const bool added =
      kind_ == kIgnore ? dictionary_->AddIgnore(text) : dictionary_->AddExclude(text);
  // The dictionary decides first. If it refuses the word, the list is left alone and the two stay
  // in step.
  if (!added) return;
  classlib::TStringLines items = List.Items();
  const int row = SortedRow(List, text);
  items.insert(items.begin() + row, text);
  List.SetItems(std::move(items));
  // The row was worked out for the new list, so it is selected after the items are set. Validate
  // then asks the dictionary again and sets the buttons.
  List.SetItemIndex(row);
  Validate();
}

void TWordSheet::Delete() {
  if (dictionary_ == nullptr || List.ItemIndex() < 0) return;
  const int row = List.ItemIndex();
  const std::string text = Edit.Text();
  const bool removed =
      kind_ == kIgnore ? dictionary_->RemoveIgnore(text) : dictionary_->RemoveExclude(text);
  if (!removed) return;
  classlib::TStringLines items = List.Items();
  items.erase(items.begin() + row);
  List.SetItems(std::move(items));
  // The row that moves up into the gap is next, or the new last one: deleting row 4 of 5 leads to
  // row 3. Deleting the sole row gives -1.
  const int next = std::min(row, List.Count() - 1);
  // On these sheets the first row is not selected after a delete.
  List.SetItemIndex(next > 0 ? next : -1);
  // The buttons are set directly, because Validate would no longer find the edit's word and would
  // clear the row just selected.
  DeleteButton.SetEnabled(List.ItemIndex() >= 0);
  AddButton.SetEnabled(false);
}

void TWordSheet::SelectRow(int row) {
  List.ClickItem(row);
  // The index is read back from the list, so the edit keeps its text when the click selected
  // nothing.
  if (List.ItemIndex() >= 0) Edit.SetText(List.SelectedText());
}

TPairSheet::TPairSheet() {
  ReplaceEdit.OnChange = [this](classlib::TComponent&) { Validate(); };
  // This edit has its own handler because typing here can change a pair that already exists, not
  // just decide whether Add is enabled.
  WithEdit.OnChange = [this](classlib::TComponent&) { WithChanged(); };
  AddAutoCorrectButton.OnClick = [this](classlib::TComponent&) { Add(); };
  DeleteAutoCorrectButton.OnClick = [this](classlib::TComponent&) { Delete(); };
}

void TPairSheet::Bind(TCustomDictionary* dictionary) {
  dictionary_ = dictionary;
  AutoCorrectList.Clear();
  // Entry i of replacements_ belongs to row i of the list, so both are emptied together.
  replacements_.clear();
}

void TPairSheet::Show() {
  if (dictionary_ == nullptr || AutoCorrectList.Count() > 0) return;
  const desktop::ScopedWaitCursor wait;
  AddAutoCorrectButton.SetEnabled(false);
  DeleteAutoCorrectButton.SetEnabled(false);
  // Sorted once and set in one step: row by row insertion costs the square of the pairs.
  const int count = dictionary_->GetAutoCorrectCount();
  // A negative count is taken as 0; converted to an unsigned size it would ask for a huge list.
  classlib::TStringLines words(static_cast<std::size_t>(std::max(count, 0)));
  classlib::TStringLines replacements(words.size());
  for (int i = 0; i < count; ++i) {
    dictionary_->GetAutoCorrectPair(i, words[static_cast<std::size_t>(i)],
                                    replacements[static_cast<std::size_t>(i)]);
  }
  // One order, taken from the words before they are moved, rearranges both lists, which keeps each
  // pair together: "teh"/"the" and "adn"/"and" give the order 1, 0, so row 0 holds "adn" and its
  // replacement "and".
  const std::vector<std::size_t> order = SortedOrder(words);
  replacements_ = Reordered(replacements, order);
  AutoCorrectList.SetItems(Reordered(words, order));
  AutoCorrectList.SetItemIndex(-1);
}

void TPairSheet::InsertRow(const std::string& word, const std::string& replacement) {
  // The same row is used for the word and its replacement; inserting one without the other would
  // shift the pairs below it.
  const int row = SortedRow(AutoCorrectList, word);
  classlib::TStringLines items = AutoCorrectList.Items();
  items.insert(items.begin() + row, word);
  AutoCorrectList.SetItems(std::move(items));
  replacements_.insert(replacements_.begin() + row, replacement);
  AutoCorrectList.SetItemIndex(row);
}

void TPairSheet::Validate() {
  if (dictionary_ == nullptr) return;
  const std::string& word = ReplaceEdit.Text();
  std::string replacement;
  // For a known word the second edit is left as it is. The selected row also tells WithChanged
  // that further typing there changes this pair.
  if (!word.empty() && dictionary_->GetAutoCorrect(word, replacement)) {
    AddAutoCorrectButton.SetEnabled(false);
    const int row = FindRow(AutoCorrectList, word);
    AutoCorrectList.SetItemIndex(row);
    DeleteAutoCorrectButton.SetEnabled(row >= 0);
    return;
  }
  AutoCorrectList.SetItemIndex(-1);
  DeleteAutoCorrectButton.SetEnabled(false);
  // A new pair needs both texts, and a word that is neither added nor excluded, matching the test
  // on the word sheets.
  AddAutoCorrectButton.SetEnabled(!word.empty() && !WithEdit.Text().empty() &&
                                  !dictionary_->IsIgnored(word) && !dictionary_->IsExcluded(word));
}

void TPairSheet::WithChanged() {
  // While SelectRow fills this edit, the other one still holds the previous word. Without the
  // guard, going from "teh" to the row of "adn" would store "and" as the replacement of "teh".
  if (dictionary_ == nullptr || selecting_) return;
  const int row = AutoCorrectList.ItemIndex();
  std::string replacement;
  if (row >= 0 && dictionary_->GetAutoCorrect(ReplaceEdit.Text(), replacement)) {
    // An existing pair follows the typing at once, without Add: the old pair is removed and the
    // new one stored. The word is unchanged, so its row stays and only the replacement beside it
    // is updated. Equal text causes no write.
    if (replacement != WithEdit.Text()) {
      dictionary_->RemoveAutoCorrect(ReplaceEdit.Text());
      dictionary_->AddAutoCorrect(ReplaceEdit.Text(), WithEdit.Text());
      replacements_[static_cast<std::size_t>(row)] = WithEdit.Text();
    }
    return;
  }
  // Without an existing pair, the text typed here can still decide whether Add is enabled, as an
  // empty replacement is not accepted.
  Validate();
}

void TPairSheet::Add() {
  if (dictionary_ == nullptr) return;
  // A refused pair changes neither the list nor the replacements.
  if (!dictionary_->AddAutoCorrect(ReplaceEdit.Text(), WithEdit.Text())) return;
  InsertRow(ReplaceEdit.Text(), WithEdit.Text());
  Validate();
}

void TPairSheet::Delete() {
  if (dictionary_ == nullptr || AutoCorrectList.ItemIndex() < 0) return;
  const int row = AutoCorrectList.ItemIndex();
  if (!dictionary_->RemoveAutoCorrect(ReplaceEdit.Text())) return;
  classlib::TStringLines items = AutoCorrectList.Items();
  items.erase(items.begin() + row);
  AutoCorrectList.SetItems(std::move(items));
  // Must erase the same row as in the list, or later rows would show the replacement of their
  // neighbour.
  replacements_.erase(replacements_.begin() + row);
  // Here the first row is selected too.
  AutoCorrectList.SetItemIndex(std::min(row, AutoCorrectList.Count() - 1));
  DeleteAutoCorrectButton.SetEnabled(AutoCorrectList.ItemIndex() >= 0);
  AddAutoCorrectButton.SetEnabled(false);
}

void TPairSheet::SelectRow(int row) {
  AutoCorrectList.ClickItem(row);
  if (AutoCorrectList.ItemIndex() < 0) return;
  selecting_ = true;
  // The replacement goes in first, under the guard. The word follows with the guard off, so a
  // change handler run for it finds both edits holding the same pair.
  WithEdit.SetText(Replacement(AutoCorrectList.ItemIndex()));
  selecting_ = false;
  ReplaceEdit.SetText(AutoCorrectList.SelectedText());
}

void PlaceWordSheets(classlib::TComponents& components,
                     const std::array<classlib::TTabSheet*, 3>& sheets, TWordSheet& added,
                     TPairSheet& pairs, TWordSheet& excluded) {
  const auto place = [&](classlib::TTabSheet* sheet,
                         std::initializer_list<classlib::TControl*> controls) {
    // The controls remain members of the sheets passed in; here they just get a parent and an
    // entry among the components, in the order listed.
    for (classlib::TControl* control : controls) {
      control->SetParent(sheet);
      components.Add(*control);
    }
  };
  place(sheets[0], {&added.Edit, &added.AddButton, &added.DeleteButton, &added.List});
  place(sheets[1], {&pairs.ReplaceEdit, &pairs.WithEdit, &pairs.AddAutoCorrectButton,
                    &pairs.DeleteAutoCorrectButton, &pairs.AutoCorrectList});
  place(sheets[2], {&excluded.Edit, &excluded.AddButton, &excluded.DeleteButton, &excluded.List});
}

void CaptionWordSheets(const TConfigurationDialogCtrl& control, TWordSheet& added,
                       TPairSheet& pairs, TWordSheet& excluded) {
  // Fetched once and shared by the three sheets. Nothing but captions is set, so calling this
  // again replaces the texts and leaves entries and selections alone.
  const std::string add = control.GetString(lsDlgAdd);
  const std::string remove = control.GetString(lsDlgDelete);
  added.Edit.SetCaption(control.GetString(lsDlgIgnoreThisWord));
  excluded.Edit.SetCaption(control.GetString(lsDlgExcludeThisWord));
  pairs.ReplaceEdit.SetCaption(control.GetString(lsDlgReplace));
  pairs.WithEdit.SetCaption(control.GetString(lsDlgWith));
  for (classlib::TButton* button : {&added.AddButton, &excluded.AddButton, &pairs.AddAutoCorrectButton}) {
    button->SetCaption(add);
  }
  for (classlib::TButton* button :
       {&added.DeleteButton, &excluded.DeleteButton, &pairs.DeleteAutoCorrectButton}) {
    button->SetCaption(remove);
  }
}

}  // namespace spell
