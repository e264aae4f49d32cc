// The Office-style spelling dialog through Qt on a virtual display of the test's own: a
// synchronous check of an edit control shows it at the first problem word with the line and
// the suggestions, its buttons (clicked as a user does) drive the check while the check's
// wait keeps Qt running, and the check returns once the dialog's last command ended it. A
// screenshot of the dialog goes to the artifacts folder; Escape cancels it. The spelling
// options dialog shows its pages, and its OK writes what the user ticked.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/clip_panel.h"
#include "platform/classlib/edit_control.h"
#include "platform/classlib/virtual_keys.h"
#include "platform/desktop/message_box.h"
#include "platform/qt/qt_form_views.h"
#include "platform/x11/x11_pointer.h"
#include "memo_pixels.h"
#include "spell_on_xvfb.h"
#include "spell/custom_dictionary.h"
#include "spell/orto_spell.h"

namespace {

using testing_support::VisibleTopLevel;

class NoBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons) override {
    shown.push_back(caption + "|" + text);
  }
  std::vector<std::string> shown;
};

class SpellDialogOnXvfb : public testing_support::SpellOnXvfb {
 protected:
  // Runs the step once the dialog shows, checking every 50 ms (from inside the check's wait).
  static void WhenDialogShows(std::function<void(QWidget&)> step) {
    testing_support::WhenTopLevelShows("TSpellDialogV4", std::move(step));
  }
  // The same for the popup menu.
  static void WhenMenuShows(std::function<void(QMenu&)> step) {
    testing_support::WhenShown(
        [] {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          return menu != nullptr && menu->isVisible() ? menu : nullptr;
        },
        [step = std::move(step)](QWidget& menu) { step(static_cast<QMenu&>(menu)); });
  }

  // Picks the menu's item with Return typed through XTest; no item closes the menu.
  void ChooseMenuItem(QMenu& menu, QAction* item) {
    if (item == nullptr) {
      menu.close();
      return;
    }
    menu.setActiveAction(item);
    TypeKey(classlib::kVkReturn);
  }

  // Shows the clip panel in the window with its memo watched and holding the text; the memo's
  // Qt editor once shown (null when it is missing).
  QPlainTextEdit* ShowLiveMemo(spell::TOrtoSpell& spell, classlib::TClipPanel& panel,
                               QWidget& window, const std::string& text) {
    window.resize(420, 240);
    panel.SetView(qtview::MakeClipPanelView(panel, window));
    spell.RegisterControl(panel.MemoRichEdit);
    panel.MemoRichEdit.SetText(text);
    window.show();
    auto* edit = window.findChild<QPlainTextEdit*>(QStringLiteral("MemoRichEdit"));
    if (edit != nullptr) PumpUntil([&] { return edit->isVisible(); });
    return edit;
  }

  // Right-clicks the memo's character and picks the first item of the popup that shows, with
  // Return typed through XTest, whose caption is the one given (any caption when empty).
  // Returns the captions offered.
  QStringList RightClickAndPick(QPlainTextEdit& edit, int position, const QString& caption) {
    QStringList offered;
    WhenMenuShows([&](QMenu& menu) {
      QAction* item = nullptr;
      for (QAction* action : menu.actions()) {
        offered << action->text();
        if (item == nullptr && (caption.isEmpty() || action->text() == caption)) item = action;
      }
      ChooseMenuItem(menu, item);
    });
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    const QPoint at = edit.cursorRect(cursor).center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, edit.viewport()->mapToGlobal(at));
    QApplication::sendEvent(edit.viewport(), &request);
    return offered;
  }
};

TEST_F(SpellDialogOnXvfb, TheDialogsButtonsDriveACheckThatWaitsForThem) {
  spell::TOrtoSpell& spell = StartSpell();
  // After the platform, which puts its own presenter in place.
  NoBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  classlib::TEditControl edit;
  edit.SetClientOriginOnScreen({40, 40});
  edit.SetText("The qick fox\r\njumps ovr the dog");

  QString first_line;
  QStringList first_suggestions;
  QString change_caption;
  bool screenshot_saved = false;
  WhenDialogShows([&](QWidget& dialog) {
    if (auto* line = dialog.findChild<QPlainTextEdit*>("NotFoundRichEdit")) {
      first_line = line->toPlainText();
    }
    first_suggestions =
        testing_support::ItemTexts(dialog.findChild<QListWidget*>("SuggestionsListbox"));
    testing_support::WhenHolds([widget = &dialog] { return testing_support::ShownOnScreen(*widget); },
                               [&, widget = &dialog] {
      screenshot_saved = ShootFrame(*widget, "quillvane_spelling_dialog.png");
      auto* change = widget->findChild<QPushButton*>("ChangeButton");
      ASSERT_NE(change, nullptr);
      change_caption = change->text();
      change->click();  // "qick" -> "quick"
      // The next word shows in the same window; its Change ends the check.
      testing_support::WhenHolds([widget] {
        auto* line = widget->findChild<QPlainTextEdit*>("NotFoundRichEdit");
        return line != nullptr && line->toPlainText().contains(QStringLiteral("ovr"));
      }, [widget] { Press(*widget, "ChangeButton"); }, "the next word did not show");
    }, "the spelling dialog did not show");
  });
  // Returns once the check has ended; the clicks above run inside its wait.
  spell.CheckWindowControl(edit, spell::scmWholeText);

  EXPECT_FALSE(spell.CheckRunning());
  EXPECT_EQ(first_line, QStringLiteral("The qick fox"));
  ASSERT_FALSE(first_suggestions.isEmpty());
  EXPECT_EQ(first_suggestions.front(), QStringLiteral("quick"));
  EXPECT_EQ(change_caption, QStringLiteral("C&hange"));
  EXPECT_TRUE(screenshot_saved);
  EXPECT_EQ(edit.Text(), "The quick fox\r\njumps over the dog");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Spelling|The spelling check is complete."});
  EXPECT_TRUE(PumpUntil([] { return VisibleTopLevel("TSpellDialogV4") == nullptr; }))
      << "the spelling dialog stayed shown";
}

// Red as the live colour draws it.
int RedPixelsOf(const QImage& image) {
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90) ++red;
    }
  }
  return red;
}

// The options dialog's three pages behind tabs, Ctrl+Tab (typed through XTest) moving between
// them; the live sample underlined; the link opening the component's page; its own OK button
// writing what was ticked. Screenshots of two pages go to the artifacts folder.
TEST_F(SpellDialogOnXvfb, TheOptionsDialogShowsItsPagesAndItsOwnOKWritesThem) {
  spell::TOrtoSpell& spell = StartSpell();
  spell.URLDownloadDictionaries = "https://example.org/dictionaries";
  std::vector<std::string> opened;
  spell.OnOpenAddress = [&](const std::string& address) {
    opened.push_back(address);
    return true;
  };
  const bool repeated = spell::HasOption(spell.Config().GetOptions(), spell::soRepeated);

  bool spelling_shot = false;
  bool language_shot = false;
  QString live_caption;
  QStringList frames;
  QStringList tab_texts;
  QString sample_text;
  int sample_red = 0;
  int page_after_ctrl_tab = -1;
  testing_support::WhenTopLevelShows("TSpellCheckConfigDialogV4", [&](QWidget& shown) {
    QWidget* dialog = &shown;
    auto* tabs = dialog->findChild<QTabBar*>("OptionsTabs");
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) tab_texts << tabs->tabText(i);
    if (auto* live = dialog->findChild<QCheckBox*>("LiveSpellCheckbox")) {
      live_caption = live->text();
    }
    // The spelling page's two frames, each around its own boxes.
    for (const auto& [frame, inside] : {std::pair{"GeneralOptionsGroupBox", "LiveSpellCheckbox"},
                                        std::pair{"IgnoreOptionsGroupBox", "UPPERCASECheckbox"}}) {
      auto* box = dialog->findChild<QGroupBox*>(QString::fromLatin1(frame));
      if (box == nullptr || !box->isVisibleTo(dialog)) continue;
      auto* held = box->findChild<QCheckBox*>(QString::fromLatin1(inside));
      frames << box->title() + (held != nullptr && held->isVisibleTo(box) ? QString() : QStringLiteral(" (empty)"));
    }
    if (auto* box = dialog->findChild<QCheckBox*>("RepeatedWordsCheckbox")) box->click();
    const auto sample_red_pixels = [dialog] {
      auto* sample = dialog->findChild<QPlainTextEdit*>("SpellingErrorsEdit");
      return sample != nullptr ? RedPixelsOf(sample->grab().toImage()) : 0;
    };
    testing_support::WhenHolds([dialog, sample_red_pixels] {
      return testing_support::ShownOnScreen(*dialog) && sample_red_pixels() > 10;
    }, [&, dialog, tabs] {
      if (auto* sample = dialog->findChild<QPlainTextEdit*>("SpellingErrorsEdit")) {
        sample_text = sample->toPlainText();
        sample_red = RedPixelsOf(sample->grab().toImage());
      }
      spelling_shot = ShootFrame(*dialog, "quillvane_spelling_options.png");
      dialog->activateWindow();
      tabs->setFocus();
      TypeKey(classlib::kVkTab, desktop::kVkControl);
      testing_support::WhenHolds([tabs] { return tabs->currentIndex() == 1; }, [&, dialog, tabs] {
        page_after_ctrl_tab = tabs->currentIndex();
        language_shot = ShootFrame(*dialog, "quillvane_spelling_options_language.png");
        if (auto* link = dialog->findChild<QLabel*>("DownloadLabel")) {
          emit link->linkActivated(QStringLiteral("#"));
        }
        Press(*dialog, "OK");
      }, "Ctrl+Tab did not show the next page");
    }, "the sample did not show its spelling errors");
  });
  spell.DoShowConfigDialog();

  EXPECT_TRUE(spelling_shot);
  EXPECT_TRUE(language_shot);
  EXPECT_EQ(tab_texts, (QStringList{"Spelling", "Language", "Custom Dictionary"}));
  EXPECT_EQ(live_caption, QStringLiteral("&Show spelling errors as you type"));
  EXPECT_EQ(frames, (QStringList{"General options", "When checking spelling ignore:"}));
  EXPECT_EQ(sample_text, QStringLiteral("(spelling errorss)"));
  EXPECT_GT(sample_red, 10);
  EXPECT_EQ(page_after_ctrl_tab, 1);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/dictionaries"});
  EXPECT_NE(spell::HasOption(spell.Config().GetOptions(), spell::soRepeated), repeated);
  EXPECT_EQ(VisibleTopLevel("TSpellCheckConfigDialogV4"), nullptr);
}

// The Custom Dictionary page shows each word sheet behind a tab of its own; the pair sheet's
// tab opens its edits and list. A screenshot of that page goes to the artifacts folder.
TEST_F(SpellDialogOnXvfb, TheCustomDictionaryPageShowsEveryWordSheet) {
  spell::TOrtoSpell& spell = StartSpell();

  QStringList sheet_tabs;
  bool pair_edit_shown = false;
  QString custom_frame;
  bool custom_frame_holds_list = false;
  bool shot = false;
  testing_support::WhenTopLevelShows("TSpellCheckConfigDialogV4", [&](QWidget& shown) {
    QWidget* dialog = &shown;
    auto* tabs = dialog->findChild<QTabBar*>("OptionsTabs");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(2);
    testing_support::WhenHolds([dialog] {
      auto* page = dialog->findChild<QTabWidget*>("EditCustomTabs");
      return page != nullptr && testing_support::ShownOnScreen(*page);
    }, [&, dialog] {
      auto* sheets = dialog->findChild<QTabWidget*>("EditCustomTabs");
      if (sheets != nullptr) {
        for (int i = 0; i < sheets->count(); ++i) {
          if (sheets->isTabVisible(i)) sheet_tabs << sheets->tabText(i);
        }
        sheets->setCurrentIndex(1);
      }
      testing_support::WhenHolds([dialog] {
        auto* with = dialog->findChild<QWidget*>("WithEdit");
        return with != nullptr && with->isVisible();
      }, [&, dialog] {
        if (auto* with = dialog->findChild<QWidget*>("WithEdit")) pair_edit_shown = with->isVisible();
        if (auto* frame = dialog->findChild<QGroupBox*>("EditCustomGroupBox"); frame && frame->isVisible()) {
          custom_frame = frame->title();
          custom_frame_holds_list = frame->findChild<QWidget*>("ChooseCustomCombo") != nullptr;
        }
        shot = ShootFrame(*dialog, "quillvane_spelling_options_custom.png");
        Press(*dialog, "OK");
      }, "the pair sheet's edits did not show");
    }, "the Custom Dictionary page did not show");
  });
  spell.DoShowConfigDialog();

  EXPECT_TRUE(shot);
  ASSERT_GE(sheet_tabs.size(), 2);
  EXPECT_EQ(sheet_tabs[0], QStringLiteral("Adds"));
  EXPECT_EQ(sheet_tabs[1], QStringLiteral("Auto-Corrections"));
  EXPECT_TRUE(pair_edit_shown);
  EXPECT_EQ(custom_frame, QStringLiteral("Edit custom dictionary"));
  EXPECT_TRUE(custom_frame_holds_list);
  EXPECT_EQ(VisibleTopLevel("TSpellCheckConfigDialogV4"), nullptr);
}

// At its default size the options dialog shows the Language page's dictionary list and the
// word lists of the Custom Dictionary page whole: the page does not scroll, the list lies inside
// the page's visible part and needs no sideways bar. Screenshots of the pages go to the
// artifacts folder.
TEST_F(SpellDialogOnXvfb, AtItsDefaultSizeThePagesShowTheirListsWhole) {
  spell::TOrtoSpell& spell = StartSpell();
  struct Look {
    int page;
    const char* sheet;  // the word sheet's tab on the Custom Dictionary page, or null
    const char* list;
    const char* shot;
  };
  static const Look looks[] = {
      {1, nullptr, "AdditionalDictionariesList", "quillvane_spelling_options_language_whole.png"},
      {2, "Adds", "IgnoreList", "quillvane_spelling_options_custom_adds_whole.png"},
      {2, "Auto-Corrections", "AutoCorrectList", "quillvane_spelling_options_custom_pairs_whole.png"},
  };
  QStringList problems;
  int shots = 0;
  QSize shown_size;
  // Looks at one page after the other, then closes the dialog.
  std::function<void(QWidget*, std::size_t)> look_at = [&](QWidget* dialog, std::size_t at) {
    if (at == std::size(looks)) {
      Press(*dialog, "OK");
      return;
    }
    const Look& look = looks[at];
    if (auto* tabs = dialog->findChild<QTabBar*>("OptionsTabs")) tabs->setCurrentIndex(look.page);
    if (auto* sheets = dialog->findChild<QTabWidget*>("EditCustomTabs"); sheets && look.sheet) {
      for (int i = 0; i < sheets->count(); ++i) {
        if (sheets->tabText(i) == QLatin1String(look.sheet)) sheets->setCurrentIndex(i);
      }
    }
    const auto list = [dialog, &look] {
      return dialog->findChild<QAbstractScrollArea*>(QString::fromLatin1(look.list));
    };
    testing_support::WhenHolds([list] {
      return list() != nullptr && testing_support::ShownOnScreen(*list());
    }, [&, dialog, list, at] {
      const QString name = QString::fromLatin1(looks[at].list);
      QWidget* up = list()->parentWidget();
      while (up != nullptr && qobject_cast<QScrollArea*>(up) == nullptr) up = up->parentWidget();
      auto* page = qobject_cast<QScrollArea*>(up);
      if (page == nullptr) {
        problems << name + QStringLiteral(": on no page");
      } else {
        const QRect in_view(list()->mapTo(page->viewport(), QPoint()), list()->size());
        if (!page->viewport()->rect().contains(in_view)) {
          problems << name + QStringLiteral(": cut at the page's edge");
        }
        if (page->verticalScrollBar()->isVisible()) problems << name + QStringLiteral(": the page scrolls");
      }
      if (list()->horizontalScrollBar()->isVisible()) problems << name + QStringLiteral(": a sideways bar");
      if (ShootFrameWhenStill(*dialog, looks[at].shot)) ++shots;
      look_at(dialog, at + 1);
    }, "the list did not show");
  };
  testing_support::WhenTopLevelShows("TSpellCheckConfigDialogV4", [&](QWidget& dialog) {
    shown_size = dialog.size();
    look_at(&dialog, 0);
  });
  spell.DoShowConfigDialog();

  EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(shots, static_cast<int>(std::size(looks)));
  // Grown to show its pages, it still fits the screen.
  EXPECT_LE(shown_size.height(), 1024);
  EXPECT_EQ(VisibleTopLevel("TSpellCheckConfigDialogV4"), nullptr);
}

// "New..." on the Custom Dictionary page asks for a name in a prompt of its own: its whole label
// over the name's field, OK and Cancel side by side below. A name typed there through XTest and taken with Return (OK is
// the default) makes the dictionary's file, and the page's list shows it chosen. Screenshots of
// the prompt and of the page after go to the artifacts folder.
TEST_F(SpellDialogOnXvfb, NewMakesACustomDictionaryFromTheNameTyped) {
  spell::TOrtoSpell& spell = StartSpell();

  QString label_text;
  bool label_whole = false;
  QStringList prompt_labels;
  QStringList prompt_buttons;
  bool buttons_side_by_side = false;
  bool prompt_shot = false;
  bool page_shot = false;
  QStringList listed;
  QString chosen;
  bool chosen_whole = false;
  OnNewCustomDictionaryPrompt(
      [&](QWidget& prompt_widget) {
        QWidget* prompt = &prompt_widget;
        const auto name_edit = [prompt] { return prompt->findChild<QLineEdit*>("NameEdit"); };
        testing_support::WhenHolds([prompt, name_edit] {
          return testing_support::ShownOnScreen(*prompt) && name_edit() != nullptr &&
                 testing_support::ShownOnScreen(*name_edit());
        }, [&, prompt, name_edit] {
          if (auto* label = prompt->findChild<QLabel*>("EditLabel"); label && label->isVisible()) {
            label_text = label->text();
            label_whole = label->height() >= label->heightForWidth(label->width());
          }
          for (QLabel* label : prompt->findChildren<QLabel*>()) {
            if (label->isVisible()) prompt_labels << label->text();
          }
          auto* ok = prompt->findChild<QPushButton*>("OKButton");
          auto* cancel = prompt->findChild<QPushButton*>("CancelButton");
          for (QPushButton* button : {ok, cancel}) {
            if (button != nullptr && button->isVisible()) prompt_buttons << button->text();
          }
          if (ok != nullptr && cancel != nullptr) {
            const QRect ok_at(ok->mapTo(prompt, QPoint()), ok->size());
            const QRect cancel_at(cancel->mapTo(prompt, QPoint()), cancel->size());
            buttons_side_by_side = ok_at.top() == cancel_at.top() && ok_at.right() < cancel_at.left() &&
                                   cancel_at.right() > prompt->width() * 3 / 4 &&
                                   ok_at.top() > name_edit()->mapTo(prompt, QPoint()).y();
          }
          prompt_shot = ShootFrame(*prompt, "quillvane_new_custom_dictionary.png");
          prompt->activateWindow();
          name_edit()->setFocus(Qt::MouseFocusReason);
          for (char c : std::string("MEDICAL")) TypeKey(static_cast<desktop::VirtualKey>(c));
          testing_support::WhenHolds([name_edit] { return name_edit()->text() == QStringLiteral("medical"); },
                                     [this] { TypeKey(classlib::kVkReturn); }, "the typed name did not show");
        }, "the prompt's name field did not show");
      },
      [&](QWidget& shown) {
        QWidget* dialog = &shown;
        const auto combo = [dialog] { return dialog->findChild<QComboBox*>("ChooseCustomCombo"); };
        testing_support::WhenHolds([combo] {
          return VisibleTopLevel("TNewCustomDictionary") == nullptr && combo() != nullptr &&
                 combo()->findText(QStringLiteral("medical.adu")) >= 0;
        }, [&, dialog, combo] {
          for (int i = 0; i < combo()->count(); ++i) listed << combo()->itemText(i);
          chosen = combo()->currentText();
          chosen_whole = combo()->width() >= combo()->fontMetrics().horizontalAdvance(chosen) + 24;
          page_shot = ShootFrameWhenStill(*dialog, "quillvane_spelling_options_new_custom.png");
          Press(*dialog, "OK");
        }, "the new dictionary was not listed");
      });
  spell.DoShowConfigDialog();

  EXPECT_EQ(label_text, QStringLiteral("Enter the new custom dictionary name:"));
  EXPECT_TRUE(label_whole) << "the label's lines are cut";
  EXPECT_EQ(prompt_labels, QStringList{label_text}) << "the name field has no label of its own";
  EXPECT_EQ(prompt_buttons, (QStringList{"OK", "Cancel"}));
  EXPECT_TRUE(buttons_side_by_side) << "OK and Cancel sit side by side at the right, below the field";
  EXPECT_TRUE(prompt_shot);
  EXPECT_TRUE(page_shot);
  EXPECT_TRUE(listed.contains(QStringLiteral("medical.adu"))) << listed.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(chosen, QStringLiteral("medical.adu"));
  EXPECT_TRUE(chosen_whole) << "the list's box shows the new name whole";
  std::unique_ptr<spell::TCustomDictionary> made = spell.OpenCustomDictionary("medical.adu");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(made->FileName())) << made->FileName();
  EXPECT_EQ(VisibleTopLevel("TSpellCheckConfigDialogV4"), nullptr);
  EXPECT_EQ(VisibleTopLevel("TNewCustomDictionary"), nullptr);
}

// A flagged word's suggestion popup is a Qt menu at the word's point: the suggestions first,
// then Ignore, Ignore All and Add; Return typed through XTest on a suggestion picks it. A
// screenshot of the menu goes to the artifacts folder.
TEST_F(SpellDialogOnXvfb, TheSuggestionPopupIsAMenuWhoseItemIsTheResult) {
  spell::TOrtoSpell& spell = StartSpell();

  QStringList texts;
  QPoint menu_at;
  bool shot = false;
  WhenMenuShows([&](QMenu& shown) {
    QMenu* menu = &shown;
    menu_at = menu->geometry().topLeft();
    QAction* suggestion = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      texts << action->text();
      if (suggestion == nullptr && action->text() == QStringLiteral("dog")) suggestion = action;
    }
    testing_support::WhenHolds([menu] { return testing_support::ShownOnScreen(*menu); },
                               [&, menu, suggestion] {
      shot = ShootFrame(*menu, "quillvane_spelling_popup.png");
      ChooseMenuItem(*menu, suggestion);
    }, "the popup did not show");
  });
  std::string word = "dgo";
  const spell::TSpellPopupOption result = spell.ShowPopupMenu(0xFE, word, 200, 150);

  EXPECT_TRUE(shot);
  EXPECT_EQ(result, spell::spReplace);
  EXPECT_EQ(word, "dog");
  EXPECT_EQ(menu_at, QPoint(200, 150));
  ASSERT_GE(texts.size(), 4);
  EXPECT_EQ(texts.front(), QStringLiteral("dog"));
  EXPECT_TRUE(texts.contains(QStringLiteral("&Ignore All")));
  EXPECT_TRUE(texts.contains(QStringLiteral("&Add")));
}

// A right click on a misspelled word of a live-checked memo opens the suggestion popup instead
// of the memo's own menu; the suggestion picked replaces the word.
TEST_F(SpellDialogOnXvfb, ARightClickOnAMisspelledMemoWordOffersItsSuggestions) {
  spell::TOrtoSpell& spell = StartSpell();
  classlib::TClipPanel panel;
  QWidget window;
  QPlainTextEdit* edit = ShowLiveMemo(spell, panel, window, "The dgo ran");
  ASSERT_NE(edit, nullptr);

  const QStringList offered = RightClickAndPick(*edit, 5, QString());  // inside "dgo"
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_EQ(offered.front(), QStringLiteral("dog"));
  EXPECT_EQ(panel.MemoRichEdit.Text(), "The dog ran");
  spell.UnregisterControl(panel.MemoRichEdit);
  panel.SetView(nullptr);
}

// The popup's Ignore and Spelling items on a memo word, picked in the Qt menu with Return
// typed through XTest: Ignore takes the underline from that word only (the same word after
// another word keeps its own); Spelling opens the dialog on the word, and its Change puts the
// suggestion in. Screenshots of the memo and the dialog go to the artifacts folder.
TEST_F(SpellDialogOnXvfb, ThePopupsIgnoreAndSpellingItemsActOnTheMemosWord) {
  spell::TOrtoSpell& spell = StartSpell();
  // After the platform, which puts its own presenter in place.
  NoBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  classlib::TClipPanel panel;
  QWidget window;
  QPlainTextEdit* edit = ShowLiveMemo(spell, panel, window, "the dgo and fox dgo");
  ASSERT_NE(edit, nullptr);
  const auto red_under = [&](const QRect& word) {
    return testing_support::RedPixelsUnder(window.grab().toImage(), word);
  };
  // Laid out and checked once the first word shows its underline.
  ASSERT_TRUE(PumpUntil([&] { return red_under(testing_support::WordRect(*edit, window, 4, 3)) > 0; }))
      << "no live underline";
  const QRect first = testing_support::WordRect(*edit, window, 4, 3);
  const QRect second = testing_support::WordRect(*edit, window, 16, 3);

  const QStringList offered = RightClickAndPick(*edit, 5, QStringLiteral("I&gnore"));
  EXPECT_TRUE(offered.contains(QStringLiteral("I&gnore"))) << offered.join(',').toStdString();
  EXPECT_TRUE(offered.contains(QStringLiteral("&Spelling ...")));
  PumpUntil([&] { return red_under(first) == 0 && red_under(second) > second.width() / 2; });
  QImage shown = window.grab().toImage();
  EXPECT_EQ(testing_support::RedPixelsUnder(shown, first), 0);
  EXPECT_GT(testing_support::RedPixelsUnder(shown, second), second.width() / 2);
  EXPECT_EQ(panel.MemoRichEdit.Text(), "the dgo and fox dgo");
  EXPECT_TRUE(ShootFrame(window, "quillvane_memo_ignore_once.png"));

  QStringList dialog_words;
  bool dialog_shot = false;
  WhenDialogShows([&](QWidget& dialog) {
    testing_support::WhenHolds([widget = &dialog] {
      return testing_support::ShownOnScreen(*widget) &&
             !testing_support::ItemTexts(widget->findChild<QListWidget*>(QStringLiteral("SuggestionsListbox"))).isEmpty();
    }, [&, widget = &dialog] {
      dialog_words = testing_support::ItemTexts(
          widget->findChild<QListWidget*>(QStringLiteral("SuggestionsListbox")));
      dialog_shot = ShootFrame(*widget, "quillvane_memo_popup_spelling_dialog.png");
      Press(*widget, "ChangeButton");
    }, "the spelling dialog showed no suggestions");
  });
  RightClickAndPick(*edit, 17, QStringLiteral("&Spelling ..."));
  EXPECT_TRUE(dialog_shot);
  ASSERT_FALSE(dialog_words.isEmpty());
  EXPECT_EQ(dialog_words.front(), QStringLiteral("dog"));
  EXPECT_FALSE(spell.CheckRunning());
  EXPECT_EQ(panel.MemoRichEdit.Text(), "the dgo and fox dog");
  // The selection check ends without an end message.
  EXPECT_TRUE(boxes.shown.empty());
  PumpUntil([&] { return red_under(first) == 0 && red_under(second) == 0; });
  shown = window.grab().toImage();
  EXPECT_EQ(testing_support::RedPixelsUnder(shown, first), 0);
  EXPECT_EQ(testing_support::RedPixelsUnder(shown, second), 0);
  spell.UnregisterControl(panel.MemoRichEdit);
  panel.SetView(nullptr);
}

// The popup's Spelling item on a memo word opens the dialog just under that word, at its left
// edge, not over the word: the memo tells where it shows its text. A screenshot of the memo
// with the dialog goes to the artifacts folder.
TEST_F(SpellDialogOnXvfb, TheMemosSpellingItemOpensTheDialogUnderTheWord) {
  spell::TOrtoSpell& spell = StartSpell();
  NoBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  classlib::TClipPanel panel;
  QWidget window;
  window.move(60, 50);
  QPlainTextEdit* edit = ShowLiveMemo(spell, panel, window, "the fox ran\r\nover the dgo here");
  ASSERT_NE(edit, nullptr);
  // "dgo" starts at the second line's tenth character (the widget counts the line break as one).
  constexpr int kWordAt = 21;
  // Laid out and checked once the word shows its underline.
  ASSERT_TRUE(PumpUntil([&] {
    return testing_support::RedPixelsUnder(window.grab().toImage(),
                                           testing_support::WordRect(*edit, window, kWordAt, 3)) > 0;
  })) << "no live underline";
  QTextCursor cursor(edit->document());
  cursor.setPosition(kWordAt);
  const QRect start = edit->cursorRect(cursor);
  cursor.setPosition(kWordAt + 3);
  const QRect end = edit->cursorRect(cursor);
  const QRect word(edit->viewport()->mapToGlobal(start.topLeft()),
                   edit->viewport()->mapToGlobal(QPoint(end.left(), start.bottom())));

  QRect dialog_at;
  bool shot = false;
  WhenDialogShows([&](QWidget& dialog) {
    testing_support::WhenHolds([widget = &dialog] { return testing_support::ShownOnScreen(*widget); },
                               [&, widget = &dialog] {
      dialog_at = widget->frameGeometry();
      shot = ShootArea(window.frameGeometry().united(dialog_at),
                       "quillvane_memo_spelling_dialog_placed.png");
      Press(*widget, "CancelButton");
    }, "the spelling dialog did not show");
  });
  RightClickAndPick(*edit, kWordAt + 1, QStringLiteral("&Spelling ..."));

  EXPECT_TRUE(shot);
  ASSERT_FALSE(dialog_at.isEmpty());
  EXPECT_FALSE(dialog_at.intersects(word)) << "the dialog covers the word";
  // Below the word's line, within two lines of it.
  EXPECT_GE(dialog_at.top(), word.bottom());
  EXPECT_LE(dialog_at.top(), word.bottom() + 2 * start.height() + 8);
  // At the word's left edge, within a few characters.
  EXPECT_LE(std::abs(dialog_at.left() - word.left()), 3 * edit->fontMetrics().averageCharWidth() + 5)
      << dialog_at.left() << " against " << word.left();
  EXPECT_FALSE(spell.CheckRunning());
  EXPECT_EQ(panel.MemoRichEdit.Text(), "the fox ran\r\nover the dgo here");
  spell.UnregisterControl(panel.MemoRichEdit);
  panel.SetView(nullptr);
}

// Escape typed through XTest is the dialog's Cancel; a dialog that nothing placed (the checked
// control has no place on the screen) opens over the middle of the active window.
TEST_F(SpellDialogOnXvfb, EscapeCancelsAndAnUnplacedDialogOpensOverTheActiveWindow) {
  spell::TOrtoSpell& spell = StartSpell();
  // After the platform, which puts its own presenter in place.
  NoBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  QWidget owner;
  owner.setObjectName(QStringLiteral("Owner"));
  owner.setGeometry(300, 200, 600, 500);
  owner.show();
  owner.activateWindow();
  PumpUntil([&] { return QApplication::activeWindow() == &owner; });
  classlib::TEditControl edit;
  edit.SetText("The qick fox");

  QPoint dialog_centre;
  bool escape_sent = false;
  WhenDialogShows([&](QWidget& dialog) {
    testing_support::WhenHolds([widget = &dialog] { return testing_support::ShownOnScreen(*widget); },
                               [&, widget = &dialog] {
      dialog_centre = widget->geometry().center();
      widget->activateWindow();
      widget->setFocus();
      TypeKey(classlib::kVkEscape);
      escape_sent = true;
    }, "the spelling dialog did not show");
  });
  spell.CheckWindowControl(edit, spell::scmWholeText);

  EXPECT_TRUE(escape_sent);
  EXPECT_FALSE(spell.CheckRunning());
  EXPECT_EQ(edit.Text(), "The qick fox");
  EXPECT_LE((dialog_centre - owner.geometry().center()).manhattanLength(), 40)
      << dialog_centre.x() << "," << dialog_centre.y();
  EXPECT_TRUE(PumpUntil([] { return VisibleTopLevel("TSpellDialogV4") == nullptr; }))
      << "the spelling dialog stayed shown";
}

// The compact options dialog: a tick reaches the configuration while the dialog is still
// open, and its OK closes it. A screenshot goes to the artifacts folder.
TEST_F(SpellDialogOnXvfb, TheCompactOptionsDialogWritesEachTickAtOnce) {
  spell::TOrtoSpell& spell = StartSpell();
  spell.DialogTypeConfiguration = spell::sdOrto;
  const bool repeated = spell::HasOption(spell.Config().GetOptions(), spell::soRepeated);

  bool written_while_open = false;
  bool shot = false;
  QString tenth_caption;
  bool name_click_unchecked = false;
  std::vector<std::string> main_after_click{"(not read)"};
  testing_support::WhenTopLevelShows("TSpellCheckConfigDialog", [&](QWidget& shown) {
    QWidget* dialog = &shown;
    auto* tenth = dialog->findChild<QCheckBox*>("Option10");
    ASSERT_NE(tenth, nullptr);
    tenth_caption = tenth->text();
    tenth->click();
    written_while_open =
        spell::HasOption(spell.Config().GetOptions(), spell::soRepeated) != repeated;
    // A click on the first dictionary's name, through the pointer as a person clicks.
    if (auto* list = dialog->findChild<QTreeWidget*>("MainDictionaries");
        list != nullptr && list->topLevelItemCount() > 0) {
      const QRect row = list->visualItemRect(list->topLevelItem(0));
      const QPoint at = list->viewport()->mapToGlobal(
          QPoint(row.left() + row.height() * 2 + 12, row.center().y()));
      x11::X11Pointer pointer(server_->display_name());
      pointer.MoveTo(at.x(), at.y());
      pointer.Press(x11::X11Pointer::Button::kLeft);
      pointer.Release(x11::X11Pointer::Button::kLeft);
    }
    const auto first_unchecked = [dialog] {
      auto* list = dialog->findChild<QTreeWidget*>("MainDictionaries");
      return list != nullptr && list->topLevelItemCount() > 0 &&
             list->topLevelItem(0)->checkState(0) == Qt::Unchecked;
    };
    testing_support::WhenHolds(first_unchecked, [&, dialog, first_unchecked] {
      name_click_unchecked = first_unchecked();
      main_after_click = spell.Config().GetMainDictionaries();
      shot = ShootFrame(*dialog, "quillvane_spelling_options_compact.png");
      Press(*dialog, "OK");
    }, "the click on the dictionary's name did not untick it");
  });
  spell.DoShowConfigDialog();

  EXPECT_TRUE(shot);
  EXPECT_TRUE(written_while_open);
  EXPECT_EQ(tenth_caption, QStringLiteral("&Flag repeated words when checking spelling"));
  // The name's click took the small dictionary out, as a click on its box does.
  EXPECT_TRUE(name_click_unchecked);
  EXPECT_TRUE(main_after_click.empty());
  EXPECT_EQ(VisibleTopLevel("TSpellCheckConfigDialog"), nullptr);
}

}  // namespace

namespace {

// The options dialog in German: the language page's two frames, the labels that introduce the
// combo and the list (no control name shows), and the list's Information column. A screenshot
// of the page goes to the artifacts folder.
TEST_F(SpellDialogOnXvfb, AGermanInterfaceShowsTheLanguagePageInGerman) {
  spell::TOrtoSpell& spell = StartSpell();
  for (const auto& [file, title] : {std::pair{"Deutsch.adm", "Deutsch (Deutschland)"},
                                    std::pair{"British.adm", "English (United Kingdom)"}}) {
    adm_build::AdmOptions options;
    options.title = title;
    spell::testing::WriteFileBytes(dictionaries_ / file, adm_build::BuildAdm({"und"}, options));
  }
  spell.SetConfigDefaultMain({"Deutsch.adm", "British.adm"});
  spell.NewCustomDictionary("Notizen.adu");
  spell.NewCustomDictionary("Namen.adu");
  spell.Config().SetCustomDictionaries({"Notizen.adu", "Namen.adu"});
  spell.Config().SetActiveCustom("Notizen.adu");
  spell.SetUILanguage(spell::ltGerman);
  ASSERT_EQ(spell.DialogTypeConfiguration, spell::sdOffice);
  QStringList frames;
  QStringList labels;
  QStringList informations;
  int columns = 0;
  bool shot = false;
  testing_support::WhenTopLevelShows("TSpellCheckConfigDialogV4", [&](QWidget& shown) {
    QWidget* dialog = &shown;
    auto* tabs = dialog->findChild<QTabBar*>("OptionsTabs");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    testing_support::WhenHolds([dialog] { return testing_support::ShownOnScreen(*dialog); }, [&, dialog] {
      for (const char* name : {"LanguageSettingsGroupBox", "AdditionalDictionariesGroupBox"}) {
        if (auto* box = dialog->findChild<QGroupBox*>(name)) frames << box->title();
      }
      for (auto* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible()) labels << label->text();
      }
      if (auto* list = dialog->findChild<QTreeWidget*>("AdditionalDictionariesList")) {
        columns = list->columnCount();
        for (int i = 0; i < list->topLevelItemCount(); ++i) informations << list->topLevelItem(i)->text(1);
      }
      shot = ShootFrame(*dialog, "quillvane_spelling_options_language_german.png");
      Press(*dialog, "CancelButton");
    }, "the options dialog did not show");
  });
  spell.DoShowConfigDialog();

  EXPECT_TRUE(shot);
  EXPECT_EQ(frames, (QStringList{"Spracheinstellungen", "Weitere W\u00f6rterb\u00fccher"}));
  EXPECT_TRUE(labels.contains(QStringLiteral("Sprachw\u00f6rterbuch f\u00fcr die Rechtschreibpr\u00fcfung w\u00e4hlen:")));
  EXPECT_TRUE(labels.contains(QStringLiteral("Weitere W\u00f6rterb\u00fccher f\u00fcr die Rechtschreibpr\u00fcfung w\u00e4hlen:")));
  for (const QString& label : labels) EXPECT_FALSE(label.contains(QStringLiteral("LanguageSelectCombo")));
  EXPECT_EQ(columns, 2);
  // The folder's other main dictionaries (the test engine's own among them), then the custom
  // dictionary that does not receive words.
  EXPECT_EQ(informations, (QStringList{"Sprachw\u00f6rterbuch", "Sprachw\u00f6rterbuch",
                                       "Benutzerw\u00f6rterbuch"}));
}

// The spelling dialog in two other languages: German keeps the Office style, Swedish switches
// to the classic dialog. Screenshots of both go to the artifacts folder.
TEST_F(SpellDialogOnXvfb, TheSpellingDialogSpeaksTheInterfaceLanguage) {
  struct Row {
    const char* name;
    spell::TSpellLanguageType language;
    const char* form;
    const char* screenshot;
    QString title;
    QString cancel;
  };
  const Row rows[] = {
      {"German, Office style", spell::ltGerman, "TSpellDialogV4",
       "quillvane_spelling_dialog_german.png", "Rechtschreibung", "Abbrechen"},
      {"Swedish, classic", spell::ltSwedish, "TSpellDialog", "quillvane_spelling_dialog_swedish.png",
       "Stavning", "Avbryt"},
  };
  spell::TOrtoSpell& spell = StartSpell();
  NoBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    spell.SetUILanguage(row.language);
    classlib::TEditControl edit;
    edit.SetClientOriginOnScreen({40, 40});
    edit.SetText("The qick fox");
    QString title;
    QString cancel;
    bool shot = false;
    testing_support::WhenTopLevelShows(row.form, [&](QWidget& dialog) {
      testing_support::WhenHolds([widget = &dialog] { return testing_support::ShownOnScreen(*widget); },
                                 [&, widget = &dialog] {
        title = widget->windowTitle();
        if (auto* button = widget->findChild<QPushButton*>("CancelButton")) cancel = button->text();
        shot = ShootFrame(*widget, row.screenshot);
        Press(*widget, "CancelButton");
      }, "the spelling dialog did not show");
    });
    spell.CheckWindowControl(edit, spell::scmWholeText);
    EXPECT_TRUE(shot);
    EXPECT_EQ(title, row.title);
    EXPECT_EQ(cancel, row.cancel);
    EXPECT_TRUE(PumpUntil([&] { return VisibleTopLevel(row.form) == nullptr; }));
  }
}

}  // namespace

namespace {

// The interface fonts through Qt: with UILanguageUseFonts a Russian spelling dialog shows its
// labels, buttons and line in the controls font and its suggestions in the text font; without
// it every widget keeps the desktop's font. A screenshot of the dialog with the fonts goes to
// the artifacts folder.
TEST_F(SpellDialogOnXvfb, TheSpellingDialogShowsTheInterfaceFontsWhenAsked) {
  struct Row {
    const char* name;
    bool use_fonts;
    const char* screenshot;
  };
  const Row rows[] = {
      {"Russian with the fonts", true, "quillvane_spelling_dialog_russian_fonts.png"},
      {"Russian without the fonts", false, "quillvane_spelling_dialog_russian_plain.png"},
  };
  spell::TOrtoSpell& spell = StartSpell();
  NoBoxes boxes;
  desktop::ScopedMessageBoxPresenter scoped_boxes(boxes);
  spell.UILanguageFontControls = TFont{"DejaVu Serif", 11, fpVariable, fsBold, clWindowText};
  spell.UILanguageFontText = TFont{"DejaVu Sans Mono", 12, fpFixed, fsItalic, clWindowText};
  spell.SetUILanguage(spell::ltRussian);
  const QFont desktop_font = QApplication::font();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    spell.UILanguageUseFonts = row.use_fonts;
    classlib::TEditControl edit;
    edit.SetClientOriginOnScreen({40, 40});
    edit.SetText("The qick fox");
    // Each widget's family as Qt matched it, whether bold and italic, and its point size.
    std::map<std::string, std::string> shown;
    bool shot = false;
    testing_support::WhenTopLevelShows("TSpellDialogV4", [&](QWidget& dialog) {
      testing_support::WhenHolds([widget = &dialog] { return testing_support::ShownOnScreen(*widget); },
                                 [&, widget = &dialog] {
        for (const char* name : {"NotFoundText", "NotFoundRichEdit", "SuggestionsText",
                                 "SuggestionsListbox", "ChangeButton", "CancelButton"}) {
          if (auto* part = widget->findChild<QWidget*>(name)) {
            const QFontInfo info(part->font());
            shown[name] = QStringLiteral("%1 %2pt%3%4")
                              .arg(info.family())
                              .arg(info.pointSize())
                              .arg(info.bold() ? QStringLiteral(" bold") : QString())
                              .arg(info.italic() ? QStringLiteral(" italic") : QString())
                              .toStdString();
          }
        }
        shot = ShootFrame(*widget, row.screenshot);
        Press(*widget, "CancelButton");
      }, "the spelling dialog did not show");
    });
    spell.CheckWindowControl(edit, spell::scmWholeText);
    EXPECT_TRUE(shot);
    const QFontInfo desktop(desktop_font);
    const std::string plain =
        QStringLiteral("%1 %2pt").arg(desktop.family()).arg(desktop.pointSize()).toStdString();
    const std::string controls = row.use_fonts ? "DejaVu Serif 11pt bold" : plain;
    const std::string text = row.use_fonts ? "DejaVu Sans Mono 12pt italic" : plain;
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"NotFoundText", controls},
                                                 {"NotFoundRichEdit", controls},
                                                 {"SuggestionsText", controls},
                                                 {"SuggestionsListbox", text},
                                                 {"ChangeButton", controls},
                                                 {"CancelButton", controls}}));
    EXPECT_TRUE(PumpUntil([] { return VisibleTopLevel("TSpellDialogV4") == nullptr; }));
  }
}

}  // namespace
