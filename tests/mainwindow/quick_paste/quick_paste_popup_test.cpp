// The quick-paste popup loop on the simulated desktop: each modal show of the host form is
// answered by the test's next pick (with Ctrl or Shift held as the user would), and what was
// pasted, into which window, and which menus came back are read afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "quick_paste_fixture.h"

namespace mainwindow {
namespace {

using testing_support::QuickPasteTest;

// Drives DoQuickPasteHotkey and the tray menu against a fake modal loop and keyboard. A script
// stands in for the user: each time the host form is shown modally it finds an item by caption,
// clicks it and returns a modal result, and the popup code then decides whether to paste, open the
// clip choices or show a menu again. The tests read the outcome from the trace, the clipboard, the
// foreground window and the log of shown menus. A script has to be installed before the hotkey
// call, because that call runs through all its shows before it returns.
class QuickPastePopupTest : public QuickPasteTest {
 protected:
  void SetUp() override {
    QuickPasteTest::SetUp();
    // The newest clip comes first in the section, so "second" is item &1 and "first" is item &2 in
    // the tests below.
    first_ = AddClip({.text = "first", .minutes_ago = 20});
    second_ = AddClip({.text = "second", .minutes_ago = 10});
  }

  struct Pick {
    std::string caption;
    bool ctrl = false;
    bool shift = false;
    bool right = false;  // a right click, as the view hands it to the menu's root
  };
  // Every modal show of the host takes the next pick; past the last one the menu is dismissed.
  void ScriptPicks(std::vector<Pick> picks) {
    // The lambda owns a copy of the picks and its own position in them, so each call of
    // ScriptPicks starts again at the first pick. It does not clear shown_; a test that runs twice
    // has to do that itself.
    program_->platform.Modal().Script = [this, picks, next = std::size_t{0}](
                                            classlib::TForm& form) mutable {
      auto* host = dynamic_cast<TFormQuickPaste*>(&form);
      if (host == nullptr) return classlib::mrCancel;
      // Logged before the check for remaining picks, so a show that is merely dismissed still
      // counts as a menu that came up.
      shown_.push_back(host->DesiredMenuName() + (host->PopupAtMouse() ? " at mouse" : " again"));
      if (next >= picks.size()) return classlib::mrCancel;
      const Pick pick = picks[next++];
      classlib::TMenuItem* item = FindCaption(*host->PopupMenuPart(), pick.caption);
      if (item == nullptr) {
        ADD_FAILURE() << "no item " << pick.caption;
        return classlib::mrCancel;
      }
      // The keys are down only during the click and are up again before the modal result is
      // returned, so the code after the show no longer sees them held.
      Hold(pick.ctrl, pick.shift);
      if (pick.right) {
        host->PopupMenuPart()->OnItemRightClick(*item);
      } else {
        item->Click();
      }
      Hold(false, false);
      return classlib::mrOk;
    };
  }
  void Hold(bool ctrl, bool shift) {
    desk().keyboard().HoldKey(desktop::kVkControl, ctrl);
    desk().keyboard().HoldKey(desktop::kVkShift, shift);
  }
  // Takes no starting line, unlike PasteKeys, so tests compare it with the total for the clip and
  // not with a count per run.
  std::ptrdiff_t Pastes(std::int32_t index) {
    return program_->platform.Count("TMainForm::PasteClipByIndex " + std::to_string(index));
  }
  // Ctrl+V presses sent since the trace line.
  std::ptrdiff_t PasteKeys(std::size_t from_line) {
    const auto keys = KeyTrace(from_line, 0);
    // Only the press of V is matched, so its release does not count a second time; whether Ctrl
    // was down is not looked at here.
    return std::count_if(keys.begin(), keys.end(),
                         [](const std::string& key) { return key.ends_with(" down 56"); });
  }

  std::int32_t first_ = -1;
  std::int32_t second_ = -1;
  // One entry per show of the host form: the menu's name, then " at mouse" or " again" for a menu
  // that returns to its earlier place.
  std::vector<std::string> shown_;
};

// The first pick holds Ctrl and so brings the menu back; the second is plain and ends the loop,
// which is why two picks give exactly two shows and two pastes.
TEST_F(QuickPastePopupTest, CtrlPickPastesAndShowsTheMenuAgainAtItsPlace) {
  ScriptPicks({{.caption = "&1 - second", .ctrl = true}, {.caption = "&2 - first"}});
  const std::size_t mark = TraceSize();
  main().DoQuickPasteHotkey();
  EXPECT_EQ(shown_, (std::vector<std::string>{"quickpop at mouse", "quickpop again"}));
  EXPECT_EQ(Pastes(second_), 1);
  EXPECT_EQ(Pastes(first_), 1);
  EXPECT_EQ(PasteKeys(mark), 2);
  EXPECT_EQ(ClipboardAnsiText(), "first");
  EXPECT_EQ(desk().windows().ForegroundWindow(), target_);
}

// What the window in front has when the menu comes back after a Ctrl pick: the picked clip on
// the clipboard and one Ctrl+V, the Ctrl the user holds used as it is (not pressed again) and
// let go (the left Ctrl key) after the V, so the next keys the window gets are plain again.
TEST_F(QuickPastePopupTest, CtrlPickHasPastedItsClipBeforeTheMenuComesBack) {
  std::vector<std::string> keys_at_return;
  std::string clipboard_at_return;
  // Starts as true so that the final check for false can pass only if the second show was really
  // reached.
  bool ctrl_at_return = true;
  std::size_t mark = 0;
  // ScriptPicks cannot be used here: the keys and the clipboard have to be read at the moment the
  // menu returns, inside the second show, before anything later can change them.
  program_->platform.Modal().Script = [&, shows = 0](classlib::TForm& form) mutable {
    auto* host = dynamic_cast<TFormQuickPaste*>(&form);
    if (host == nullptr) return classlib::mrCancel;
    if (++shows > 1) {
      keys_at_return = KeyTrace(mark, 0);
      clipboard_at_return = ClipboardAnsiText();
      ctrl_at_return = desk().keyboard().IsKeyDown(desktop::kVkControl);
      return classlib::mrCancel;
    }
    classlib::TMenuItem* item = FindCaption(*host->PopupMenuPart(), "&2 - first");
    if (item == nullptr) {
      ADD_FAILURE() << "no item &2 - first";
      return classlib::mrCancel;
    }
    // Ctrl is deliberately not released by the test, so finding it up at the second show proves
    // that the paste let it go.
    Hold(true, false);
    // Marked after Ctrl goes down, so the test's own key press stays out of the lines that are
    // compared.
    mark = TraceSize();
    item->Click();
    return classlib::mrOk;
  };
  main().DoQuickPasteHotkey();
  EXPECT_EQ(clipboard_at_return, "first");
  EXPECT_EQ(Pastes(first_), 1);
  // Exactly three lines: V down, V up, left Ctrl up. A fourth would mean, for instance, that Ctrl
  // had been pressed again. The assertion also guards the indexing below.
  ASSERT_EQ(keys_at_return.size(), 3u) << ::testing::PrintToString(keys_at_return);
  EXPECT_TRUE(keys_at_return[0].ends_with(" down 56")) << keys_at_return[0];
  EXPECT_TRUE(keys_at_return[1].ends_with(" up 56")) << keys_at_return[1];
  EXPECT_TRUE(keys_at_return[2].ends_with(" up A2")) << keys_at_return[2];
  EXPECT_FALSE(ctrl_at_return);
  EXPECT_EQ(desk().windows().ForegroundWindow(), target_);
}

// Shift turns the pick into a question about the clip: a second menu opens, and its command acts
// on the clip remembered in ChoicesClipIndex, so nothing is pasted.
TEST_F(QuickPastePopupTest, ShiftPickOpensTheClipChoicesAtTheMouse) {
  ScriptPicks({{.caption = "&1 - second", .shift = true}, {.caption = "&Set stack start marker here"}});
  main().DoQuickPasteHotkey();
  EXPECT_EQ(shown_, (std::vector<std::string>{"quickpop at mouse", "quickpopmorechioces at mouse"}));
  EXPECT_EQ(main().ChoicesClipIndex, second_);
  EXPECT_EQ(Pastes(second_), 0);
  EXPECT_EQ(main().GetStackMarker(), second_);
  // The image commands stay hidden for a clip without an image file.
  EXPECT_FALSE(main().FormQuickPaste().Choices.QuickPopupMenuMoreOptions.Find("ItemClipChoice_ViewClip")->Visible);
}

// The tray menu does not go through the modal host, so no script is needed: the popup handler
// fills the menu and the item is clicked directly.
TEST_F(QuickPastePopupTest, TrayPickFillsTheClipboardOnlyUnlessTheOptionSaysPaste) {
  struct Case {
    const char* name;
    bool paste_option;
    std::ptrdiff_t paste_keys;
  } const cases[] = {{"option off", false, 0}, {"option on", true, 1}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    options().CheckBoxPasteFromTrayToLastActiveWindow.SetChecked(row.paste_option);
    // A window must be in front and tracked before the tray click, or there would be no last
    // active window to paste into when the option is on.
    desk().windows().SetForegroundWindow(target_);
    main().TrackActiveWindow(false);
    main().acTrayIconMouseDown(classlib::TTrayButton::kLeft);
    main().TBPopupMenuTrayQuickPastePopup();
    classlib::TMenuItem* item = FindCaption(main().TBPopupMenuTrayQuickPaste, "&1 - second");
    ASSERT_NE(item, nullptr);
    const std::size_t mark = TraceSize();
    Hold(true, false);  // Ctrl does not bring a tray menu back
    item->Click();
    Hold(false, false);
    EXPECT_EQ(ClipboardAnsiText(), "second");
    EXPECT_EQ(PasteKeys(mark), row.paste_keys);
    EXPECT_FALSE(main().ShowQuickPopupAgain);
    // With the option off the remembered window is gone after the pick; with it on the handle is
    // still there.
    EXPECT_EQ(main().LastActiveWindowHandle() != desktop::kNoWindow, row.paste_option);
    // Replaces "second" on the clipboard, so the next row cannot pass on what this row left there.
    CopyText("something else");
    RunFor(500);
  }
}

TEST_F(QuickPastePopupTest, ShowMainWindowRestoresItWithoutWaitingForTheLastWindow) {
  ScriptPicks({{.caption = "&W - Show main window"}});
  main().DoQuickPasteHotkey();
  EXPECT_TRUE(main().Visible());
  EXPECT_FALSE(main().WaitForLastWindowAfterPopup);
  EXPECT_EQ(shown_.size(), 1u);
}

// The empty pick list still logs any show before dismissing it, so an empty shown_ proves that the
// menu never came up.
TEST_F(QuickPastePopupTest, NoMenuWhileTheOptionsDialogShows) {
  ScriptPicks({});
  options().Show();
  main().DoQuickPasteHotkey();
  options().Hide();
  EXPECT_TRUE(shown_.empty());
}

TEST_F(QuickPastePopupTest, TimeDateItemPastesItsLineAtTheClick) {
  ScriptPicks({{.caption = "&2 - Now"}});
  main().DoQuickPasteHotkey();
  EXPECT_EQ(ClipboardAnsiText(), "Now");
}

TEST_F(QuickPastePopupTest, RightClickOpensTheChoicesOfAClipOnly) {
  ScriptPicks({{.caption = "&2 - Now", .right = true}});
  main().DoQuickPasteHotkey();
  // A right click on a time item ends after the one show, since there is no clip to offer choices
  // for.
  EXPECT_EQ(shown_, std::vector<std::string>{"quickpop at mouse"}) << "not a clip: nothing";

  shown_.clear();
  // The single pick is used up by the right click, so the choices menu is logged and then
  // dismissed, leaving the clip unpasted.
  ScriptPicks({{.caption = "&1 - second", .right = true}});
  main().DoQuickPasteHotkey();
  EXPECT_EQ(shown_, (std::vector<std::string>{"quickpop at mouse", "quickpopmorechioces at mouse"}));
  EXPECT_EQ(main().ChoicesClipIndex, second_);
  EXPECT_EQ(Pastes(second_), 0);
}

TEST_F(QuickPastePopupTest, FormattingPresetFormatsTheClipboardTextAndPastesIt) {
  formatting::TFormattingForm& form = main().FormattingForm();
  form.ChangeCaseCheckGroupBox.SetChecked(true);
  form.RadioButtonUppercase.SetChecked(true);
  form.SavePreset(main().MakeConfigPath("PresetFormats/Upper.preset.format"));
  // Unticked again after saving, so the upper-case result has to come from the preset file and not
  // from what the form still holds.
  form.ChangeCaseCheckGroupBox.SetChecked(false);
  // Has to follow SavePreset, since the menu is built from the preset files present at that time;
  // the caption "Upper" is the file name without its ending.
  main().BuildFormattingPresetMenus();
  CopyText("shout this");
  RunFor(500);
  const std::size_t mark = TraceSize();
  ScriptPicks({{.caption = "&1 - Upper"}});
  main().DoQuickPasteHotkey();
  EXPECT_EQ(ClipboardAnsiText(), "SHOUT THIS");
  EXPECT_EQ(PasteKeys(mark), 1);
  const classlib::TMenuItem* presets =
      FindCaption(main().FormQuickPaste().QuickPopupMenu, "&T - Formatting Presets");
  ASSERT_NE(presets, nullptr);
  ASSERT_EQ(presets->Items().size(), 3u);
  EXPECT_EQ(presets->Items()[0]->Tag, 0) << "the preset's position in the scan";
  // The dialog's item is numbered after the presets: &2 with one preset, &1 in the next test,
  // which has none.
  EXPECT_EQ(presets->Items()[2]->Caption(), "&2 - Copy text under cursor and invoke formating dialog..");
}

TEST_F(QuickPastePopupTest, FormattingDialogFromTheMenuPastesOnlyWhenAccepted) {
  CopyText("kept");
  RunFor(500);
  // Cancelled runs first because it must find the text still as "kept"; the accepted run then
  // changes it to "KEPT".
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "cancelled");
    const std::size_t mark = TraceSize();
    // One script answers two kinds of form: the menu host first, then the formatting dialog that
    // the picked item opens.
    program_->platform.Modal().Script = [accept, picked = false](classlib::TForm& form) mutable {
      if (auto* host = dynamic_cast<TFormQuickPaste*>(&form)) {
        if (picked) return classlib::mrCancel;
        picked = true;
        // No preset files: the dialog's item is the first of the presets submenu.
        classlib::TMenuItem* item = FindCaption(
            *host->PopupMenuPart(), "&1 - Copy text under cursor and invoke formating dialog..");
        if (item == nullptr) {
          ADD_FAILURE() << "no formatting dialog item";
          return classlib::mrCancel;
        }
        item->Click();
        return classlib::mrOk;
      }
      // The cast to a reference throws for any other form, so an unexpected dialog cannot pass
      // unnoticed.
      auto& dialog = dynamic_cast<formatting::TFormattingForm&>(form);
      // Set in both runs, so only the modal result decides whether the text is changed and pasted.
      dialog.ChangeCaseCheckGroupBox.SetChecked(true);
      dialog.RadioButtonUppercase.SetChecked(true);
      return accept ? classlib::mrOk : classlib::mrCancel;
    };
    main().DoQuickPasteHotkey();
    EXPECT_EQ(ClipboardAnsiText(), accept ? "KEPT" : "kept");
    EXPECT_EQ(PasteKeys(mark), accept ? 1 : 0);
  }
}


// The choices' commands on a picture clip whose file exists: view and edit start the programs
// the options name on that file, print prints it, and Cancel brings the quick-paste menu back.
TEST_F(QuickPastePopupTest, ChoicesActOnTheChosenClipsFile) {
  const std::string picture = main().MakeConfigPath("picture.png");
  {
    // The inner block closes the file, so its content is written out before a command looks for
    // it.
    std::ofstream file(picture, std::ios::binary);
    file << "not decoded here";
  }
  // Five minutes old makes it the newest clip, hence "&1 - Picture".
  const std::int32_t image = AddClip(
      {.text = "", .title = "Picture", .minutes_ago = 5, .format_num = 1, .file_list = picture});
  std::vector<std::vector<std::string>> spawned;
  // Records the argument list and reports success, so no real program is started.
  main().SpawnExternalProgram = [&spawned](const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
  };
  options().acEditExternalImageEditor.SetText("painter");
  // The option's text is split at the blank and the file goes last: viewer, --full, then the
  // picture's path.
  options().acEditExternalImageViewer.SetText("viewer --full");
  program_->platform.Printer().names = {"Office"};
  program_->platform.Printer().current = 0;

  const struct {
    const char* choice;
    std::vector<std::vector<std::string>> spawned;
    std::size_t previews;
  } cases[] = {
      {"&View image clip", {{"viewer", "--full", picture}}, 0},
      {"&Edit image clip", {{"painter", picture}}, 0},
      {"&Print this clip", {}, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.choice);
    spawned.clear();
    program_->platform.Printer().previews.clear();
    ScriptPicks({{.caption = "&1 - Picture", .shift = true}, {.caption = row.choice}});
    main().DoQuickPasteHotkey();
    EXPECT_EQ(main().ChoicesClipIndex, image);
    EXPECT_EQ(spawned, row.spawned);
    EXPECT_EQ(program_->platform.Printer().previews.size(), row.previews);
  }

  shown_.clear();
  // Cancel opens the first menu afresh at the mouse, not " again" as after a Ctrl pick. That third
  // show has no pick left and is dismissed.
  ScriptPicks({{.caption = "&1 - Picture", .shift = true}, {.caption = "&Cancel"}});
  main().DoQuickPasteHotkey();
  EXPECT_EQ(shown_, (std::vector<std::string>{"quickpop at mouse", "quickpopmorechioces at mouse",
                                              "quickpop at mouse"}));
  EXPECT_EQ(Pastes(image), 0);
}

}  // namespace
}  // namespace mainwindow
