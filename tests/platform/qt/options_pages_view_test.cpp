// Every page of the options dialog through Qt at the dialog's default size, as a user meets it:
// each page fits (no sideways scrolling, no control narrower than its text, no label with lines
// cut off, no control showing its internal name, no Windows font), with a screenshot of each in
// the artifacts folder; the blank parent page shows its hint; a line typed at the end of every
// multi-line option is kept line for line through Accept; the wheel over a page scrolls it
// without changing a value; the log page shows the log as it is written.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "options_on_xvfb.h"
#include "platform/classlib/virtual_keys.h"
#include "platform/x11/x11_pointer.h"

namespace {

using testing_support::ShownOnScreen;

// Steps run one after the other inside the dialog's modal run, each once its condition holds.
struct Step {
  // RunSteps hands this to WhenHolds, which may call it more than once, so it should only look and
  // change nothing. A step with nothing to wait for gives a lambda that returns true.
  std::function<bool()> holds;
  // Runs once the condition has held. The next step's condition is looked at only after this
  // returns, so it may change the page or the focus for the steps after it.
  std::function<void()> act;
  const char* awaited;
};

// Chains the steps by recursion: the callback for step at acts, then calls RunSteps for at + 1,
// and an index past the end stops the chain. The callbacks hold the shared pointer by value
// because the function that built the list returns while steps are still waiting. In this file the
// last step clicks ButtonOk or ButtonCancel; without such a click nothing in the list would end
// the modal run, and the call that opened the dialog would not return.
void RunSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t at = 0) {
  if (at >= steps->size()) return;
  testing_support::WhenHolds((*steps)[at].holds, [steps, at] {
    (*steps)[at].act();
    RunSteps(steps, at + 1);
  }, (*steps)[at].awaited);
}

class OptionsPagesOnXvfb : public testing_support::OptionsOnXvfb {
 protected:
  // Runs the step once the options dialog shows (inside its modal run).
  static void WhenDialogShows(std::function<void(QWidget&)> step) {
    // Has to be arranged before the call that opens the dialog, because that call returns only
    // after the dialog has closed.
    testing_support::WhenTopLevelShows("OptionsForm", std::move(step));
  }
  // Gives the scroll area around the current page. The result is null when there is no stack or
  // when its current widget is not a scroll area, so a caller that has not yet waited for a page
  // must check it.
  static QScrollArea* ShownPage(QWidget& dialog) {
    auto* stack = dialog.findChild<QStackedWidget*>();
    return stack != nullptr ? qobject_cast<QScrollArea*>(stack->currentWidget()) : nullptr;
  }
  // Compares the object name of the widget inside the scroll area, not of the scroll area itself.
  // The on-screen check matters too, as a page can be current in the stack before it has been
  // drawn.
  static bool PageShown(QWidget& dialog, const QString& sheet) {
    QScrollArea* page = ShownPage(dialog);
    return page != nullptr && ShownOnScreen(*page) && page->widget()->objectName() == sheet;
  }
  // The sheet the tree entry of that text shows.
  std::string SheetOf(const std::string& node) const {
    // Matches the tree text against the sheets' captions, and the first equal caption wins. An
    // entry that no sheet is captioned with is a parent node without a page of its own, and the
    // name returned below is that of the shared blank page.
    for (classlib::TTabSheet* sheet : program_->options->OptionTreePageControl.Pages()) {
      if (sheet->Caption() == node) return sheet->Name();
    }
    return "TabSheetDefaultMissingNodePage";
  }
  std::vector<std::string> TreeEntries(QWidget& dialog) const {
    std::vector<std::string> entries;
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    // The iterator goes depth first, a parent before its children, so the entries come in the
    // order the tree lists them from top to bottom.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) entries.push_back((*it)->text(0).toStdString());
    return entries;
  }
  // Puts the keyboard in the widget of the dialog, as a click would.
  static void Focus(QWidget& widget) {
    // Keyboard focus takes effect only in the active window, so the window is activated before the
    // widget gets the focus.
    widget.window()->activateWindow();
    widget.setFocus(Qt::MouseFocusReason);
  }
  void TypeText(const std::string& text) const {
    // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so "app3" is
    // sent as the keys A, P, P, 3, and without Shift it arrives in lower case. Other characters
    // have codes of their own and would not come through this way. The cast to unsigned char keeps
    // toupper defined for negative chars.
    for (char c : text) TypeKey(static_cast<desktop::VirtualKey>(std::toupper(static_cast<unsigned char>(c))));
  }
};

// What a page shows that a user would call cut off or wrong.
QStringList ProblemsOf(QScrollArea& page) {
  // Works on the laid-out page, so it must be called once the page is shown at its final size. It
  // returns one line of text for each finding, and an empty list means nothing was found.
  QStringList problems;
  if (page.horizontalScrollBar()->isVisible()) problems << QStringLiteral("sideways scroll bar");
  QWidget& content = *page.widget();
  // The search is recursive, so it also reaches widgets nested in group boxes and the line edits
  // inside editable combo boxes and spin boxes.
  for (QWidget* widget : content.findChildren<QWidget*>()) {
    // Asks whether the widget would show if the page does, so controls hidden on purpose are left
    // out while those merely scrolled out of view are still checked.
    if (!widget->isVisibleTo(&content)) continue;
    const QString name = widget->objectName();
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      text = line->text();
      // A line edit scrolls to keep its caret in view, so a caret away from position 0 in a text
      // wider than the box can hide the beginning. The focused box is exempt, because there the
      // caret is where the user is working.
      if (!line->hasFocus() && line->cursorPosition() != 0 &&
          line->fontMetrics().horizontalAdvance(text) > line->width()) {
        problems << name + QStringLiteral(": shows the end of its text");
      }
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      int widest = 0;
      // Measures all the entries, not just the chosen one, since a later choice must fit as well.
      // With a widest entry of 100 px, a box that does not wrap has to be at least 124 px wide.
      for (int i = 0; i < combo->count(); ++i) {
        widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
      }
      // A box that breaks its text into lines needs the height for them; another, the text,
      // the frame and the drop-down arrow side by side.
      const bool cut = combo->property("wrapsText").toBool() ? combo->height() < combo->heightForWidth(combo->width())
                                                  : combo->width() < widest + 24;
      if (cut) problems << name + QStringLiteral(": combo text cut");
    }
    // The text was taken from labels, buttons and line edits only. Combo boxes and plain
    // containers leave it empty and skip these checks.
    if (!text.isEmpty()) {
      // Catches a caption left at the control's own object name, and also texts that start with a
      // typical control name, which would be wrong even on a control named differently.
      const bool names_itself = text == name || text.startsWith(QStringLiteral("TabSheet")) ||
                                text.startsWith(QStringLiteral("acNumberEdit")) ||
                                text.startsWith(QStringLiteral("CheckBox"));
      if (names_itself) problems << name + QStringLiteral(": shows a raw name");
      for (const char* windows_font : {"Tahoma", "MS Sans Serif", "Microsoft Sans Serif"}) {
        if (text.contains(QLatin1String(windows_font))) problems << name + QStringLiteral(": a Windows font");
      }
      // Two forms count: a text that starts with a drive, such as "C:\Clips", and a backslash
      // before a file name with an extension of two to four characters, such as
      // "%APPDATA%\notes.txt". The ^ belongs to the first form only, so the second is found
      // anywhere in the text. Being static, the expression is compiled once for all pages.
      static const QRegularExpression windows_path(QStringLiteral(R"(^[A-Za-z]:\\|\\[\w %]+\.\w{2,4}\b)"));
      if (text.contains(windows_path)) problems << name + QStringLiteral(": a Windows path");
      // Zero-width spaces and the ampersands that mark shortcut letters are taken out first, as
      // one standing between a slash and a blank would hide the pattern below.
      const QString one_line = QString(text).remove(QChar(0x200B)).remove(QLatin1Char('&'));
      // Needs two slashes that are each followed by a blank, with one unbroken word between them:
      // "home/ user/ files" is reported, while ordinary wording such as "and/ or" is not.
      static const QRegularExpression spaced_path(QStringLiteral(R"(/ [^ /]+/ )"));
      if (one_line.contains(spaced_path)) problems << name + QStringLiteral(": a path with blanks: ") + text;
    }
    const auto* label = qobject_cast<QLabel*>(widget);
    const bool wraps = label != nullptr && label->wordWrap();
    // A wrapping label needs the height for the width it was actually given, and one on a single
    // line needs its minimum hint. A wrapping label 34 px high whose text takes 51 px at that
    // width is reported as "34 of 51 px high".
    if (label != nullptr &&
        label->height() < (wraps ? label->heightForWidth(label->width()) : label->minimumSizeHint().height())) {
      problems << (name.isEmpty() ? text : name) +
                      QStringLiteral(": lines cut off (%1 of %2 px high)")
                          .arg(label->height())
                          .arg(wraps ? label->heightForWidth(label->width()) : label->minimumSizeHint().height());
    }
    // Wrapping labels are left out because a narrow one just grows taller, which the height check
    // above covers. Buttons pass the wraps test since it is true only for labels.
    if ((qobject_cast<QAbstractButton*>(widget) != nullptr || label != nullptr) && !wraps &&
        widget->width() < widget->minimumSizeHint().width()) {
      problems << name + QStringLiteral(": narrower than its text");
    }
  }
  return problems;
}

TEST_F(OptionsPagesOnXvfb, EveryPageFitsTheDefaultSizeAndShowsNoRawNames) {
  testing_support::QtProgram& program = StartProgram("options_pages_view_test");
  ASSERT_TRUE(program.main->GetInitialized());
  std::vector<std::string> entries;
  std::vector<std::pair<std::string, QStringList>> problems;
  std::vector<std::string> unshot;
  QString blank_hint;
  int dialog_width = 0;
  int dialog_height = 0;
  // The lambdas below refer to the test's local variables. That holds because OptionsItemClick
  // does not return before the dialog has closed, so the locals outlive the steps.
  WhenDialogShows([&](QWidget& dialog) {
    dialog_width = dialog.width();
    dialog_height = dialog.height();
    entries = TreeEntries(dialog);
    auto steps = std::make_shared<std::vector<Step>>();
    // Two steps are added per entry: one chooses it, the next waits for its sheet before
    // measuring. Entry and sheet are captured by value, since these loop variables are gone when
    // the steps run.
    for (const std::string& entry : entries) {
      const QString sheet = QString::fromStdString(SheetOf(entry));
      steps->push_back({[] { return true; }, [&dialog, entry] { ShowOptionsPage(dialog, entry.c_str()); },
                        "the tree entry was not chosen"});
      steps->push_back({[&dialog, sheet] { return PageShown(dialog, sheet); },
                        [&, entry, sheet] {
                          QScrollArea* page = ShownPage(dialog);
                          // Recorded before the screenshot, because the file name of a blank page
                          // below uses the number of records so far.
                          problems.emplace_back(entry, ProblemsOf(*page));
                          std::string file = "quillvane_options_page_" + sheet.toStdString() + ".png";
                          // Several parent entries share this sheet, so naming the file after the
                          // sheet would overwrite the earlier shots. The record count gives the
                          // entry's place in the tree instead: for the fourth entry the file is
                          // quillvane_options_page_blank_4.png.
                          if (sheet == QLatin1String("TabSheetDefaultMissingNodePage")) {
                            if (auto* hint = page->findChild<QLabel*>("LabelBlankParentPage")) {
                              // A hint that is hidden on the page is taken as empty, so the
                              // comparison at the end fails for it. Each blank page overwrites the
                              // value, and the last one visited is compared.
                              blank_hint = hint->isVisibleTo(page) ? hint->text() : QString();
                            }
                            file = "quillvane_options_page_blank_" + std::to_string(problems.size()) + ".png";
                          }
                          if (!ShootFrameWhenStill(dialog, file)) unshot.push_back(entry);
                        },
                        "an options page did not show"});
    }
    steps->push_back({[] { return true; }, [&dialog] { dialog.findChild<QPushButton*>("ButtonCancel")->click(); },
                      ""});
    RunSteps(steps);
  });
  program.main->OptionsItemClick();
  // The findings above hold for this size only. In a larger dialog the same pages could fit
  // without fitting the default one.
  EXPECT_EQ(dialog_width, 682);
  EXPECT_EQ(dialog_height, 541);
  EXPECT_EQ(entries.size(), 29u);
  // If the steps stopped early there would be fewer records than entries, and the loop below would
  // pass on those it has. This comparison makes such a run fail.
  EXPECT_EQ(problems.size(), entries.size());
  for (const auto& [entry, found] : problems) {
    EXPECT_TRUE(found.isEmpty()) << entry << ": " << found.join(QStringLiteral(", ")).toStdString();
  }
  EXPECT_TRUE(unshot.empty());
  EXPECT_EQ(blank_hint.toStdString(), "Choose one of the sub-pages on the left for specific options..");
  program_.reset();
}

// View > Statistics opens the dialog on the Statistics page with its tree entry selected; a click
// on another entry, and one on Statistics again, each switch the page.
TEST_F(OptionsPagesOnXvfb, StatisticsSelectsItsTreeEntryAndClicksStillSwitch) {
  testing_support::QtProgram& program = StartProgram("options_pages_view_test");
  ASSERT_TRUE(program.main->GetInitialized());
  x11::X11Pointer pointer(server_->display_name());
  // Clicks with the X pointer at the middle of the entry's row, so the event takes the same way as
  // a user's click. The row has to be in view for its rectangle to be of use. When the text is not
  // found nothing is clicked, and the page the next step waits for does not come.
  const auto click = [&pointer](QTreeWidget& tree, const char* entry) {
    const QList<QTreeWidgetItem*> found = tree.findItems(QString::fromLatin1(entry), Qt::MatchRecursive);
    if (found.isEmpty()) return;
    const QPoint at = tree.viewport()->mapToGlobal(tree.visualItemRect(found.front()).center());
    pointer.MoveTo(at.x(), at.y());
    pointer.Press(x11::X11Pointer::Button::kLeft);
    pointer.Release(x11::X11Pointer::Button::kLeft);
  };
  QString selected_first;
  bool stats_first = false;
  bool main_after_click = false;
  bool stats_after_click = false;
  WhenDialogShows([&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    auto steps = std::make_shared<std::vector<Step>>();
    // Waits for any page, not for the Statistics page, so that opening on a wrong one is recorded
    // in stats_first and not as a wait that ran out.
    steps->push_back({[&dialog] { return ShownPage(dialog) != nullptr && ShownOnScreen(*ShownPage(dialog)); },
                      [&, tree] {
                        selected_first = tree->currentItem() != nullptr ? tree->currentItem()->text(0) : QString();
                        stats_first = PageShown(dialog, QStringLiteral("TabSheetStats"));
                        click(*tree, "Startup and Tray");
                      },
                      "the dialog did not show a page"});
    steps->push_back({[&dialog] { return PageShown(dialog, QStringLiteral("TabSheetMain")); },
                      [&, tree] {
                        main_after_click = true;
                        click(*tree, "Statistics");
                      },
                      "a click on another entry did not switch the page"});
    steps->push_back({[&dialog] { return PageShown(dialog, QStringLiteral("TabSheetStats")); },
                      [&] {
                        stats_after_click = true;
                        dialog.findChild<QPushButton*>("ButtonCancel")->click();
                      },
                      "a click on Statistics did not switch back"});
    RunSteps(steps);
  });
  // The tree shows another entry before, as a user left it.
  program.options->FhOptionsTree_Connector1.OptionTree_PageControlChangeForce(program.options->TabSheetMain);
  // Opens the dialog and runs the steps arranged above; the results are complete when it returns.
  program.main->MainMenuToolbar.Find("ItemStatistics")->Click();
  EXPECT_EQ(selected_first.toStdString(), "Statistics");
  EXPECT_TRUE(stats_first);
  EXPECT_TRUE(main_after_click);
  EXPECT_TRUE(stats_after_click);
  program_.reset();
}

// Enter at the end of each multi-line option adds a line; Accept keeps exactly the lines
// typed, in the dialog and in Quillvane.ini.
TEST_F(OptionsPagesOnXvfb, ALineTypedAtTheEndOfEveryListIsKept) {
  testing_support::QtProgram& program = StartProgram("options_pages_view_test");
  ASSERT_TRUE(program.main->GetInitialized());
  mainwindow::TOptionsForm& options = *program.options;
  // The memo pointer leads into the options form that the program owns, so the rows are usable
  // only until program_.reset() at the end of the test.
  struct Memo {
    const char* node;
    classlib::TMemo* memo;
  };
  const std::vector<Memo> memos = {
      {"Application Rules", &options.MemoAppExcludes},
      {"Application Rules", &options.MemoAppOnly},
      {"Quick Paste Menu 1", &options.MemoTimePastes},
      {"Paste Templates", &options.MemoPasteTemplates},
      {"Paste Templates", &options.MemoQuickPasteTemplate},
      {"Paste Templates", &options.MemoPrintTemplate},
      {"Quick Actions", &options.MemoQuickActions},
      {"Paste As File", &options.MemoPasteFileTextClipTemplate},
      {"Miscelaneous Options", &options.MemoMergeChoices},
      {"Tools and Spellcheck", &options.MemoFavoriteSearches},
  };
  // Runs parallel to memos, index by index, and is taken before the dialog opens, so it holds the
  // starting lines plus the new one. An empty memo is expected to end with the single line "app3".
  std::vector<classlib::TStringLines> expected;
  for (const Memo& row : memos) {
    classlib::TStringLines lines = row.memo->Lines();
    lines.push_back("app3");
    expected.push_back(lines);
  }
  // Sized beforehand because the steps write into it by index. A box whose step did not run stays
  // an empty string and fails the comparison.
  std::vector<QString> boxes(memos.size());
  WhenDialogShows([&](QWidget& dialog) {
    auto steps = std::make_shared<std::vector<Step>>();
    for (std::size_t i = 0; i < memos.size(); ++i) {
      const QString name = QString::fromStdString(memos[i].memo->Name());
      // Looks the box up anew at each use, so the steps can be built before the page is shown, and
      // the wait can test for null.
      const auto box = [&dialog, name] { return dialog.findChild<QPlainTextEdit*>(name); };
      steps->push_back({[] { return true; }, [&dialog, node = memos[i].node] { ShowOptionsPage(dialog, node); },
                        ""});
      // Whether the memo is empty is settled while the steps are built, before anything is typed.
      steps->push_back({[box] { return box() != nullptr && ShownOnScreen(*box()); },
                        [this, box, empty = memos[i].memo->Lines().empty()] {
                          Focus(*box());
                          // Ctrl+End puts the caret behind the last character, so the text is not
                          // typed into the middle of an existing line.
                          TypeKey(classlib::kVkEnd, desktop::kVkControl);
                          // Enter in an empty box would leave a blank first line that the expected
                          // lines do not have. With "a" and "b" in the box, Enter and the typing
                          // give "a", "b", "app3".
                          if (!empty) TypeKey(classlib::kVkReturn);
                          TypeText("app3");
                        },
                        "a multi-line option did not show"});
      // Waits until the last typed character has arrived before the next step turns to another
      // page, where the rest of the keys would land in the wrong box.
      steps->push_back({[box] { return box()->toPlainText().endsWith(QStringLiteral("app3")); },
                        [&boxes, box, i] { boxes[i] = box()->toPlainText(); }, "the typed line did not show"});
    }
    steps->push_back({[] { return true; }, [&dialog] { dialog.findChild<QPushButton*>("ButtonOk")->click(); }, ""});
    RunSteps(steps);
  });
  program.main->OptionsItemClick();
  for (std::size_t i = 0; i < memos.size(); ++i) {
    SCOPED_TRACE(memos[i].memo->Name());
    QStringList lines;
    // QPlainTextEdit gives its text with a bare newline between lines and none added at the end,
    // so the expected lines are joined the same way.
    for (const std::string& line : expected[i]) lines << QString::fromStdString(line);
    EXPECT_EQ(boxes[i], lines.join(QLatin1Char('\n'))) << "the box keeps the break and the caret";
    EXPECT_EQ(memos[i].memo->Lines(), expected[i]);
  }
  // What Accept saved comes back.
  for (const Memo& row : memos) row.memo->SetLines({});
  // The memos were emptied just above, so lines found in them afterwards can only have come from
  // the saved settings.
  program.main->LoadSettings();
  for (std::size_t i = 0; i < memos.size(); ++i) {
    SCOPED_TRACE(memos[i].memo->Name());
    EXPECT_EQ(memos[i].memo->Lines(), expected[i]);
  }
  program_.reset();
}

// The wheel over a spin box or combo box the user has not clicked into scrolls the page and
// changes no value; once the user has clicked into it, the wheel changes it.
TEST_F(OptionsPagesOnXvfb, TheWheelOverAPageNeverChangesAValueWithoutFocus) {
  testing_support::QtProgram& program = StartProgram("options_pages_view_test");
  ASSERT_TRUE(program.main->GetInitialized());
  mainwindow::TOptionsForm& options = *program.options;
  const std::int64_t optimize_days = options.acNumberEditOptimizeDays.Value();
  const int double_click = options.ComboBoxDoubleClickGridCellAction.ItemIndex();
  // Starts at the original value, so the check that it differs fails if the last step did not run.
  std::int64_t focused_after = optimize_days;
  x11::X11Pointer pointer(server_->display_name());
  // X reports a wheel notch as a press and release of a button, so each turn of the loop is one
  // notch. The pointer is first moved to the middle of the widget, because the wheel goes to what
  // lies under the pointer and not to what has the focus.
  const auto wheel = [&pointer](QWidget& over, int notches) {
    const QPoint at = over.mapToGlobal(over.rect().center());
    pointer.MoveTo(at.x(), at.y());
    for (int i = 0; i < notches; ++i) {
      pointer.Press(x11::X11Pointer::Button::kWheelDown);
      pointer.Release(x11::X11Pointer::Button::kWheelDown);
    }
  };
  int scrolled_from = -1;
  int scrolled_to = -1;
  WhenDialogShows([&](QWidget& dialog) {
    const auto spin = [&dialog] { return dialog.findChild<QSpinBox*>("acNumberEditOptimizeDays"); };
    const auto combo = [&dialog] { return dialog.findChild<QComboBox*>("ComboBoxDoubleClickGridCellAction"); };
    auto steps = std::make_shared<std::vector<Step>>();
    steps->push_back({[] { return true; }, [&dialog] { ShowOptionsPage(dialog, "Backup/Maintanence"); }, ""});
    steps->push_back({[spin] { return spin() != nullptr && ShownOnScreen(*spin()); },
                      [&, spin] {
                        // Moves the focus to the tree first. If the spin box happened to have it
                        // on opening, it would rightly take the wheel and the step would test
                        // nothing.
                        Focus(*dialog.findChild<QTreeWidget*>("OptionTreeTreeView"));
                        scrolled_from = ShownPage(dialog)->verticalScrollBar()->value();
                        wheel(*spin(), 10);
                      },
                      "the backup page did not show"});
    // Wait until the wheel has reached the page: the page moved, or the steps are all in.
    steps->push_back({[&] {
                        // A maximum of 0 means the whole page fits and cannot scroll, so waiting
                        // for a movement would not end.
                        QScrollBar* bar = ShownPage(dialog)->verticalScrollBar();
                        return bar->maximum() == 0 || bar->value() != scrolled_from;
                      },
                      [&] { scrolled_to = ShownPage(dialog)->verticalScrollBar()->value(); },
                      "the wheel did not scroll the page"});
    steps->push_back({[] { return true; }, [&dialog] { ShowOptionsPage(dialog, "Interface Options 1"); }, ""});
    steps->push_back({[combo] { return combo() != nullptr && ShownOnScreen(*combo()); },
                      [&, combo] {
                        Focus(*dialog.findChild<QTreeWidget*>("OptionTreeTreeView"));
                        wheel(*combo(), 3);
                      },
                      "the interface page did not show"});
    steps->push_back({[] { return true; }, [&dialog] { ShowOptionsPage(dialog, "Backup/Maintanence"); }, ""});
    steps->push_back({[spin] { return spin() != nullptr && ShownOnScreen(*spin()); },
                      [&, spin] {
                        // The wheel turns of the earlier step may have scrolled the spin box out
                        // of view, and the pointer can only reach it when it is visible.
                        ShownPage(dialog)->ensureWidgetVisible(spin());
                        Focus(*spin());
                        wheel(*spin(), 1);
                      },
                      "the backup page did not show again"});
    // A change made by the earlier unfocused turns would satisfy this as well, which is why the
    // OnChange handler below keeps the first change for comparison.
    steps->push_back({[&] { return options.acNumberEditOptimizeDays.Value() != optimize_days; },
                      [&] {
                        focused_after = options.acNumberEditOptimizeDays.Value();
                        dialog.findChild<QPushButton*>("ButtonCancel")->click();
                      },
                      "the wheel did not change the focused spin box"});
    RunSteps(steps);
  });
  // The unfocused steps are checked inside the run, before the focused one changes the value.
  std::int64_t unfocused_days = -1;
  int unfocused_action = -1;
  options.acNumberEditOptimizeDays.OnChange = [&](classlib::TComponent&) {
    // Keeps only the first change, with -1 standing for none yet. If one notch takes 30 to 29,
    // both the first change and the final value are 29. Had the ten unfocused notches counted, the
    // first change would still be 29 but the final value far lower, and the comparison after the
    // run would fail.
    if (unfocused_days < 0) unfocused_days = options.acNumberEditOptimizeDays.Value();
  };
  // Should not be called at all during the run, so the -1 it would replace is what the test
  // expects afterwards.
  options.ComboBoxDoubleClickGridCellAction.OnClick = [&](classlib::TComponent&) {
    unfocused_action = options.ComboBoxDoubleClickGridCellAction.ItemIndex();
  };
  program.main->OptionsItemClick();
  // Shows that the scrolling step was reached. It does not prove a movement, since a page that
  // fits whole passes too.
  EXPECT_NE(scrolled_to, -1);
  EXPECT_EQ(unfocused_action, -1) << "the combo changed to " << unfocused_action;
  EXPECT_NE(focused_after, optimize_days) << "a focused spin box takes the wheel";
  EXPECT_EQ(unfocused_days, focused_after) << "only the focused steps changed the value";
  EXPECT_EQ(options.ComboBoxDoubleClickGridCellAction.ItemIndex(), double_click);
  // The two handlers refer to local variables of this test, so the form that holds them is
  // destroyed here while those locals still exist.
  program_.reset();
}

// The log page shows the log's lines: the start banner, and a line written while it shows, the
// newest line in view from its start.
TEST_F(OptionsPagesOnXvfb, TheLogPageShowsTheLogAsItIsWritten) {
  testing_support::QtProgram& program = StartProgram("options_pages_view_test");
  ASSERT_TRUE(program.main->GetInitialized());
  QString before;
  QString after;
  bool from_line_start = false;
  bool shot = false;
  WhenDialogShows([&](QWidget& dialog) {
    const auto log = [&dialog] { return dialog.findChild<QPlainTextEdit*>("RichEditLog"); };
    auto steps = std::make_shared<std::vector<Step>>();
    steps->push_back({[] { return true; }, [&dialog] { ShowOptionsPage(dialog, "Troubleshooting Log"); }, ""});
    steps->push_back({[log] { return log() != nullptr && ShownOnScreen(*log()); },
                      [&, log] {
                        // Copied before the new line is written, so the start banner is shown to
                        // be there when the page opens and not only after a later update.
                        before = log()->toPlainText();
                        program.main->WriteLogLine("written while the page shows");
                      },
                      "the log page did not show"});
    // The newest line in view: the memo is at its end.
    steps->push_back({[log] {
                        // Both conditions are needed: the text alone could be there below the
                        // visible part, and the bar alone could be at the end before the line has
                        // arrived. When the log fits the memo, value and maximum are equal anyway.
                        QScrollBar* down = log()->verticalScrollBar();
                        return log()->toPlainText().contains(QStringLiteral("written while the page shows")) &&
                               down->value() == down->maximum();
                      },
                      [&, log] {
                        after = log()->toPlainText();
                        shot = ShootFrameWhenStill(dialog, "quillvane_options_log.png");
                        // Bringing the end of a long line into view can also scroll the memo
                        // sideways, which would hide where the lines begin. The bar at its minimum
                        // rules that out.
                        QScrollBar* sideways = log()->horizontalScrollBar();
                        from_line_start = sideways->value() == sideways->minimum();
                        dialog.findChild<QPushButton*>("ButtonCancel")->click();
                      },
                      "the new log line did not show at the memo's end"});
    RunSteps(steps);
  });
  program.main->OptionsItemClick();
  // Stops after "v." so that the check does not depend on the program's version.
  EXPECT_TRUE(before.contains(QStringLiteral("::: [ Starting Quillvane v."))) << before.toStdString();
  // The bracket in front shows that the line got the log's own prefix, and endsWith that it is the
  // last line with no blank one after it.
  EXPECT_TRUE(after.endsWith(QStringLiteral("] written while the page shows"))) << after.toStdString();
  EXPECT_TRUE(from_line_start) << "the log shows its lines from their start";
  EXPECT_TRUE(shot);
  program_.reset();
}

}  // namespace
