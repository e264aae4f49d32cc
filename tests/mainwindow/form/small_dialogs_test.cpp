// The small dialogs: placement by the pointer with the 40-pixel monitor rule, the file-name
// dialog's edits and answer, the quick note's Ctrl+Enter, and the choices menu's template
// items, built once per opening.
#include <gtest/gtest.h>

#include "mainwindow/paste/get_filename_form.h"
#include "mainwindow/form/pointer_place.h"
#include "mainwindow/clip_list/quick_note_form.h"
#include "mainwindow/quick_paste/quick_paste_choices.h"
#include "mainwindow/form/small_dialog_placement.h"
#include "platform/classlib/message_loop.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_modal_driver.h"
#include "platform/sim/sim_screen.h"

namespace mainwindow {
namespace {

// Left, top, right and bottom; the expected places below are written as 1280 or 1024 less the
// form's size and the 40-pixel margin.
const desktop::Rect kMonitor{0, 0, 1280, 1024};

// The second monitor carries the primary flag, so the rows can tell "primary" from "first in the
// list": a pointer off both monitors gets the right one's work area, an unknown pointer the left
// one's.
TEST(SmallDialogPlacementTest, ThePointerAndTheWorkAreaOfItsMonitor) {
  const desktop::Monitor left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, false};
  const desktop::Monitor right{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1000}, true};
  struct Row {
    const char* name;
    std::vector<desktop::Monitor> monitors;
    std::optional<desktop::Point> pointer;
    desktop::Point place;
    desktop::Rect area;
  };
  // The unknown pointer lands in the middle of the work area, 1920 / 2 and 1040 / 2, not of the
  // full 1080-pixel height, which would give 540. Without monitors an 800 x 600 area stands in,
  // and its middle is 400, 300.
  const Row rows[] = {
      {"on the second monitor", {left, right}, desktop::Point{2000, 300}, {2000, 300}, right.work_area},
      {"on the first monitor", {left, right}, desktop::Point{10, 20}, {10, 20}, left.work_area},
      {"off every monitor: the primary's area", {left, right}, desktop::Point{-5, 5}, {-5, 5},
       right.work_area},
      {"pointer unknown: the first monitor's middle", {left, right}, std::nullopt, {960, 520},
       left.work_area},
      {"no monitors", {}, std::nullopt, {400, 300}, {0, 0, 800, 600}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::SimScreen screen;
    screen.SetMonitors(row.monitors);
    screen.SetPointerPosition(row.pointer);
    const TPointerPlace place = PointerPlace(screen);
    EXPECT_EQ(place.pointer, row.place);
    EXPECT_EQ(place.work_area, row.area);
  }
}

// With room enough, left is 600 + 25 - 300 = 325 and top is 500 + 25 - 200 = 325. A result outside
// the margin is pulled back to it: x = 100 gives -175 and becomes 40, x = 1270 gives 995 and
// becomes 940, and y = 1015 gives 840 and becomes 784.
TEST(SmallDialogPlacementTest, NearThePointerAndFortyPixelsInsideTheMonitor) {
  struct Row {
    const char* name;
    std::int32_t x, y;
    std::int32_t left, top;
  };
  // A 300 x 200 form whose bottom-right corner goes 25 pixels right of and below the pointer.
  const Row rows[] = {{"room enough", 600, 500, 325, 325},
                      {"at the left edge", 100, 500, 40, 325},
                      {"at the top", 600, 50, 325, 40},
                      {"past the right edge", 1270, 500, 1280 - 300 - 40, 325},
                      {"past the bottom", 600, 1015, 325, 1024 - 200 - 40}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    classlib::TFormPlacement form{0, 0, 300, 200, classlib::wsNormal};
    PlaceBottomRightNearPointer(form, row.x, row.y, kMonitor);
    EXPECT_EQ(form.Left, row.left);
    EXPECT_EQ(form.Top, row.top);
  }
  // The left edge is held at its largest allowed value, 920. The top needs no such limit, as 323
  // lies between 40 and 1024 - 300 - 40 = 684.
  classlib::TFormPlacement note{0, 0, 360, 300, classlib::wsNormal};
  PlaceNoteNearPointer(note, 1250, 400, kMonitor);
  EXPECT_EQ(note.Left, 1280 - 360 - 40);
  EXPECT_EQ(note.Top, 323);
  // On a second monitor the rule keeps to that monitor.
  const desktop::Rect right_monitor{1280, 0, 2560, 1024};
  // The margin counts from this monitor's own left edge, 1280 + 40 = 1320, not from the desktop's
  // origin.
  PlaceNoteNearPointer(note, 1300, 400, right_monitor);
  EXPECT_EQ(note.Left, 1320);
}

// The members are declared in the order they depend on each other: the desktop takes the loop, and
// the modal driver takes the desktop's trace.
class SmallDialogTest : public ::testing::Test {
 protected:
  classlib::MessageLoop loop_;
  sim::SimDesktop desktop_{loop_};
  sim::SimModalDriver modal_{desktop_.trace()};
};

TEST_F(SmallDialogTest, TheFileNameDialogSplitsTheDefaultAndJoinsTheAnswer) {
  struct Row {
    const char* name;
    std::string default_name;
    bool lock;
    std::function<void(TGetFilenameForm&)> user;
    classlib::TModalResult button;
    std::string base, extension, chosen;
    bool answer;
  };
  // The folder is dropped and the name split at its dot. Clearing the extension leaves the dot in
  // the result, "notes.". After Cancel the edits still make up the chosen name, "other.png", so a
  // caller has to go by the answer, which is false.
  const Row rows[] = {
      {"accepted as is", "/home/u/TextClip 1.txt", false, [](TGetFilenameForm&) {},
       classlib::mrOk, "TextClip 1", "txt", "TextClip 1.txt", true},
      {"extension cleared", "notes.txt", false,
       [](TGetFilenameForm& f) { f.Edit_Filename_ext.SetText(""); }, classlib::mrOk, "notes",
       "txt", "notes.", true},
      {"cancelled keeps the name", "pic.png", true,
       [](TGetFilenameForm& f) { f.Edit_Filename_base.SetText("other"); }, classlib::mrCancel,
       "pic", "png", "other.png", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TGetFilenameForm form(&modal_, loop_);
    std::string base_shown, extension_shown;
    // Starts as true, so the locked row passes only if the script really ran and saw the edit
    // disabled.
    bool extension_enabled = true;
    // Plays the user while the dialog is open: what the edits show is recorded before the row
    // changes them, and the returned button closes the dialog. The script refers to this
    // iteration's locals, so each row must set its own before asking.
    modal_.Script = [&](classlib::TForm&) {
      base_shown = form.Edit_Filename_base.Text();
      extension_shown = form.Edit_Filename_ext.Text();
      extension_enabled = form.Edit_Filename_ext.Enabled();
      row.user(form);
      return row.button;
    };
    EXPECT_EQ(form.AskForFilename(row.default_name, "", row.lock, 600, 500, kMonitor), row.answer);
    EXPECT_EQ(base_shown, row.base);
    EXPECT_EQ(extension_shown, row.extension);
    EXPECT_EQ(extension_enabled, !row.lock);
    EXPECT_EQ(form.ChosenFileName(), row.chosen);
    EXPECT_EQ(form.LabelInfo.Caption(),
              "What filename would you like to use when pasting this clip as a file?");
  }
}

TEST_F(SmallDialogTest, CtrlEnterInTheNoteSubmitsIt) {
  struct Row {
    const char* name;
    bool ctrl_enter;
    classlib::TModalResult button;
    int answer;
  };
  // The first row answers the dialog with mrCancel, so its 1 can come only from Ctrl+Enter. The
  // answer is 1 for a submitted note and 2 for a cancelled one.
  const Row rows[] = {{"Ctrl+Enter", true, classlib::mrCancel, 1},
                      {"OK", false, classlib::mrOk, 1},
                      {"Cancel", false, classlib::mrCancel, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TQuickNoteForm form(&modal_, loop_);
    bool swallowed = false;
    bool enter_alone_passes = false;
    modal_.Script = [&](classlib::TForm& shown) {
      // 0x0D is Enter and the second argument tells whether Ctrl is held. True means the form took
      // the key, so plain Enter has to give false.
      enter_alone_passes = !shown.OnKeyDown(0x0D, false);
      if (row.ctrl_enter) swallowed = shown.OnKeyDown(0x0D, true);
      return row.button;
    };
    EXPECT_EQ(form.ShowNote(1250, 400, kMonitor), row.answer);
    EXPECT_TRUE(enter_alone_passes);
    EXPECT_EQ(swallowed, row.ctrl_enter);
    EXPECT_FALSE(form.Visible());
    // The same limit as in the placement test above, here reached through ShowNote itself.
    EXPECT_EQ(form.Placement.Left, 1280 - 360 - 40);
  }
}

// Finds both separators by name and lists what lies strictly between them as caption and Tag, for
// example "A #1". Both must be on the menu; side by side they give an empty list.
std::vector<std::string> CaptionsBetweenTemplateSeparators(const classlib::TMenu& menu) {
  std::vector<std::string> captions;
  const std::size_t start = menu.IndexOf("TBXSeparatorItem_StartTemplates");
  const std::size_t end = menu.IndexOf("TBXSeparatorItem_EndTemplates");
  for (std::size_t i = start + 1; i < end; ++i) {
    captions.push_back(menu.Items()[i]->Caption() + " #" + std::to_string(menu.Items()[i]->Tag));
  }
  return captions;
}

TEST(QuickPasteChoicesTest, TemplateItemsAreBuiltOncePerOpening) {
  const classlib::TStringLines templates = {"@A", "body %clip%", "more", "@B", "%clip%"};
  TQuickPasteChoicesMenu choices;
  std::vector<int> chosen;
  choices.OnTemplateItem = [&](int tag) { chosen.push_back(tag); };
  // A line starting with "@" opens a template, and the lines up to the next one are its body and
  // make no items. Tags count the templates from 1, while the heading carries -1.
  const std::vector<std::string> expected = {"Paste using Quick Template #-1", "A #1", "B #2"};
  // Until the first opening the design's sample item holds the place.
  EXPECT_EQ(CaptionsBetweenTemplateSeparators(choices.QuickPopupMenuMoreOptions),
            std::vector<std::string>{"Sample paste menu template item #0"});
  // The second opening must replace the items of the first; appending would list the heading, A
  // and B twice.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    choices.BuildTemplateItems(templates);
    EXPECT_EQ(CaptionsBetweenTemplateSeparators(choices.QuickPopupMenuMoreOptions), expected);
  }
  classlib::TMenu& menu = choices.QuickPopupMenuMoreOptions;
  // The item just before the end separator is the last template, B, so the click reports Tag 2.
  menu.Items()[menu.IndexOf("TBXSeparatorItem_EndTemplates") - 1]->Click();
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(TQuickPasteChoicesMenu::TemplateNameOfTag(templates, 2), "B");
  EXPECT_EQ(TQuickPasteChoicesMenu::TemplateNameOfTag(templates, 3), std::nullopt);
  // Rebuilding touches the stretch between the separators and leaves the menu's last command in
  // place.
  EXPECT_EQ(menu.Items().back()->Caption(), "&Cancel");
}

}  // namespace
}  // namespace mainwindow
