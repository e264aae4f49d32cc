// The suggestion popup menu: its entries for each option set, and what the engine returns and
// stores for the item chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_dialogs_fixture.h"
#include "platform/classlib/menu.h"
#include "small_engine.h"
#include "spell/orto_spell_base.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

using testing_support::TempDir;

// "caption#tag", "!" when disabled, a sub-menu's items in brackets.
std::vector<std::string> Render(const std::vector<TSpellPopupEntry>& entries) {
  // Works recursively, so a sub-menu's items take the same form as the top level's and a whole
  // menu compares as one list of strings.
  std::vector<std::string> lines;
  for (const TSpellPopupEntry& entry : entries) {
    std::string line = entry.caption + "#" + std::to_string(entry.tag) + (entry.enabled ? "" : "!");
    if (!entry.children.empty()) {
      line += "[";
      for (const std::string& child : Render(entry.children)) line += child + ",";
      // Each child left a comma behind it, and the list is not empty here, so the last character
      // is a comma that can become the closing bracket.
      line.back() = ']';
    }
    lines.push_back(line);
  }
  return lines;
}

constexpr TSpellPopupOptions kAll = 0xFE;  // every option but Cancel

// A tag is the ordinal of the option that the item answers with; separators, sub-menu headings and
// the "(no suggestions)" line carry 0. The tag is what tells the same suggestion apart: "dog" is 7
// at the top, 3 under Change All and 2 under Auto Correct. Without an active custom dictionary Add
// stays but is disabled, while Auto Correct is left out. Without suggestions both sub-menus go.
TEST(PopupEntriesTest, ItemsOrderAndCaptions) {
  struct Row {
    const char* name;
    TSpellPopupOptions options;
    std::vector<std::string> suggestions;
    bool active_custom;
    std::vector<std::string> expected;
  } rows[] = {
      {"everything", kAll, {"dog", "dig"}, true,
       {"dog#7", "dig#7", "-#0", "I&gnore#6", "&Ignore All#5", "&Add#4", "-#0",
        "&Change All#0[dog#3,dig#3]", "A&uto Correct#0[dog#2,dig#2]", "&Spelling ...#1"}},
      {"no suggestions, no active dictionary", kAll, {}, false,
       {"(no suggestions)#0!", "-#0", "I&gnore#6", "&Ignore All#5", "&Add#4!", "-#0",
        "&Spelling ...#1"}},
      {"auto correct needs the active dictionary",
       PopupOptionBit(spChangeAll) | PopupOptionBit(spAutoCorrect), {"dog"}, false,
       {"-#0", "&Change All#0[dog#3]"}},
      {"ignore only", PopupOptionBit(spIgnore), {"dog"}, true, {"I&gnore#6", "-#0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The captions come through a callback, fixed to English here so that the expected text does
    // not depend on a language setting.
    const auto entries = BuildPopupEntries(row.options, row.suggestions, row.active_custom,
                                           [](TSpellLanguageString number) {
                                             return GetSpellLanguageString(number, ltEnglish);
                                           });
    EXPECT_EQ(Render(entries), row.expected);
  }
}

TEST(PopupMenuTest, TheChosenItemGivesTheResultAndIsStored) {
  struct Row {
    int tag;
    const char* caption;
    TSpellPopupOption result;
    const char* word;
  } rows[] = {
      {spReplace, "dog", spReplace, "dog"},         {spChangeAll, "dog", spChangeAll, "dog"},
      {spAutoCorrect, "dog", spAutoCorrect, "dog"}, {spAdd, "&Add", spAdd, "dgo"},
      {spIgnoreAll, "&Ignore All", spIgnoreAll, "dgo"}, {spIgnore, "I&gnore", spIgnore, "dgo"},
      {spDialog, "&Spelling ...", spDialog, "dgo"}, {spCancel, "", spCancel, "dgo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    // A new folder and engine for each row keep one row's stored entry from answering for the
    // next. The folder is declared first, so it outlives the engine that uses it.
    TempDir dir;
    TOrtoSpellBase spell;
    testing::ConfigureSmallEngine(spell, dir.str());
    std::vector<std::string> shown;
    // Starts as something other than spCancel, so the later check can pass only if the inner call
    // set it.
    TSpellPopupOption nested = spReplace;
    spell.OnPopupDoMenu = [&](const std::vector<TSpellPopupEntry>& entries, int, int, int& action,
                              std::string& chosen) {
      shown = Render(entries);
      std::string again = "dgo";
      nested = spell.ShowPopupMenu(kAll, again, 0, 0);  // refused while this one shows
      // The handler answers through these two references. The caption becomes the word for
      // replace, change all and auto correct; for the others, such as "&Add", the word must stay
      // "dgo".
      action = row.tag;
      chosen = row.caption;
    };
    int heard = -1;
    // The address of heard serves as the listener's key, and the result is read from the listener
    // list itself, not from the argument.
    spell.popup_result_listeners.Add(&heard, [&](void*) {
      heard = spell.popup_result_listeners.result;
    });

    std::string word = "dgo";
    EXPECT_EQ(spell.ShowPopupMenu(kAll, word, 10, 20), row.result);
    EXPECT_EQ(word, row.word);
    EXPECT_EQ(heard, row.result);
    EXPECT_EQ(nested, spCancel);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "dog#7");

    // All four stores are checked for each row, so a choice written to the wrong place fails as
    // well. Change All and Ignore All go to the internal dictionary, Auto Correct and Add to the
    // active custom one; the remaining results store nothing.
    std::string replacement;
    EXPECT_EQ(spell.InternalDictionary().GetAutoCorrect("dgo", replacement),
              row.result == spChangeAll);
    EXPECT_EQ(spell.ActiveCustomDictionary()->GetAutoCorrect("dgo", replacement),
              row.result == spAutoCorrect);
    EXPECT_EQ(spell.ActiveCustomDictionary()->IsIgnored("dgo"), row.result == spAdd);
    EXPECT_EQ(spell.InternalDictionary().IsIgnored("dgo"), row.result == spIgnoreAll);
  }
}

// Without a handler of the application's, the dialogs' component pops the entries up as a
// menu at the word's point; the item the user clicks is the result.
TEST(PopupMenuTest, TheComponentShowsTheEntriesAsAMenuOfItsOwn) {
  TempDir dir;
  testing::ScriptedViews views;
  TOrtoSpellDialogs spell(&views, nullptr);
  testing::ConfigureSmallEngine(spell, dir.str());
  std::vector<std::string> captions;
  std::pair<int, int> place;
  views.Script = [&](classlib::TForm& form) {
    classlib::TMenuItem* menu = form.PopupMenuPart();
    EXPECT_NE(menu, nullptr);
    // The lambda returns a value, so a fatal ASSERT cannot be used in it. The check above records
    // the failure, and this return keeps the null menu from being used.
    if (menu == nullptr) return classlib::mrCancel;
    place = {form.Placement.Left, form.Placement.Top};
    for (const auto& item : menu->Items()) captions.push_back(item->Caption());
    for (const auto& item : menu->Items()) {
      if (item->Caption() == "&Ignore All") item->Click();
    }
    // Read after the click, so the form closes with whatever the clicked item set.
    return form.ModalResult;
  };
  std::string word = "dgo";
  EXPECT_EQ(spell.ShowPopupMenu(kAll, word, 120, 80), spIgnoreAll);
  // The point given to ShowPopupMenu arrives as the form's left and top.
  EXPECT_EQ(place, std::make_pair(120, 80));
  ASSERT_GE(captions.size(), 4u);
  EXPECT_EQ(captions.front(), "dog");
  EXPECT_NE(std::find(captions.begin(), captions.end(), "&Spelling ..."), captions.end());

  // Closed without a choice: nothing happens.
  views.Script = [](classlib::TForm&) { return classlib::mrCancel; };
  word = "dgo";
  EXPECT_EQ(spell.ShowPopupMenu(kAll, word, 120, 80), spCancel);
  EXPECT_EQ(word, "dgo");
}

}  // namespace
}  // namespace spell
