// The new-dictionary prompt: its captions and the name it gives for what the user typed.
#include <gtest/gtest.h>

#include "spell/new_custom_dictionary.h"
#include "spell/orto_spell_dialogs.h"

namespace spell {
namespace {

TEST(NewCustomDictionaryTest, TheNameIsAPlainAduFileName) {
  struct Row {
    const char* typed;
    const char* name;
  } rows[] = {
      {"Work", "Work.adu"},
      {"notes.txt", "notes.adu"},
      {"Legal.ADU", "Legal.adu"},
      {"a.b.c", "a.b.adu"},
      {"../../etc/passwd", "passwd.adu"},
      {"/home/ann/Medical", "Medical.adu"},
      {"", ".adu"},
  };
  TNewCustomDictionary prompt(nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    prompt.NameEdit.SetText(row.typed);
    EXPECT_EQ(prompt.DictionaryName(), row.name);
  }
}

TEST(NewCustomDictionaryTest, CaptionsComeWithTheBoundComponent) {
  TOrtoSpellDialogs spell(nullptr, nullptr);
  TNewCustomDictionary prompt(nullptr);
  EXPECT_EQ(prompt.Caption(), "");
  prompt.DialogControl.BindSpell(&spell);
  EXPECT_EQ(prompt.Caption(), "New Custom Dictionary");
  EXPECT_EQ(prompt.EditLabel.Caption(), "&Enter the new custom dictionary name:");
  EXPECT_EQ(prompt.OKButton.Caption(), "OK");
  EXPECT_EQ(prompt.CancelButton.Caption(), "Cancel");
  prompt.NameEdit.SetText("Work");
  prompt.OKButton.Click();
  EXPECT_EQ(prompt.ModalResult, classlib::mrOk);
}

}  // namespace
}  // namespace spell
