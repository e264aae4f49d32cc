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

#include "../../spell/small_engine.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"
#include "spell/custom_dictionary.h"
#include "spell/orto_config.h"
#include "spell/orto_spell.h"
#include "support/temp_dir.h"

namespace {

using testing_support::VisibleTopLevel;

// Runs the step once the named dialog shows (inside its modal run), checking every 50 ms.
void WhenDictionaryDialogShows(const char* name, std::function<void(QWidget&)> step) {
  testing_support::WhenTopLevelShows(name, std::move(step));
}

class DictionaryViewsOnXvfb : public testing_support::QtOnXvfb {
 protected:
  bool Shoot(QWidget& dialog, const char* file) {
    const QRect frame = dialog.frameGeometry();
    return x11::SaveScreenPng(
        server_->display_name(),
        desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
        std::string(QVN_ARTIFACTS_DIR) + "/" + file);
  }

  testing_support::TempDir dictionaries_;
  testing_support::TempDir data_home_;
};

TEST_F(DictionaryViewsOnXvfb, TheListEditsADictionaryInTheEditor) {
  environment_.Set("XDG_DATA_HOME", data_home_.str());
  int argc = 1;
  char name[] = "spell_dictionary_views_test";
  char* argv[] = {name, nullptr};
  qtview::QtPlatform platform(argc, argv, loop_);
  spell::TOrtoSpell spell(platform.Views(), &platform.ScreenInfo(), loop_);
  spell::testing::ConfigureSmallEngine(spell, dictionaries_.str());
  for (const char* file : {"Ann.adu", "Work.adu"}) spell.NewCustomDictionary(file);
  spell.Config().SetCustomDictionaries({"Ann.adu"});

  QStringList rows;
  QList<bool> checks;
  bool list_shot = false;
  bool editor_shot = false;
  QStringList tabs_shown;
  QStringList added_words;
  WhenDictionaryDialogShows("TCustomDictionariesDialog", [&](QWidget& list_dialog) {
    QTimer::singleShot(300, [&, dialog = &list_dialog] {
      auto* list = dialog->findChild<QListWidget*>("CustomDictionaries");
      ASSERT_NE(list, nullptr);
      for (int row = 0; row < list->count(); ++row) {
        rows << list->item(row)->text();
        checks << (list->item(row)->checkState() == Qt::Checked);
      }
      list_shot = Shoot(*dialog, "quillvane_custom_dictionaries.png");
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
        QTimer::singleShot(300, [&, widget = &editor, sheet] {
          if (auto* words = sheet->findChild<QListWidget*>("IgnoreList")) {
            for (int row = 0; row < words->count(); ++row) added_words << words->item(row)->text();
          }
          editor_shot = Shoot(*widget, "quillvane_dictionary_editor.png");
          widget->findChild<QPushButton*>("OK")->click();
          QTimer::singleShot(300, [dialog] { dialog->findChild<QPushButton*>("OK")->click(); });
        });
      });
      list->setCurrentRow(0);
      emit list->itemClicked(list->item(0));
      dialog->findChild<QPushButton*>("EditButton")->click();
    });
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
  environment_.Set("XDG_DATA_HOME", data_home_.str());
  int argc = 1;
  char name[] = "spell_dictionary_views_test";
  char* argv[] = {name, nullptr};
  qtview::QtPlatform platform(argc, argv, loop_);
  spell::TOrtoSpell spell(platform.Views(), &platform.ScreenInfo(), loop_);
  spell::testing::ConfigureSmallEngine(spell, dictionaries_.str());
  for (const char* file : {"Ann.adu", "Work.adu"}) spell.NewCustomDictionary(file);
  spell.Config().SetCustomDictionaries({"Ann.adu"});

  // Types the name into the row's in-place editor and presses Return.
  const auto rename = [this](QListWidget& list, int row, const QString& text) {
    list.setFocus();
    list.setCurrentRow(row);
    list.editItem(list.item(row));
    if (auto* editor = list.findChild<QLineEdit*>()) {
      editor->setText(text);
      editor->setFocus();
    }
    x11::X11Desktop desktop(server_->display_name());
    desktop.keyboard().SendKey(0x0D, desktop::KeyDirection::kDown);
    desktop.keyboard().SendKey(0x0D, desktop::KeyDirection::kUp);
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
    QTimer::singleShot(300, [&, dialog = &list_dialog] {
      dialog->activateWindow();
      auto* list = dialog->findChild<QListWidget*>("CustomDictionaries");
      ASSERT_NE(list, nullptr);
      rename(*list, 1, QStringLiteral("Jobs"));
      const auto renamed = [list] {
        return list->count() > 1 && list->item(1)->text() == QStringLiteral("Jobs.adu");
      };
      when_edit_ends(list, renamed, [&, dialog, list] {
        for (int row = 0; row < list->count(); ++row) after_rename << list->item(row)->text();
        shot = Shoot(*dialog, "quillvane_custom_dictionaries_renamed.png");
        rename(*list, 1, QStringLiteral("Ann"));
        when_edit_ends(list, [] { return true; }, [&, dialog, list] {
          for (int row = 0; row < list->count(); ++row) after_refused << list->item(row)->text();
          dialog->findChild<QPushButton*>("OK")->click();
        });
      });
    });
  });
  spell.DoShowCustomDictionariesDialog();

  EXPECT_TRUE(shot);
  EXPECT_EQ(after_rename, (QStringList{"Ann.adu", "Jobs.adu"}));
  EXPECT_EQ(after_refused, (QStringList{"Ann.adu", "Jobs.adu"}));
  EXPECT_NE(spell.OpenCustomDictionary("Jobs.adu"), nullptr);
  EXPECT_EQ(VisibleTopLevel("TCustomDictionariesDialog"), nullptr);
}

}  // namespace
