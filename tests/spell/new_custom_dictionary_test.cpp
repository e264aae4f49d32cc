// The new-dictionary prompt: its captions and the name it gives for what the user typed.
#include <gtest/gtest.h>

#include <vector>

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

// A view lays the prompt out from its parts: the label over the name's edit, then OK (the
// default) with Cancel (Escape) beside it.
TEST(NewCustomDictionaryTest, ThePromptsPartsAreTheLabelTheEditAndTheButtons) {
  TNewCustomDictionary prompt(nullptr);
  const classlib::TComponents* parts = prompt.ContentPart();
  ASSERT_NE(parts, nullptr);
  const std::vector<classlib::TComponent*> expected = {&prompt.EditLabel, &prompt.NameEdit,
                                                       &prompt.OKButton, &prompt.CancelButton};
  EXPECT_EQ(parts->All(), expected);
  EXPECT_EQ(prompt.EditLabel.FocusControl, &prompt.NameEdit);
  EXPECT_TRUE(prompt.OKButton.Default);
  EXPECT_TRUE(prompt.CancelButton.Cancel);
  EXPECT_EQ(prompt.CancelButton.Beside(), &prompt.OKButton);
}

}  // namespace
}  // namespace spell
