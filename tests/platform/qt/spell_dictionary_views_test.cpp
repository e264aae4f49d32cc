// The custom dictionaries dialog and the dictionary editor through Qt on a virtual display of
// the test's own: the list shows each dictionary with its check box, Edit opens the editor on
// the selected one, whose sheets are tabs; a word typed and added there lands in its list and
// in the dictionary file once the editor closed. Screenshots of both go to the artifacts
// folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/classlib/virtual_keys.h"
#include "spell/custom_dictionary.h"
#include "spell/orto_config.h"
#include "spell/orto_spell.h"
#include "spell_on_xvfb.h"
#include "support/temp_dir.h"

namespace {

using testing_support::VisibleTopLevel;

// Runs the step once the named dialog shows (inside its modal run), checking every 50 ms.
void WhenDictionaryDialogShows(const char* name, std::function<void(QWidget&)> step) {
  testing_support::WhenTopLevelShows(name, std::move(step));
}

class DictionaryViewsOnXvfb : public testing_support::SpellOnXvfb {
 protected:
  // The engine with two custom dictionaries in its own data folder, the first one in use.
  spell::TOrtoSpell& StartWithTwoDictionaries() {
    environment_.Set("XDG_DATA_HOME", data_home_.str());
    spell::TOrtoSpell& spell = StartSpell();
    for (const char* file : {"Ann.adu", "Work.adu"}) spell.NewCustomDictionary(file);
    spell.Config().SetCustomDictionaries({"Ann.adu"});
    return spell;
  }

  testing_support::TempDir data_home_;
};

TEST_F(DictionaryViewsOnXvfb, TheListEditsADictionaryInTheEditor) {
  spell::TOrtoSpell& spell = StartWithTwoDictionaries();

  QStringList rows;
  QList<bool> checks;
  bool list_shot = false;
  bool editor_shot = false;
  QStringList tabs_shown;
  QStringList added_words;
  WhenDictionaryDialogShows("TCustomDictionariesDialog", [&](QWidget& list_dialog) {
    testing_support::WhenHolds([dialog = &list_dialog] {
      auto* listed = dialog->findChild<QListWidget*>("CustomDictionaries");
      return testing_support::ShownOnScreen(*dialog) && listed != nullptr && listed->count() == 2;
    }, [&, dialog = &list_dialog] {
      auto* list = dialog->findChild<QListWidget*>("CustomDictionaries");
      ASSERT_NE(list, nullptr);
      rows = testing_support::ItemTexts(list);
      for (int row = 0; row < list->count(); ++row) {
        checks << (list->item(row)->checkState() == Qt::Checked);
      }
      list_shot = ShootFrame(*dialog, "quillvane_custom_dictionaries.png");
      WhenDictionaryDialogShows("TCustomDictionaryEditDialog", [&](QWidget& editor) {
        if (auto* tabs = editor.findChild<QTabBar*>("EditCustomTabs")) {
          for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i)) tabs_shown << tabs->tabText(i);
          }
        }
        QWidget* sheet = editor.findChild<QWidget*>("AddedWordsSheet");
        ASSERT_NE(sheet, nullptr);
        auto* word = sheet->findChild<QLineEdit*>("IgnoreEdit");
        auto* add = sheet->findChild<QPushButton*>("AddButton");
        ASSERT_NE(word, nullptr);
        ASSERT_NE(add, nullptr);
        word->setText(QStringLiteral("zebra"));
        emit word->textEdited(word->text());
        add->click();
        testing_support::WhenHolds([sheet] {
          return testing_support::ItemTexts(sheet->findChild<QListWidget*>("IgnoreList"))
              .contains(QStringLiteral("zebra"));
        }, [&, widget = &editor, sheet] {
          added_words = testing_support::ItemTexts(sheet->findChild<QListWidget*>("IgnoreList"));
          editor_shot = ShootFrame(*widget, "quillvane_dictionary_editor.png");
          Press(*widget, "OK");
          testing_support::WhenHolds([] { return VisibleTopLevel("TCustomDictionaryEditDialog") == nullptr; },
                                     [dialog] { Press(*dialog, "OK"); }, "the editor did not close");
        }, "the added word was not listed");
      });
      list->setCurrentRow(0);
      emit list->itemClicked(list->item(0));
      Press(*dialog, "EditButton");
    }, "the dictionary list did not show its two dictionaries");
  });
  spell.DoShowCustomDictionariesDialog();

  EXPECT_EQ(rows, (QStringList{"Ann.adu", "Work.adu"}));
  EXPECT_EQ(checks, (QList<bool>{true, false}));
  EXPECT_TRUE(list_shot);
  EXPECT_TRUE(editor_shot);
  ASSERT_FALSE(tabs_shown.isEmpty());
  EXPECT_EQ(tabs_shown.front(), QStringLiteral("Adds"));
  EXPECT_EQ(added_words, QStringList{"zebra"});
  std::unique_ptr<spell::TCustomDictionary> ann = spell.OpenCustomDictionary("Ann.adu");
  ASSERT_NE(ann, nullptr);
  EXPECT_TRUE(ann->IsIgnored("zebra"));
  EXPECT_EQ(VisibleTopLevel("TCustomDictionariesDialog"), nullptr);
}

// A dictionary's name edited in place in the list (F2 opens the editor, Return typed through
// XTest ends it) renames its file; a name that is taken goes back to the old one.
TEST_F(DictionaryViewsOnXvfb, ANameEditedInTheListRenamesTheDictionary) {
  spell::TOrtoSpell& spell = StartWithTwoDictionaries();

  // Types the name into the row's in-place editor and presses Return.
  const auto rename = [this](QListWidget& list, int row, const QString& text) {
    list.setFocus();
    list.setCurrentRow(row);
    list.editItem(list.item(row));
    if (auto* editor = list.findChild<QLineEdit*>()) {
      editor->setText(text);
      editor->setFocus();
    }
    TypeKey(classlib::kVkReturn);
  };
  QStringList after_rename;
  QStringList after_refused;
  bool shot = false;
  // The list once its in-place editor has closed and the rows satisfy done.
  const auto when_edit_ends = [](QListWidget* list, std::function<bool()> done,
                                 std::function<void()> then) {
    const auto step = [list, done = std::move(done), then = std::move(then)](QWidget&) {
      const auto* editor = list->findChild<QLineEdit*>();
      if ((editor != nullptr && editor->isVisible()) || !done()) return false;
      then();
      return true;
    };
    testing_support::WhenShownAndTaken([list] { return list; }, step);
  };
  WhenDictionaryDialogShows("TCustomDictionariesDialog", [&](QWidget& list_dialog) {
    testing_support::WhenHolds([dialog = &list_dialog] { return testing_support::ShownOnScreen(*dialog); },
                               [&, dialog = &list_dialog] {
      dialog->activateWindow();
      auto* list = dialog->findChild<QListWidget*>("CustomDictionaries");
      ASSERT_NE(list, nullptr);
      rename(*list, 1, QStringLiteral("Jobs"));
      const auto renamed = [list] {
        return list->count() > 1 && list->item(1)->text() == QStringLiteral("Jobs.adu");
      };
      when_edit_ends(list, renamed, [&, dialog, list] {
        after_rename = testing_support::ItemTexts(list);
        shot = ShootFrame(*dialog, "quillvane_custom_dictionaries_renamed.png");
        rename(*list, 1, QStringLiteral("Ann"));
        when_edit_ends(list, [] { return true; }, [&, dialog, list] {
          after_refused = testing_support::ItemTexts(list);
          Press(*dialog, "OK");
        });
      });
    }, "the dictionary list did not show on the screen");
  });
  spell.DoShowCustomDictionariesDialog();

  EXPECT_TRUE(shot);
  EXPECT_EQ(after_rename, (QStringList{"Ann.adu", "Jobs.adu"}));
  EXPECT_EQ(after_refused, (QStringList{"Ann.adu", "Jobs.adu"}));
  EXPECT_NE(spell.OpenCustomDictionary("Jobs.adu"), nullptr);
  EXPECT_EQ(VisibleTopLevel("TCustomDictionariesDialog"), nullptr);
}

}  // namespace
